// The hunk reader: a chunk header's two ranges, read with one small range helper, and a body
// that ends when the counts of its header are met, whatever its lines look like.

#include "diffreader/reading/hunk_reading.h"

#include <algorithm>

#include "conversions/number_text.h"
#include "diffreader/reading/parse_error.h"
#include "diffreader/reading/progress_lines.h"
#include "diffreader/reading/section_sink.h"
#include "runtime/wrapping.h"

namespace diffscrub {

namespace {

// Room reserved up front for a chunk body from a stream at most; larger bodies grow as their
// lines arrive, so a header that announces billions of lines costs nothing until they exist.
constexpr int64_t maximumReservedLines = 4096;

// How much room a body whose room is full grows to: at once to what its header announces
// where that is at most sixteen times the room, otherwise sixteen times. The room of a body
// stays in the section's memory until the section is done, so growth by a large factor keeps
// what is left behind small (a fifteenth of the final room, where doubling leaves as much
// again), and the room never exceeds sixteen times the lines that exist.
size_t grownRoom(size_t room, int64_t announced) {
  size_t most = room * 16;
  return announced > 0 && static_cast<uint64_t>(announced) <= most ? static_cast<size_t>(announced)
                                                                   : most;
}

void writeVerboseLine(TTextOutput& progress, std::string_view text) { progress.writeLine(text); }

// Reads up to nine decimal digits from `at` on, which cannot overflow; false when there are
// none, or when a tenth follows, which the general number rules then read.
bool readShortDecimal(std::string_view text, size_t& at, uint32_t& value) {
  size_t from = at;
  value = 0;
  for (; at < text.size() && at - from < 9; ++at) {
    unsigned digit = static_cast<unsigned char>(text[at]) - unsigned{'0'};
    if (digit > 9) break;
    value = value * 10 + digit;
  }
  return at > from &&
         (at == text.size() || static_cast<unsigned char>(text[at]) - unsigned{'0'} > 9);
}

// Reads one "start[,count]" range and the blank after it from the front of `rest`.
void readRange(std::string_view& rest, int32_t& start, int32_t& count) {
  // Nearly every range is "start,count " or "start " in plain decimal digits, the new one's
  // start after a "+" sign: those are read in one sweep, with the values the number rules give
  // them.
  size_t at = !rest.empty() && rest.front() == '+' ? 1 : 0;
  uint32_t first = 0;
  if (readShortDecimal(rest, at, first) && at < rest.size()) {
    if (rest[at] == ' ') {
      start = static_cast<int32_t>(first);
      count = 1;
      rest.remove_prefix(at + 1);
      return;
    }
    uint32_t second = 0;
    if (rest[at] == ',' && readShortDecimal(rest, ++at, second) && at < rest.size() &&
        rest[at] == ' ') {
      start = static_cast<int32_t>(first);
      count = static_cast<int32_t>(second);
      rest.remove_prefix(at + 1);
      return;
    }
  }
  // A range is a few bytes: one look at each finds the blank and a comma before it. A comma
  // after the blank, or none, gives a range without a count either way.
  size_t blank = std::string_view::npos;
  size_t comma = std::string_view::npos;
  for (size_t k = 0; k < rest.size(); ++k) {
    if (rest[k] == ' ') {
      blank = k;
      break;
    }
    if (rest[k] == ',' && comma == std::string_view::npos) comma = k;
  }
  // Without a blank the start's text is empty and fails to convert.
  if (comma == std::string_view::npos || blank == std::string_view::npos || blank < comma) {
    start = textToInteger(rest.substr(0, blank == std::string_view::npos ? 0 : blank));
    count = 1;
  } else {
    start = textToInteger(rest.substr(0, comma));
    count = textToInteger(rest.substr(comma + 1, blank - comma - 1));
  }
  if (blank != std::string_view::npos) rest.remove_prefix(blank + 1);
}

// Taking a body line is a few instructions, done for most lines of a diff, and worth
// inlining into the loop that reads them even where the compiler would not.
#if defined(__GNUC__)
#define DIFFSCRUB_ALWAYS_INLINE __attribute__((always_inline))
#else
#define DIFFSCRUB_ALWAYS_INLINE
#endif

// An empty line in a hunk body is an empty context line (diff --suppress-blank-empty and git
// write them so); it is handed on as this one.
constexpr std::string_view emptyContextLine = " ";
// Where only LF ends lines, the empty line of a CR LF diff is its CR: its text is the CR of
// this line, the program's own, since the writer looks for a line's prefix right before its
// text, which the input does not have there.
constexpr std::string_view emptyCrContextLine = " \r";

// A body line of a side whose count is met while the other's is not: the header is wrong,
// and taking the line would write a header that disagrees with its body.
[[noreturn]] void throwMoreLinesThanCounts(std::string_view headerLine, std::string_view line) {
  throw EParseException(joined("More lines than the counts of ", headerLine) +
                        joined(", at: ", line));
}

// Reads the body lines of the chunk of `headerLine` with the given counts, which are not
// negative, and hands each one, whole, with its kind and its text to `take`.
template <typename Take>
void readBodyLines(TTextInput& input, std::string_view headerLine, int32_t oldCount,
                   int32_t newCount, Take take) {
  int32_t oldSeen = 0;
  int32_t newSeen = 0;
  // A context line counts on both sides, so both must still be open for it.
  auto takeContext = [&](std::string_view read, std::string_view line, std::string_view text)
                         DIFFSCRUB_ALWAYS_INLINE {
                           if (oldSeen >= oldCount || newSeen >= newCount)
                             throwMoreLinesThanCounts(headerLine, read);
                           ++oldSeen;
                           ++newSeen;
                           take(ltBoth, line, text);
                         };
  while (oldSeen < oldCount || newSeen < newCount) {
    const std::string_view line = input.readLine();
    // An empty line is told apart from one that begins with a NUL byte, which is no body line.
    constexpr int emptyLine = -1;
    switch (line.empty() ? emptyLine : static_cast<unsigned char>(line.front())) {
      case ' ':
        takeContext(line, line, line.substr(1));
        break;
      case '-':
        if (oldSeen >= oldCount) throwMoreLinesThanCounts(headerLine, line);
        ++oldSeen;
        take(ltOld, line, line.substr(1));
        break;
      case '+':
        if (newSeen >= newCount) throwMoreLinesThanCounts(headerLine, line);
        ++newSeen;
        take(ltNew, line, line.substr(1));
        break;
      case emptyLine:
        // The end of the input reads as an empty line too, and stays an error.
        if (line.data() == nullptr)
          throw EParseException("Expected chunk line starting with - +, but got: ");
        takeContext(line, emptyContextLine, emptyContextLine.substr(1));
        break;
      default:
        // Where only LF ends lines, an empty line of a CR LF diff is its CR, and a marker
        // keeps its CR as its text.
        if (line == "\r") {
          takeContext(line, emptyCrContextLine, emptyCrContextLine.substr(1));
        } else if (isMarkerLine(line)) {
          take(ltMissingNewLine, line, line.substr(missingNewLineMarker.size()));
        } else {
          throw EParseException(joined("Expected chunk line starting with - +, but got: ", line));
        }
    }
  }
}

// The lines of a chunk body as they are read.
class TBodyRecords {
 public:
  TBodyRecords(const TTextInput& input, const TChunk& chunk, TDiffLines& lines)
      // The header's counts are not negative, so this is too.
      : announced_(int64_t{chunk.oldCount} + chunk.newCount + 2), lines_(lines) {
    // A body has no more lines than the input has bytes left, which settles the room for
    // bodies of an input in memory; elsewhere a large body grows as its lines arrive.
    size_t left = input.bytesLeftInMemory();
    size_t reserved = left != SIZE_MAX
                          ? std::min(static_cast<size_t>(announced_), left + 1)
                          : static_cast<size_t>(std::min(announced_, maximumReservedLines));
    // Each line borrows its text from the input. Context counts on both sides, so the
    // announced room can be twice what the body needs; the section's memory is used again for
    // the next one, so that costs nothing that lasts.
    lines_.reserve(reserved);
  }

  DIFFSCRUB_ALWAYS_INLINE void take(TLineType type, std::string_view line, std::string_view text) {
    if (lines_.size() == lines_.capacity()) [[unlikely]] {
      lines_.reserve(grownRoom(std::max<size_t>(lines_.capacity(), 1), announced_));
    }
    TDiffLine& taken = lines_.emplace_back();
    taken.lineType = type;
    // The empty context line that stands for an empty line is the program's own, not the
    // input's: nothing to borrow.
    if (line.data() == emptyContextLine.data()) return;
    taken.text.borrow(text);
  }

 private:
  const int64_t announced_;
  TDiffLines& lines_;
};

DIFFSCRUB_ALWAYS_INLINE inline void readChunkBody(TTextInput& input, std::string_view headerLine,
                                                  TChunk& result) {
  TBodyRecords records(input, result, result.lines);
  readBodyLines(input, headerLine, result.oldCount, result.newCount,
                [&](TLineType type, std::string_view line, std::string_view text)
                    DIFFSCRUB_ALWAYS_INLINE { records.take(type, line, text); });
}

// Reads a chunk body by the same rules, keeping the chunk as read where `rule` says the passes
// leave it so: its lines are then not made records. Where the look at its lines says
// otherwise, the lines read so far are made records from their bytes and the rest as read.
DIFFSCRUB_ALWAYS_INLINE inline void readChunkBodyOrKeepIt(TTextInput& input,
                                                          std::string_view headerLine,
                                                          TChunk& result,
                                                          const TKeptHunkRule& rule) {
  TKeptHunkCheck check(rule);
  std::optional<TBodyRecords> records;
  const char lineEnd = input.lineEnd();
  // The body is kept while each line is the input's, prefix and text, right after the line
  // end of the line before (the header's, for the first), which is then its one byte.
  const char* const start = headerLine.data() + headerLine.size() + 1;
  const char* next = start;  // where the body goes on while it is kept
  const char* lineEndBefore = start - 1;
  const char* changesEnd = start;
  uint32_t lines = 0;
  auto startRecords = [&](const char* end) {
    records.emplace(input, result, result.lines);
    forEachKeptLine(std::string_view(start, static_cast<size_t>(end - start)),
                    [&](TLineType type, std::string_view line, std::string_view text) {
                      records->take(type, line, text);
                    });
  };
  readBodyLines(input, headerLine, result.oldCount, result.newCount,
                [&](TLineType type, std::string_view line, std::string_view text)
                    DIFFSCRUB_ALWAYS_INLINE {
                      if (!records) [[likely]] {
                        if (line.data() == next && type != ltMissingNewLine &&
                            text.data() == line.data() + 1 && check.take(type, text, lines)) {
                          ++lines;
                          lineEndBefore = line.data() + line.size();
                          next = lineEndBefore + 1;
                          if (type != ltBoth) changesEnd = next;
                          return;
                        }
                        startRecords(next);
                      }
                      records->take(type, line, text);
                    });
  if (records) return;
  // The last line must end in the input's line end too, not at the end of the input.
  const char* const lastEnd = lineEndBefore;
  if (!check.staysAsRead() || !input.mayReadByteAfter(std::string_view(lastEnd, 0)) ||
      *lastEnd != lineEnd) {
    if (lines == 0) {
      startRecords(start);
      return;
    }
    // Its line end is not known to be the one the others have: it is taken as read.
    const char* lastStart = lastEnd;
    while (lastStart != start && lastStart[-1] != lineEnd) --lastStart;
    startRecords(lastStart);
    const std::string_view last(lastStart, static_cast<size_t>(lastEnd - lastStart));
    records->take(last.front() == ' '   ? ltBoth
                  : last.front() == '-' ? ltOld
                                        : ltNew,
                  last, last.substr(1));
    return;
  }
  result.keptAsRead = true;
  result.keptLeading = check.leading();
  result.keptTrailing = check.trailing(lines);
  result.keptBody = std::string_view(start, static_cast<size_t>(next - start));
  result.keptChangesEnd = changesEnd;
}

[[noreturn]] void throwInvalidHeader(std::string_view headerLine) {
  throw EParseException(joined("Invalid hunk header: ", headerLine));
}

// Whether a range names lines a file can have: no negative start or count, and an end that a
// line number can hold, so that no move of the range by its own lines wraps.
bool isLineRange(int32_t start, int32_t count) {
  return start >= 0 && count >= 0 && int64_t{start} + count <= INT32_MAX;
}

// Reads the header line's numbers into `result` and reports the chunk; returns what follows
// the two ranges.
std::string_view readChunkHeader(std::string_view headerLine, TChunk& result,
                                 TTextOutput& progress) {
  if (!beginsWith(headerLine, "@@ -")) {
    throw EParseException(joined("Expected @@ -, but got: ", headerLine));
  }
  std::string_view rest = headerLine.substr(4);
  readRange(rest, result.oldStart, result.oldCount);
  // The new range takes one "+" at most, which may also be left out; the number rules let
  // blanks and tabs stand before it.
  const std::string_view newRange =
      rest.substr(std::min(rest.find_first_not_of(" \t"), rest.size()));
  const bool secondSign =
      newRange.starts_with('-') || newRange.starts_with("++") || newRange.starts_with("+-");
  if (secondSign) throwInvalidHeader(headerLine);
  readRange(rest, result.newStart, result.newCount);
  if (!isLineRange(result.oldStart, result.oldCount) ||
      !isLineRange(result.newStart, result.newCount)) {
    throwInvalidHeader(headerLine);
  }
  if (globalDiffReadFlags.contains(gfVerboseOutputChunks)) {
    writeVerboseLine(progress, "  Read chunk: -" + integerToText(result.oldStart) + "," +
                                   integerToText(result.oldCount) + "  +" +
                                   integerToText(result.newStart) + "," +
                                   integerToText(result.newCount));
  }
  return rest;
}

}  // namespace

namespace {

// The header's numbers into `result`; returns the heading after the closing "@@" (diff -p and
// git put the enclosing function there).
DIFFSCRUB_ALWAYS_INLINE inline std::string_view readHeaderAndHeading(std::string_view headerLine,
                                                                     TChunk& result,
                                                                     TTextOutput& progress) {
  std::string_view rest = readChunkHeader(headerLine, result, progress);
  if (!rest.starts_with("@@")) throw EParseException(joined("Expected @@, but got: ", rest));
  return rest.substr(2);
}

}  // namespace

void readChunk(TTextInput& input, std::string_view headerLine, TChunk& result,
               TTextOutput& progress) {
  result.heading = TLineText::borrowing(readHeaderAndHeading(headerLine, result, progress));
  readChunkBody(input, headerLine, result);
}

void readChunkVerbatim(TTextInput& input, std::string_view headerLine, TVerbatimLines& lines,
                       TTextOutput& progress) {
  TChunk numbers;
  readHeaderAndHeading(headerLine, numbers, progress);
  lines.push_back(TLineText::borrowing(headerLine));
  readBodyLines(input, headerLine, numbers.oldCount, numbers.newCount,
                [&](TLineType, std::string_view line, std::string_view) {
                  // An empty context line stays empty, as it stood, with the CR of its end.
                  lines.push_back(line.data() == emptyContextLine.data() ? TLineText()
                                  : line.data() == emptyCrContextLine.data()
                                      ? TLineText::borrowing("\r")
                                      : TLineText::borrowing(line));
                });
}

TSectionEnd readHunkList(TTextInput& input, TChunks& chunks, TTextOutput& progress,
                         const TKeptHunkRule& kept) {
  bool afterHunk = false;
  bool markerDropped = false;  // after the last chunk, kept as read
  // Once a hunk of the section is not kept, the rest are read into lines at once: a file whose
  // hunk had lines to pair (re-indented, its line ends changed) mostly has more.
  bool tryKeeping = kept.keeps && input.endsLinesByOneByte();
  for (;;) {
    const std::optional<std::string_view> next = input.peekLine();
    if (!next) return {afterHunk};
    // A marker right after the line that completed a chunk's body belongs to that chunk:
    // producers put it there whenever a file's last line has no newline. A chunk kept as read
    // takes it only where markers go before any pass looks at the lines.
    if (afterHunk && chunks.back().keptAsRead && !markerDropped && isMarkerLine(*next)) {
      if (kept.dropsMarkers) {
        input.readLine();
        markerDropped = true;
        chunks.back().keptMarkerDropped = true;
        continue;
      }
      takeKeptBodyAsLines(chunks.back());
    }
    if (afterHunk && isMarkerLine(*next) && !chunks.back().lines.empty() &&
        chunks.back().lines.back().lineType != ltMissingNewLine) {
      const std::string_view line = input.readLine();
      chunks.back().lines.push_back(
          {TLineText::borrowing(line.substr(missingNewLineMarker.size())), ltMissingNewLine});
    } else if (next->starts_with('@')) {
      const std::string_view headerLine = input.readLine();
      markerDropped = false;
      TChunk& chunk = chunks.emplace_back();
      chunk.heading = TLineText::borrowing(readHeaderAndHeading(headerLine, chunk, progress));
      if (tryKeeping) {
        readChunkBodyOrKeepIt(input, headerLine, chunk, kept);
        tryKeeping = chunk.keptAsRead;
      } else {
        readChunkBody(input, headerLine, chunk);
      }
      afterHunk = true;
    } else {
      return {afterHunk};
    }
  }
}

void readChunk(TTextInput& input, TChunk& result, TTextOutput& progress) {
  readChunk(input, input.readLine(), result, progress);
}

}  // namespace diffscrub
