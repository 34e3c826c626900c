// Reading the git form. A file section is its "diff --git" line, extended header lines told
// by a table of prefixes, and then "---"/"+++" lines with hunks, or a binary notice or patch,
// or nothing more. Everything that is not a hunk is kept as it stands: in the section when it
// belongs to it, and otherwise as text between sections, which is never dropped.

#include "diffreader/reading/git_form.h"

#include <algorithm>
#include <optional>

#include "diffreader/reading/git_headers.h"
#include "diffreader/reading/hunk_reading.h"

namespace diffscrub {

namespace {

bool isHexId(std::string_view text) {
  return (text.size() == 40 || text.size() == 64) &&
         std::all_of(text.begin(), text.end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// Whether `line` is `keyword`, an id of 40 or 64 hex digits, and then its end or a blank.
bool isIdLine(std::string_view line, std::string_view keyword) {
  if (!line.starts_with(keyword)) return false;
  line.remove_prefix(keyword.size());
  return isHexId(line.substr(0, line.find(' ')));
}

constexpr std::string_view gitSectionStart = "diff --git ";

// The path that a "diff --git a/P b/Q" line names, for the progress line: P when both are the
// same, else Q; the line's rest when it has another shape (quoted names, say).
std::string_view sectionPath(std::string_view diffLine) {
  std::string_view names = withoutCr(diffLine).substr(gitSectionStart.size());
  if (names.size() >= 5 && names.size() % 2 == 1 && names.starts_with("a/")) {
    size_t half = (names.size() - 5) / 2;
    if (names.substr(2 + half, 3) == " b/" && names.substr(2, half) == names.substr(5 + half))
      return names.substr(2, half);
  }
  size_t second = names.find(" b/");
  return second == std::string_view::npos ? names : names.substr(second + 3);
}

class GitFormReader {
 public:
  GitFormReader(TextInput& input, TDiffFileSink& sink, TextOutput& progress)
      : input_(input), sink_(sink), progress_(progress) {}

  void read(std::string_view firstLine) {
    std::optional<std::string_view> line = firstLine;
    TDiffFileEntry* text = nullptr;
    while (line) {
      if (line->starts_with(gitSectionStart)) {
        if (text != nullptr) sink_.finish();
        text = nullptr;
        line = readSection(*line, sink_.start());
        sink_.finish();
        continue;
      }
      if (text == nullptr) text = &startTextEntry(sink_);
      text->header.push_back(kept(*line));
      line = nextLine();
    }
    if (text != nullptr) sink_.finish();
  }

 private:
  std::optional<std::string_view> nextLine() { return nextLineOf(input_); }

  TLineText kept(std::string_view line) const { return keptText(input_, line); }

  // Reads one file section; returns the line after it.
  std::optional<std::string_view> readSection(std::string_view diffLine, TDiffFileEntry& entry) {
    entry.form = sfGit;
    entry.hasFileLines = false;
    entry.header.push_back(kept(diffLine));
    entry.indexName = kept(sectionPath(diffLine));
    reportSection(progress_, entry.indexName);
    bool verbatim = false;
    for (;;) {
      std::optional<std::string_view> line = nextLine();
      if (!line) return line;
      if (const TGitHeaderKind* kind = gitHeaderKind(*line)) {
        entry.header.push_back(kept(*line));
        entry.changeInItself = entry.changeInItself || kind->change;
        verbatim = verbatim || (kind->mode && namesLinkOrSubmodule(*line));
      } else if (line->starts_with("--- ")) {
        return verbatim ? readHunksVerbatim(*line, entry) : readHunks(*line, entry);
      } else if (line->starts_with("Binary files ")) {
        entry.header.push_back(kept(*line));
        entry.changeInItself = true;
        return nextLine();
      } else if (withoutCr(*line) == "GIT binary patch") {
        entry.header.push_back(kept(*line));
        entry.changeInItself = true;
        return readGitBinaryBlocks(input_, entry.header);
      } else {
        return line;  // a section of header lines alone
      }
    }
  }

  // The "+++ " line that must follow a "--- " line.
  std::string_view readNewFileLine() {
    std::string_view newLine = input_.readLine();
    if (!newLine.starts_with("+++ "))
      throw EParseException("Expected +++ , but got : " + std::string(newLine));
    return newLine;
  }

  std::optional<std::string_view> readHunks(std::string_view oldLine, TDiffFileEntry& entry) {
    entry.hasFileLines = true;
    entry.diff.oldFile = kept(oldLine.substr(4));
    entry.diff.newFile = kept(readNewFileLine().substr(4));
    return readHunkList(input_, entry.diff.chunks, {}, progress_);
  }

  // The hunks of a link or submodule, read by the same rules but kept as lines.
  std::optional<std::string_view> readHunksVerbatim(std::string_view oldLine,
                                                    TDiffFileEntry& entry) {
    entry.changeInItself = true;
    entry.header.push_back(kept(oldLine));
    entry.header.push_back(kept(readNewFileLine()));
    bool afterBody = false;
    for (;;) {
      std::optional<std::string_view> line = nextLine();
      if (!line) return line;
      if (isMarkerLine(*line) && afterBody) {
        entry.header.push_back(kept(*line));
        afterBody = false;
      } else if (line->starts_with("@@")) {
        readChunkVerbatim(input_, *line, entry.header, progress_);
        afterBody = !isMarkerLine(entry.header.back().view());
      } else {
        rejectStrayBodyLine(*line, {});
        return line;
      }
    }
  }

  TextInput& input_;
  TDiffFileSink& sink_;
  TextOutput& progress_;
};

}  // namespace

bool beginsGitForm(std::string_view firstLine) {
  // A merge with conflicts opens with the combined diff of a file.
  return firstLine.starts_with(gitSectionStart) || firstLine.starts_with("diff --cc ") ||
         firstLine.starts_with("diff --combined ") || isIdLine(firstLine, "From ") ||
         isIdLine(firstLine, "commit ");
}

void readGitForm(TextInput& input, std::string_view firstLine, TDiffFileSink& sink,
                 TextOutput& progress) {
  GitFormReader(input, sink, progress).read(firstLine);
}

}  // namespace diffscrub
