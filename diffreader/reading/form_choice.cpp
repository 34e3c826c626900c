// The choice of form. The first line decides when it opens a form by itself; any other first
// line starts text that is kept at the start of the output, up to the first line that starts
// a section of any form, which decides then. An input with no section start has no diff.
//
// In the git and recursive forms only LF ends a line, as in git and diff; a CR before it is
// the line's last byte, written back as read. The other forms end lines at CR, LF and CR LF.
// The first line is read before the form is known, by the other forms' rule: where it ended
// in CR LF, its CR is put back for the forms that keep it. Text before the first section is
// read by LF alone, and split at its CRs once the form turns out to be one of the others.

#include "diffreader/reading/form_choice.h"

#include <optional>

#include "diffreader/reading/git_form.h"
#include "diffreader/reading/index_form.h"
#include "diffreader/reading/recursive_form.h"

namespace diffscrub {

namespace {

bool isSeparatorLine(std::string_view line) {
  return !line.empty() && line.find_first_not_of('=') == std::string_view::npos;
}

// The forms by the line that starts their first section.
enum class FirstSection { none, git, index, recursive, singleFile };

// The form whose section `line` starts, told from the line after it where that matters.
FirstSection sectionStartedBy(std::string_view line, std::string_view next) {
  line = withoutCr(line);
  next = withoutCr(next);
  if (line.starts_with("diff --git ") || line.starts_with("diff --cc ") ||
      line.starts_with("diff --combined ")) {
    return FirstSection::git;
  }
  if (line.starts_with("Index: ") && isSeparatorLine(next)) return FirstSection::index;
  if (beginsRecursiveSection(line, next)) return FirstSection::recursive;
  if (line.starts_with("--- ") && next.starts_with("+++ ")) return FirstSection::singleFile;
  return FirstSection::none;
}

bool endsLinesByLfAlone(FirstSection form) {
  return form == FirstSection::git || form == FirstSection::recursive;
}

// The first line as read by LF alone, where it ended in CR LF.
std::string_view withItsCr(TextInput& input, std::string_view first) {
  return input.endedInCrLf(first) ? std::string_view(first.data(), first.size() + 1) : first;
}

// Text read by LF alone, as the other forms read it: split at every CR.
void splitAtCrs(TVerbatimLines& lines) {
  TVerbatimLines split;
  for (const TLineText& line : lines) {
    std::string_view rest = withoutCr(line.view());
    for (size_t cr; (cr = rest.find('\r')) != std::string_view::npos; rest.remove_prefix(cr + 1)) {
      split.push_back(line.borrowed() ? TLineText::borrowing(rest.substr(0, cr))
                                      : TLineText(rest.substr(0, cr)));
    }
    split.push_back(line.borrowed() ? TLineText::borrowing(rest) : TLineText(rest));
  }
  lines = std::move(split);
}

void readForm(FirstSection form, TextInput& input, std::string_view first, TDiffFileSink& sink,
              TextOutput& progress) {
  switch (form) {
    case FirstSection::git:
      readGitForm(input, first, sink, progress);
      break;
    case FirstSection::index:
      readIndexForm(input, first, sink, progress);
      break;
    case FirstSection::recursive:
      readRecursiveForm(input, first, sink, progress);
      break;
    case FirstSection::singleFile:
      readSingleFileForm(input, first, sink, progress);
      break;
    case FirstSection::none:
      break;
  }
}

// Reads text up to the first section start and the diff from there. The text is one entry,
// finished only once a section start is found: without one, the input has no diff.
void readAfterLeadingText(TextInput& input, std::string_view first, TDiffFileSink& sink,
                          TextOutput& progress) {
  TDiffFileEntry& text = startTextEntry(sink);
  THeldLine line(input, withItsCr(input, first));
  input.setCrEndsLines(false);
  while (!input.atEnd()) {
    std::string_view next = input.readLine();
    const FirstSection form = sectionStartedBy(line.view(), next);
    if (form != FirstSection::none) {
      input.unreadLine(next);
      std::string_view start = line.view();
      if (!endsLinesByLfAlone(form)) {
        input.setCrEndsLines(true);
        splitAtCrs(text.header);
        start = start.substr(0, start.find('\r'));
      }
      if (!text.header.empty()) sink.finish();
      readForm(form, input, start, sink, progress);
      return;
    }
    text.header.push_back(keptText(input, line.view()));
    line = THeldLine(input, next);
  }
  // The last line, with no line after it, starts a section only of the git form.
  if (sectionStartedBy(line.view(), {}) == FirstSection::git) {
    sink.finish();
    readGitForm(input, line.view(), sink, progress);
  }
}

}  // namespace

void readDiffFiles(TextInput& input, TDiffFileSink& sink, TextOutput& progress) {
  std::string_view first = input.readLine();
  if (first.empty()) throw EParseException("No input");
  if (beginsGitForm(first)) {
    first = withItsCr(input, first);
    input.setCrEndsLines(false);
    readGitForm(input, first, sink, progress);
  } else if (beginsWith(first, "---")) {
    readSingleFileForm(input, first, sink, progress);
  } else if (beginsWith(first, "Index:")) {
    readIndexForm(input, first, sink, progress);
  } else {
    readAfterLeadingText(input, first, sink, progress);
  }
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

void readMultipleDiffFiles(TextInput& input, TMultipleDiffFiles& result, TextOutput& progress) {
  result.clear();
  CollectingSink sink(result);
  readDiffFiles(input, sink, progress);
  sink.close();
}

}  // namespace diffscrub
