// The scan for sections. A section starts wherever one of these stands outside a section:
//   "diff --git ", "diff --cc " or "diff --combined ";
//   an "Index:" line (the word in any case) followed by a line of "=", or by an empty line
//   and then a "--- " line;
//   a "diff " line followed by a "--- " line (diff -r, hg);
//   a "--- " line followed by a "+++ " line.
// Every other line is text. Right after a hunk, a line that could only continue it is an
// error instead: kept as text, it would change what the patch does.
//
// Line ends are chosen once for the whole input: only LF where it holds one, else CR.

#include "diffreader/reading/section_scan.h"

#include <optional>
#include <string>

#include "diffreader/cleaning/kept_hunks.h"
#include "diffreader/reading/git_form.h"
#include "diffreader/reading/index_form.h"
#include "diffreader/reading/recursive_form.h"
#include "diffreader/reading/text_kinds.h"

namespace diffscrub {

namespace {

class TSectionScan {
 public:
  TSectionScan(TTextInput& input, TDiffFileSink& sink, TTextOutput& progress, TScanRange range,
               const TKeptHunkRule& kept)
      : input_(input), sink_(sink), progress_(progress), range_(range), kept_(kept) {
    // After sections read elsewhere, none of this part is the first, nor the second.
    if (range.continues) sections_ = 2;
  }

  TScanStop read() {
    if (!range_.lineEndsChosen) input_.chooseLineEndsByInput();
    bool afterHunk = false;
    if (const std::optional<std::string_view> first = input_.peekLine();
        first && first->starts_with(utf8ByteOrderMark)) {
      // The mark is kept as text of its own, and the line goes on after it.
      const std::string_view line = input_.readLine();
      keepByteOrderMark(line.substr(0, utf8ByteOrderMark.size()));
      afterHunk = readFrom(line.substr(utf8ByteOrderMark.size()), false).afterHunk;
    }
    while (!input_.atEnd()) {
      if (input_.bytesTaken() >= range_.stopAt && atSectionWhateverCameBefore()) {
        // Text ends where the section starts, as it would with the section read here.
        finishText();
        return stop(false);
      }
      afterHunk = readFrom(input_.readLine(), afterHunk).afterHunk;
    }
    if (sections_ == 0) {
      if (onlyEmptyLines_) throw EParseException("No input");
      // Text alone may be a diff in a form that no reader sees: saying nothing would read as
      // "nothing but whitespace changed".
      std::optional<std::string_view> reason;
      if (text_ != nullptr) reason = unreadableDiffReason(text_->header, input_.lineEnd());
      if (reason) throw EParseException(joined("No diff found in the input: ", *reason));
    }
    // Text is finished only where there is a diff for it to stand in: a section, or a notice
    // about files.
    if (text_ != nullptr && (sections_ > 0 || noticeSeen_)) sink_.finish();
    return stop(true);
  }

 private:
  bool atSectionWhateverCameBefore() {
    const std::optional<std::string_view> line = input_.peekLine();
    if (!line) return false;
    const bool index = beginsWith(*line, "Index:");
    return startsSectionWhateverCameBefore(*line, index ? input_.peekSecondLine() : std::nullopt);
  }

  TScanStop stop(bool atEnd) {
    TScanStop result{input_.bytesTaken(), atEnd, std::nullopt};
    if (sections_ == 1) result.unnamedFirst = firstName_;
    return result;
  }

  void finishText() {
    if (text_ == nullptr) return;
    text_->diffstatAt = diffstatAt_;
    sink_.finish();
    text_ = nullptr;
  }

  // Takes `line`, and what follows when it starts a section; the input then stands at the
  // line after what was taken.
  TSectionEnd readFrom(std::string_view line, bool afterHunk) {
    if (beginsGitDiffLine(line)) {
      return readSection([&](TDiffFileEntry& entry) {
        return readGitSection(input_, line, entry, progress_, kept_);
      });
    }
    if (beginsCombinedDiffLine(line)) {
      return readSection(
          [&](TDiffFileEntry& entry) { return readCombinedSection(input_, line, entry); });
    }
    std::optional<std::string_view> next;
    if (beginsWith(line, "Index:")) {
      next = input_.peekLine();
      if (next && (isSeparatorLine(*next) || isEmptyLine(*next))) {
        const bool separatorCr = next->ends_with('\r');
        const bool empty = isEmptyLine(*next);
        // An empty line stands for the separator only where the file lines come next.
        const std::optional<std::string_view> after =
            empty ? input_.peekSecondLine() : std::nullopt;
        const std::string_view separator = input_.readLine();
        if (!empty || (after && after->starts_with("--- "))) {
          return readSection([&](TDiffFileEntry& entry) {
            return readIndexSection(input_, line, separatorCr, entry, progress_, kept_);
          });
        }
        keepAsText(line, afterHunk, std::nullopt);
        keepAsText(separator, false, std::nullopt);
        return {};
      }
    } else if (line.starts_with("diff ")) {
      next = input_.peekLine();
      if (next && next->starts_with("--- ")) {
        return readSection([&](TDiffFileEntry& entry) {
          return readRecursiveSection(input_, line, entry, progress_, kept_);
        });
      }
    } else if (line.starts_with("--- ")) {
      next = input_.peekLine();
      if (next && next->starts_with("+++ ")) {
        const bool first = sections_ == 0;
        return readSection([&](TDiffFileEntry& entry) {
          entry.form = sfPlain;
          TSectionEnd end = readPlainSection(input_, line, entry, !first, progress_, kept_);
          // The first is named only once it turns out not to be the only one.
          if (first) firstName_ = sectionPath(entry.diff.oldFile, entry.diff.newFile);
          return end;
        });
      }
    } else if (afterHunk && line.starts_with(' ')) {
      next = input_.peekLine();
    }
    keepAsText(line, afterHunk, next);
    return {};
  }

  // A line of text; right after a hunk, one that could only continue it fails.
  void keepAsText(std::string_view line, bool afterHunk, std::optional<std::string_view> next) {
    if (afterHunk && continuesHunk(line, next)) {
      throw EParseException(
          joined("Expected @@ for chunk or Index: for new file, but got: ", line));
    }
    if (onlyEmptyLines_ && !isEmptyLine(line)) onlyEmptyLines_ = false;
    if (!noticeSeen_ && isNoticeLine(line)) noticeSeen_ = true;
    startText();
    noteDiffstat(line);
    appendTextLine(text_->header, input_, line);
    textBytes_ += line.size() + 1;
  }

  void startText() {
    if (text_ != nullptr) return;
    text_ = &startTextEntry(sink_);
    textBytes_ = 0;
    diffstatAt_ = 0;
    inMail_ = false;
  }

  void keepByteOrderMark(std::string_view mark) {
    onlyEmptyLines_ = false;
    startText();
    text_->header.push_back(TLineText::borrowing(mark));
    textBytes_ += mark.size();
  }

  // Follows where a mail's diffstat may begin: at a "---" line after a mail's subject, with
  // only the lines of a diffstat after it.
  void noteDiffstat(std::string_view line) {
    if (!inMail_) {
      inMail_ = beginsWith(line, "Subject:");
      return;
    }
    if (withoutCr(line) == "---") {
      diffstatAt_ = textBytes_;
    } else if (diffstatAt_ != 0 && !isDiffstatLine(line)) {
      diffstatAt_ = 0;
    }
  }

  // Reads one section with `read`, which fills the entry it is given.
  template <typename Read>
  TSectionEnd readSection(Read read) {
    finishText();
    onlyEmptyLines_ = false;
    // A single-file diff names no file: the first section is named once another follows.
    if (++sections_ == 2 && firstName_) reportSection(progress_, *firstName_);
    TSectionEnd end = read(sink_.start());
    sink_.finish();
    return end;
  }

  TTextInput& input_;
  TDiffFileSink& sink_;
  TTextOutput& progress_;
  const TScanRange range_;
  const TKeptHunkRule kept_;
  TDiffFileEntry* text_ = nullptr;  // the text being read, if any
  size_t sections_ = 0;
  // The name of the first section where it is a "--- " one, for its progress line.
  std::optional<std::string> firstName_;
  bool onlyEmptyLines_ = true;
  bool noticeSeen_ = false;
  size_t textBytes_ = 0;   // in the text being read
  size_t diffstatAt_ = 0;  // where in it a mail's diffstat begins, if anywhere
  bool inMail_ = false;    // a mail's subject came in it
};

}  // namespace

void readDiffFiles(TTextInput& input, TDiffFileSink& sink, TTextOutput& progress) {
  TSectionScan(input, sink, progress, {}, {}).read();
}

TScanStop readDiffFilesIn(TTextInput& input, TDiffFileSink& sink, TTextOutput& progress,
                          TScanRange range, const TKeptHunkRule& kept) {
  return TSectionScan(input, sink, progress, range, kept).read();
}

namespace {

// Collects the sections into a whole diff.
class CollectingSink : public TDiffFileSink {
 public:
  explicit CollectingSink(TMultipleDiffFiles& files) : files_(files) {}
  TDiffFileEntry& start() override {
    if (open_) {
      files_.back() = TDiffFileEntry();
    } else {
      files_.emplace_back();
    }
    open_ = true;
    return files_.back();
  }
  void finish() override { open_ = false; }
  // Drops an entry that was started and never finished.
  void close() {
    if (open_) files_.pop_back();
    open_ = false;
  }

 private:
  TMultipleDiffFiles& files_;
  bool open_ = false;
};

}  // namespace

void readMultipleDiffFiles(TTextInput& input, TMultipleDiffFiles& result, TTextOutput& progress) {
  readMultipleDiffFiles(input, result, progress, {});
}

void readMultipleDiffFiles(TTextInput& input, TMultipleDiffFiles& result, TTextOutput& progress,
                           const TKeptHunkRule& kept) {
  result.clear();
  CollectingSink sink(result);
  readDiffFilesIn(input, sink, progress, {}, kept);
  sink.close();
}

}  // namespace diffscrub
