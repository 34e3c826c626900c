// Reading the sections that open with their file lines, and svn's Index sections. A section
// is its "--- " and "+++ " lines and its hunks, and the one empty line after them, which
// svn and diff put between sections. In the Index form each section is opened by its index
// line and separator, and svn's own blocks (binary notices, property blocks, and with svn
// diff --git, git's header lines and binary patches) stand around the hunks.

#include "diffreader/reading/index_form.h"

#include <algorithm>
#include <utility>

#include "diffreader/reading/git_headers.h"
#include "diffreader/reading/hunk_reading.h"
#include "diffreader/reading/svn_blocks.h"

namespace diffscrub {

namespace {

// An index line begins so, in any case; the name follows after blanks.
constexpr std::string_view indexLineStart = "Index:";

// Reads the file lines and hunks of a section whose "--- " line has been read; the one empty
// line after the hunks is the section's and goes (`emptyLineCr` says how it ended).
TSectionEnd readFileLinesAndHunks(TTextInput& input, std::string_view oldLine, TDiffFile& result,
                                  bool report, TTextOutput& progress, const TKeptHunkRule& kept,
                                  std::optional<bool>* emptyLineCr = nullptr) {
  if (!beginsWith(oldLine, "--- ")) {
    throw EParseException(joined("Expected --- , but got : ", oldLine));
  }
  result.oldFile = TLineText::borrowing(oldLine.substr(4));
  std::string_view newLine = input.readLine();
  if (!beginsWith(newLine, "+++ ")) {
    throw EParseException(joined("Expected +++ , but got : ", newLine));
  }
  result.newFile = TLineText::borrowing(newLine.substr(4));
  if (report) reportSection(progress, sectionPath(result.oldFile, result.newFile));
  TSectionEnd end = readHunkList(input, result.chunks, progress, kept);
  if (const std::optional<std::string_view> next = input.peekLine(); next && isEmptyLine(*next)) {
    if (emptyLineCr != nullptr) *emptyLineCr = next->ends_with('\r');
    input.readLine();
    end = {false};
  }
  return end;
}

// Reads the "diff --git" line that svn diff --git puts after a separator, and git's extended
// header lines after it, into the section's header. Those that record a change of their own
// (a new, deleted, copied or renamed file) keep the section when its hunks go, as svn patch
// needs them.
void readGitHeader(TTextInput& input, std::string_view diffLine, TDiffFileEntry& entry) {
  entry.header.push_back(TLineText::borrowing(diffLine));
  for (;;) {
    const std::optional<std::string_view> next = input.peekLine();
    const TGitHeaderKind* kind = next ? gitHeaderKind(*next) : nullptr;
    if (kind == nullptr) return;
    entry.header.push_back(TLineText::borrowing(input.readLine()));
    entry.changeInItself = entry.changeInItself || kind->change;
  }
}

// Reads what stands after an Index section's separator, up to the property block that may
// follow.
TSectionEnd readIndexBody(TTextInput& input, TDiffFileEntry& entry, TTextOutput& progress,
                          const TKeptHunkRule& kept) {
  std::optional<std::string_view> next = input.peekLine();
  if (next && next->starts_with("diff --git ")) {
    readGitHeader(input, input.readLine(), entry);
    next = input.peekLine();
  }
  if (!next) {
    // An added empty file at the end of the input.
    entry.hasFileLines = false;
    return {};
  }
  if (withoutCr(*next) == "GIT binary patch") {
    // A binary file in svn diff --git: git's patch, kept as it stands.
    entry.header.push_back(TLineText::borrowing(input.readLine()));
    entry.hasFileLines = false;
    entry.changeInItself = true;
    readGitBinaryBlocks(input, entry.header);
    return {};
  }
  if (beginsWith(*next, "Index:")) {
    // An added empty file: the section ends right after its separator.
    entry.hasFileLines = false;
    return {};
  }
  if (isEmptyLine(*next)) {
    // An added empty file at the end, or the properties of a file without file lines (an
    // empty file, or a change of properties alone) after the empty line that svn writes
    // before every block.
    entry.hasFileLines = false;
    entry.propertyGapCr = input.readLine().ends_with('\r');
    next = input.peekLine();
    if (next && !beginsPropertyBlock(*next)) throw EParseException("Expected --- , but got : ");
    return {};
  }
  if (beginsBinaryNotice(*next)) {
    entry.hasFileLines = false;
    readBinaryNotice(input, input.readLine(), entry.header, entry.propertyGapCr);
    return {};
  }
  if (beginsPropertyBlock(*next)) {
    // No empty line before the block: the one written there ends as the block's first line.
    entry.hasFileLines = false;
    entry.propertyGapCr = next->ends_with('\r');
    return {};
  }
  std::optional<bool> gapCr;
  TSectionEnd end =
      readFileLinesAndHunks(input, input.readLine(), entry.diff, false, progress, kept, &gapCr);
  // Without an empty line before a block, the one written there ends as the block's first.
  next = input.peekLine();
  entry.propertyGapCr = gapCr.value_or(next && next->ends_with('\r'));
  entry.hadChunks = !entry.diff.chunks.empty();
  return end;
}

}  // namespace

void readDiffFile(TTextInput& input, std::string_view firstLine, TDiffFile& result,
                  std::string& lookAhead, TTextOutput& progress) {
  readFileLinesAndHunks(input, firstLine, result, false, progress, {});
  // The line that ended the section is read here, as the look-ahead line.
  lookAhead.assign(input.atEnd() ? std::string_view() : input.readLine());
}

void readDiffFile(TTextInput& input, TDiffFile& result, TTextOutput& progress) {
  readFileLinesAndHunks(input, input.readLine(), result, false, progress, {});
  // The look-ahead line is dropped.
  if (!input.atEnd()) input.readLine();
}

TSectionEnd readPlainSection(TTextInput& input, std::string_view oldLine, TDiffFileEntry& entry,
                             bool report, TTextOutput& progress, const TKeptHunkRule& kept) {
  TSectionEnd end = readFileLinesAndHunks(input, oldLine, entry.diff, report, progress, kept);
  entry.hadChunks = !entry.diff.chunks.empty();
  return end;
}

TSectionEnd readIndexSection(TTextInput& input, std::string_view indexLine, bool separatorCr,
                             TDiffFileEntry& entry, TTextOutput& progress,
                             const TKeptHunkRule& kept) {
  entry.form = sfIndex;
  entry.separatorCr = separatorCr;
  entry.indexLineCr = indexLine.ends_with('\r');
  std::string_view name = withoutCr(indexLine).substr(indexLineStart.size());
  name.remove_prefix(std::min(name.find_first_not_of(" \t"), name.size()));
  entry.indexName = TLineText::borrowing(name);
  reportSection(progress, entry.indexName);
  TSectionEnd end = readIndexBody(input, entry, progress, kept);
  if (const std::optional<std::string_view> next = input.peekLine();
      next && beginsPropertyBlock(*next)) {
    readPropertyBlock(input, input.readLine(), entry.propertyBlock);
    end = {};
  }
  entry.changeInItself =
      entry.changeInItself || !entry.hasFileLines || !entry.propertyBlock.empty();
  return end;
}

}  // namespace diffscrub
