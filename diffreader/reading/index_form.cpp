// Reading the single-file and Index forms. A section is its "--- " and "+++ " lines and its
// hunks; in the Index form each section is opened by its index line and separator, and svn's
// own blocks (binary notices, property blocks) stand around the hunks.

#include "diffreader/reading/index_form.h"

#include "diffreader/reading/hunk_reading.h"
#include "diffreader/reading/svn_blocks.h"

namespace diffscrub {

namespace {

// Reads one file section. `lookAhead` is left on the line that ended it, or empty; like every
// line read, it is valid until the input is read again. In the Index form a property block
// may follow the hunks directly and ends the section too.
void readSection(TextInput& input, std::string_view firstLine, TDiffFile& result,
                 std::string_view& lookAhead, TextOutput& progress, bool indexForm = false) {
  if (!beginsWith(firstLine, "--- ")) {
    throw EParseException(joined("Expected --- , but got : ", firstLine));
  }
  result.oldFile = keptText(input, firstLine.substr(4));
  std::string_view newLine = input.readLine();
  if (!beginsWith(newLine, "+++ ")) {
    throw EParseException(joined("Expected +++ , but got : ", newLine));
  }
  result.newFile = keptText(input, newLine.substr(4));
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
    } else if (beginsWith(line, "In") || (indexForm && beginsPropertyBlock(line))) {
      lookAhead = line;
      break;
    } else {
      throw EParseException(
          joined("Expected @@ for chunk or Index: for new file, but got: ", line));
    }
  }
  result.chunks.assign(std::make_move_iterator(gathered.begin()),
                       std::make_move_iterator(gathered.end()));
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
  readSection(input, firstLine, sink.start().diff, lookAhead, progress);
  sink.finish();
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
    if (separated && (beginsWith(line, "Index:") || (line.empty() && input.atEnd()))) {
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
      readSection(input, line, entry.diff, lookAhead, progress, true);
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
    entry.changeInItself = !entry.hasFileLines || !entry.propertyBlock.empty();
    sink.finish();
  }
}

}  // namespace diffscrub
