// Reading git's sections. A file section is its "diff --git" line, extended header lines told
// by a table of prefixes, and then "---"/"+++" lines with hunks, or a binary notice or patch,
// or nothing more.

#include "diffreader/reading/git_form.h"

#include <optional>

#include "diffreader/reading/git_headers.h"
#include "diffreader/reading/hunk_reading.h"

namespace diffscrub {

namespace {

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

class GitSectionReader {
 public:
  GitSectionReader(TTextInput& input, TDiffFileEntry& entry, TTextOutput& progress,
                   const TKeptHunkRule& kept)
      : input_(input), entry_(entry), progress_(progress), kept_(kept) {}

  TSectionEnd read(std::string_view diffLine) {
    entry_.form = sfGit;
    entry_.hasFileLines = false;
    entry_.header.push_back(kept(diffLine));
    entry_.indexName = kept(sectionPath(diffLine));
    reportSection(progress_, entry_.indexName);
    TSectionEnd end = readAfterDiffLine();
    // A section that came without hunks says nothing that cleaning could take back.
    entry_.hadChunks = !entry_.diff.chunks.empty();
    if (!entry_.hadChunks) entry_.changeInItself = true;
    return end;
  }

 private:
  static TLineText kept(std::string_view line) { return TLineText::borrowing(line); }

  TSectionEnd readAfterDiffLine() {
    bool verbatim = false;
    for (;;) {
      const std::optional<std::string_view> next = input_.peekLine();
      if (!next) return {};
      if (const TGitHeaderKind* kind = gitHeaderKind(*next)) {
        const std::string_view line = input_.readLine();
        entry_.header.push_back(kept(line));
        entry_.changeInItself = entry_.changeInItself || kind->change;
        verbatim = verbatim || (kind->mode && namesLinkOrSubmodule(line));
      } else if (next->starts_with("--- ")) {
        const std::string_view line = input_.readLine();
        return verbatim ? readHunksVerbatim(line) : readHunks(line);
      } else if (next->starts_with("Binary files ")) {
        entry_.header.push_back(kept(input_.readLine()));
        entry_.changeInItself = true;
        return {};
      } else if (withoutCr(*next) == "GIT binary patch") {
        entry_.header.push_back(kept(input_.readLine()));
        entry_.changeInItself = true;
        readGitBinaryBlocks(input_, entry_.header);
        return {};
      } else {
        return {};  // a section of header lines alone
      }
    }
  }

  // The "+++ " line that must follow a "--- " line.
  std::string_view readNewFileLine() {
    std::string_view newLine = input_.readLine();
    if (!newLine.starts_with("+++ "))
      throw EParseException(joined("Expected +++ , but got : ", newLine));
    return newLine;
  }

  TSectionEnd readHunks(std::string_view oldLine) {
    entry_.hasFileLines = true;
    entry_.diff.oldFile = kept(oldLine.substr(4));
    entry_.diff.newFile = kept(readNewFileLine().substr(4));
    return readHunkList(input_, entry_.diff.chunks, progress_, kept_);
  }

  // The hunks of a link or submodule, read by the same rules but kept as lines.
  TSectionEnd readHunksVerbatim(std::string_view oldLine) {
    entry_.changeInItself = true;
    entry_.header.push_back(kept(oldLine));
    entry_.header.push_back(kept(readNewFileLine()));
    bool afterBody = false;
    bool afterHunk = false;
    for (;;) {
      const std::optional<std::string_view> next = input_.peekLine();
      if (!next) return {afterHunk};
      if (isMarkerLine(*next) && afterBody) {
        entry_.header.push_back(kept(input_.readLine()));
        afterBody = false;
      } else if (next->starts_with('@')) {
        readChunkVerbatim(input_, input_.readLine(), entry_.header, progress_);
        afterBody = !isMarkerLine(entry_.header.back().view());
        afterHunk = true;
      } else {
        return {afterHunk};
      }
    }
  }

  TTextInput& input_;
  TDiffFileEntry& entry_;
  TTextOutput& progress_;
  const TKeptHunkRule kept_;
};

}  // namespace

TSectionEnd readGitSection(TTextInput& input, std::string_view diffLine, TDiffFileEntry& entry,
                           TTextOutput& progress, const TKeptHunkRule& kept) {
  return GitSectionReader(input, entry, progress, kept).read(diffLine);
}

TSectionEnd readCombinedSection(TTextInput& input, std::string_view diffLine,
                                TDiffFileEntry& entry) {
  entry.form = sfKept;
  entry.hasFileLines = false;
  entry.changeInItself = true;
  appendTextLine(entry.header, input, diffLine);
  for (;;) {
    const std::optional<std::string_view> next = input.peekLine();
    if (!next || next->starts_with("diff ") || beginsWith(*next, "Index:")) return {};
    appendTextLine(entry.header, input, input.readLine());
  }
}

}  // namespace diffscrub
