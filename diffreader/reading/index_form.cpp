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
// line after the hunks is the section's and goes.
TSectionEnd readFileLinesAndHunks(TextInput& input, std::string_view oldLine, TDiffFile& result,
                                  bool report, TextOutput& progress,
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
  // The chunks are gathered in a buffer kept from section to section and then moved into an
  // array of exactly their number, so that a file costs one allocation for them.
  static thread_local std::vector<TChunk> gathered;
  // Emptied on every way out: chunks left behind by a failure would hold lines of a run
  // that is over.
  struct EmptyOnExit {
    std::vector<TChunk>& chunks;
    ~EmptyOnExit() { chunks.clear(); }
  } emptyOnExit{gathered};
  TSectionEnd end = readHunkList(input, gathered, progress);
  result.chunks.assign(std::make_move_iterator(gathered.begin()),
                       std::make_move_iterator(gathered.end()));
  if (end.next && isEmptyLine(*end.next)) {
    if (emptyLineCr != nullptr) *emptyLineCr = end.next->ends_with('\r');
    end = {nextLineOf(input), false};
  }
  return end;
}

// Reads the "diff --git" line that svn diff --git puts after a separator, and git's extended
// header lines after it, into the section's header; returns the line after them. Those that
// record a change of their own (a new, deleted, copied or renamed file) keep the section when
// its hunks go, as svn patch needs them.
std::optional<std::string_view> readGitHeader(TextInput& input, std::string_view diffLine,
                                              TDiffFileEntry& entry) {
  entry.header.push_back(TLineText::borrowing(diffLine));
  for (;;) {
    std::optional<std::string_view> line = nextLineOf(input);
    const TGitHeaderKind* kind = line ? gitHeaderKind(*line) : nullptr;
    if (kind == nullptr) return line;
    entry.header.push_back(TLineText::borrowing(*line));
    entry.changeInItself = entry.changeInItself || kind->change;
  }
}

// Reads what stands after an Index section's separator, up to the property block that may
// follow; returns the line after it.
TSectionEnd readIndexBody(TextInput& input, TDiffFileEntry& entry, TextOutput& progress) {
  std::optional<std::string_view> line = nextLineOf(input);
  if (line && line->starts_with("diff --git ")) line = readGitHeader(input, *line, entry);
  if (!line) {
    // An added empty file at the end of the input.
    entry.hasFileLines = false;
    return {};
  }
  if (withoutCr(*line) == "GIT binary patch") {
    // A binary file in svn diff --git: git's patch, kept as it stands.
    entry.header.push_back(TLineText::borrowing(*line));
    entry.hasFileLines = false;
    entry.changeInItself = true;
    return {readGitBinaryBlocks(input, entry.header)};
  }
  if (beginsWith(*line, "Index:")) {
    // An added empty file: the section ends right after its separator.
    entry.hasFileLines = false;
    return {line};
  }
  if (isEmptyLine(*line)) {
    // An added empty file at the end, or the properties of a file without file lines (an
    // empty file, or a change of properties alone) after the empty line that svn writes
    // before every block.
    entry.hasFileLines = false;
    entry.propertyGapCr = line->ends_with('\r');
    if (input.atEnd()) return {};
    line = input.readLine();
    if (!beginsPropertyBlock(*line)) throw EParseException("Expected --- , but got : ");
    return {line};
  }
  if (beginsBinaryNotice(*line)) {
    entry.hasFileLines = false;
    return {readBinaryNotice(input, *line, entry.header, entry.propertyGapCr)};
  }
  if (beginsPropertyBlock(*line)) {
    // No empty line before the block: the one written there ends as the block's first line.
    entry.hasFileLines = false;
    entry.propertyGapCr = line->ends_with('\r');
    return {line};
  }
  std::optional<bool> gapCr;
  TSectionEnd end = readFileLinesAndHunks(input, *line, entry.diff, false, progress, &gapCr);
  // Without an empty line before a block, the one written there ends as the block's first.
  entry.propertyGapCr = gapCr.value_or(end.next && end.next->ends_with('\r'));
  entry.hadChunks = !entry.diff.chunks.empty();
  return end;
}

}  // namespace

void readDiffFile(TextInput& input, std::string_view firstLine, TDiffFile& result,
                  std::string& lookAhead, TextOutput& progress) {
  TSectionEnd end = readFileLinesAndHunks(input, firstLine, result, false, progress);
  lookAhead.assign(end.next.value_or(std::string_view()));
}

void readDiffFile(TextInput& input, TDiffFile& result, TextOutput& progress) {
  readFileLinesAndHunks(input, input.readLine(), result, false, progress);
}

TSectionEnd readPlainSection(TextInput& input, std::string_view oldLine, TDiffFileEntry& entry,
                             bool report, TextOutput& progress) {
  TSectionEnd end = readFileLinesAndHunks(input, oldLine, entry.diff, report, progress);
  entry.hadChunks = !entry.diff.chunks.empty();
  return end;
}

TSectionEnd readIndexSection(TextInput& input, std::string_view indexLine, bool separatorCr,
                             TDiffFileEntry& entry, TextOutput& progress) {
  entry.form = sfIndex;
  entry.separatorCr = separatorCr;
  entry.indexLineCr = indexLine.ends_with('\r');
  std::string_view name = withoutCr(indexLine).substr(indexLineStart.size());
  name.remove_prefix(std::min(name.find_first_not_of(" \t"), name.size()));
  entry.indexName = TLineText::borrowing(name);
  reportSection(progress, entry.indexName);
  TSectionEnd end = readIndexBody(input, entry, progress);
  if (end.next && beginsPropertyBlock(*end.next)) {
    end = {readPropertyBlock(input, *end.next, entry.propertyBlock)};
  }
  entry.changeInItself =
      entry.changeInItself || !entry.hasFileLines || !entry.propertyBlock.empty();
  return end;
}

}  // namespace diffscrub
