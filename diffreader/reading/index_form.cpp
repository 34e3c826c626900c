// Reading the single-file, plain and Index forms. A section is its "--- " and "+++ " lines and
// its hunks. A plain multi-file diff is single-file sections one after the other, each
// "--- " line right after the hunks before it. In the Index form each section is opened by
// its index line and separator, and svn's own blocks (binary notices, property blocks, and
// with svn diff --git, git's header lines and binary patches) stand around the hunks.

#include "diffreader/reading/index_form.h"

#include <utility>

#include "diffreader/reading/git_headers.h"
#include "diffreader/reading/hunk_reading.h"
#include "diffreader/reading/svn_blocks.h"

namespace diffscrub {

namespace {

// How a section ends besides the ways that every form shares.
struct SectionEnds {
  // The Index form: a property block may follow the hunks directly and ends the section too.
  bool byPropertyBlock = false;
  // The single-file form: a "--- " line followed by a "+++ " line starts the next section of
  // a plain multi-file diff; it is held here (the input has moved on), else left empty.
  THeldLine* nextSection = nullptr;
  // A section of a plain diff, named in a progress line once its file lines are read.
  bool reported = false;
};

// Reads one file section. `lookAhead` is left on the line that ended it, or empty; like every
// line read, it is valid until the input is read again.
void readSection(TextInput& input, std::string_view firstLine, TDiffFile& result,
                 std::string_view& lookAhead, TextOutput& progress, SectionEnds ends = {}) {
  if (!beginsWith(firstLine, "--- ")) {
    throw EParseException(joined("Expected --- , but got : ", firstLine));
  }
  result.oldFile = keptText(input, firstLine.substr(4));
  std::string_view newLine = input.readLine();
  if (!beginsWith(newLine, "+++ ")) {
    throw EParseException(joined("Expected +++ , but got : ", newLine));
  }
  result.newFile = keptText(input, newLine.substr(4));
  if (ends.reported) reportSection(progress, sectionPath(result.oldFile, result.newFile));
  lookAhead = {};
  // The chunks are gathered in a buffer kept from section to section and then moved into an
  // array of exactly their number, so that a file costs one allocation for them.
  static thread_local std::vector<TChunk> gathered;
  // Emptied on every way out: chunks left behind by a failure would hold lines of a run
  // that is over.
  struct EmptyOnExit {
    std::vector<TChunk>& chunks;
    ~EmptyOnExit() { chunks.clear(); }
  } emptyOnExit{gathered};
  while (!input.atEnd()) {
    std::string_view line = input.readLine();
    if (line.empty()) break;
    // A marker right after the line that completed a chunk's body belongs to that chunk:
    // producers put it there whenever a file's last line has no newline.
    if (line == missingNewLineMarker && !gathered.empty() && !gathered.back().lines.empty() &&
        gathered.back().lines.back().lineType != ltMissingNewLine) {
      gathered.back().lines.push_back({TLineText(), ltMissingNewLine});
      continue;
    }
    if (beginsWith(line, "@@")) {
      gathered.emplace_back();
      readChunk(input, line, gathered.back(), progress);
    } else if (beginsWith(line, "In") || (ends.byPropertyBlock && beginsPropertyBlock(line))) {
      lookAhead = line;
      break;
    } else if (ends.nextSection != nullptr && beginsWith(line, "--- ")) {
      THeldLine oldLine(input, line);
      std::string_view next = input.readLine();
      if (!beginsWith(next, "+++ ")) {
        throw EParseException(
            joined("Expected @@ for chunk or Index: for new file, but got: ", oldLine.view()));
      }
      input.unreadLine(next);
      *ends.nextSection = std::move(oldLine);
      break;
    } else {
      throw EParseException(
          joined("Expected @@ for chunk or Index: for new file, but got: ", line));
    }
  }
  result.chunks.assign(std::make_move_iterator(gathered.begin()),
                       std::make_move_iterator(gathered.end()));
}

// Reads the "diff --git" line that svn diff --git puts after a separator, and git's extended
// header lines after it, into the section's header; returns the line after them. Those that
// record a change of their own (a new, deleted, copied or renamed file) keep the section when
// its hunks go, as svn patch needs them.
std::string_view readGitHeader(TextInput& input, std::string_view diffLine, TDiffFileEntry& entry) {
  entry.header.push_back(keptText(input, diffLine));
  for (;;) {
    std::string_view line = input.readLine();
    const TGitHeaderKind* kind = gitHeaderKind(line);
    if (kind == nullptr) return line;
    entry.header.push_back(keptText(input, line));
    entry.changeInItself = entry.changeInItself || kind->change;
  }
}

}  // namespace

void readDiffFile(TextInput& input, std::string_view firstLine, TDiffFile& result,
                  std::string& lookAhead, TextOutput& progress) {
  std::string_view ending;
  readSection(input, firstLine, result, ending, progress);
  lookAhead.assign(ending);
}

void readDiffFile(TextInput& input, TDiffFile& result, TextOutput& progress) {
  std::string_view ending;
  readSection(input, input.readLine(), result, ending, progress);
}

void readSingleFileForm(TextInput& input, std::string_view firstLine, TDiffFileSink& sink,
                        TextOutput& progress) {
  std::string_view lookAhead;
  THeldLine nextSection;
  TDiffFileEntry* entry = &sink.start();
  readSection(input, firstLine, entry->diff, lookAhead, progress, {.nextSection = &nextSection});
  if (!nextSection.empty()) {
    // A second section: the diff is a plain multi-file one, and the first section is named
    // now, as each one after it is.
    entry->form = sfPlain;
    reportSection(progress, sectionPath(entry->diff.oldFile, entry->diff.newFile));
  }
  sink.finish();
  while (!nextSection.empty()) {
    const THeldLine oldLine = std::exchange(nextSection, {});
    entry = &sink.start();
    entry->form = sfPlain;
    readSection(input, oldLine.view(), entry->diff, lookAhead, progress,
                {.nextSection = &nextSection, .reported = true});
    sink.finish();
  }
}

void readIndexForm(TextInput& input, std::string_view firstLine, TDiffFileSink& sink,
                   TextOutput& progress) {
  // Each line is used up before the next one is read, so views of the input do.
  std::string_view current = firstLine;
  std::string_view lookAhead;
  while (beginsWith(current, "Index:")) {
    TDiffFileEntry& entry = sink.start();
    if (current.size() > 7) entry.indexName = keptText(input, current.substr(7));
    reportSection(progress, entry.indexName);
    std::string_view separator = input.readLine();
    // Nearly every separator is the writer's own, which one comparison settles.
    if (separator != indexSeparatorLine &&
        separator.find_first_not_of('=') != std::string_view::npos) {
      throw EParseException(
          joined(joined("Invalid input: Expected a line of =, but got \"", separator), "\""));
    }
    // At the end of the input the separator reads as an empty line: then there was none.
    const bool separated = !separator.empty() || !input.atEnd();
    std::string_view line = input.readLine();
    if (line.starts_with("diff --git ")) line = readGitHeader(input, line, entry);
    if (line == "GIT binary patch") {
      // A binary file in svn diff --git: git's patch, kept as it stands.
      entry.header.push_back(keptText(input, line));
      entry.hasFileLines = false;
      entry.changeInItself = true;
      current = readGitBinaryBlocks(input, entry.header).value_or(std::string_view());
    } else if (separated && (beginsWith(line, "Index:") || (line.empty() && input.atEnd()))) {
      // An added empty file: the section ends right after its separator.
      entry.hasFileLines = false;
      current = line;
    } else if (beginsBinaryNotice(line)) {
      entry.hasFileLines = false;
      current = readBinaryNotice(input, line, entry.header);
    } else if (separated && (beginsPropertyBlock(line) || line.empty())) {
      // Properties of a file without file lines (an empty file, or a change of properties
      // alone), after the empty line that svn writes before every block.
      if (line.empty()) {
        line = input.readLine();
        if (!beginsPropertyBlock(line)) throw EParseException("Expected --- , but got : ");
      }
      entry.hasFileLines = false;
      current = line;
    } else {
      readSection(input, line, entry.diff, lookAhead, progress, {.byPropertyBlock = true});
      if (!lookAhead.empty()) {
        current = lookAhead;
      } else if (input.atEnd()) {
        sink.finish();
        return;
      } else {
        current = input.readLine();
      }
    }
    if (beginsPropertyBlock(current))
      current = readPropertyBlock(input, current, entry.propertyBlock);
    entry.changeInItself =
        entry.changeInItself || !entry.hasFileLines || !entry.propertyBlock.empty();
    sink.finish();
  }
}

}  // namespace diffscrub
