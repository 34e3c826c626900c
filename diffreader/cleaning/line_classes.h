#pragma once

// The lines of a chunk as they were before any pass, their keys, and the classes of equal
// lines on its two sides, for the re-alignment.
//
// Each line gets a key: a hash of the part that the comparison compares, and whether a
// marker follows it, so that lines are compared by their texts only where their keys agree.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "diffreader/cleaning/line_comparison.h"
#include "diffreader/cleaning/line_keys.h"
#include "diffreader/cleaning/working_arrays.h"
#include "diffreader/diff_model.h"

namespace diffscrub {

// No line of the chunk.
constexpr size_t noNotedLine = SIZE_MAX;

// A line of the chunk as it was before any pass. Texts of 4 GiB or more leave the chunk to
// the plain pass, so the size fits in 32 bits.
struct TNotedLine {
  const char* data;
  uint32_t size;
  TLineType type : 8;
  bool borrowed;
};

// What the steps of the re-alignment read of a line, noted or as the chunk holds it: a chunk
// of millions of lines whose texts are all borrowed is searched as it is, without a copy.
inline std::string_view textOf(const TNotedLine& line) { return {line.data, line.size}; }
inline std::string_view textOf(const TDiffLine& line) { return line.text.view(); }
inline TLineType typeOf(const TNotedLine& line) { return line.type; }
inline TLineType typeOf(const TDiffLine& line) { return line.lineType; }
inline bool isBorrowed(const TNotedLine& line) { return line.borrowed; }
inline bool isBorrowed(const TDiffLine& line) {
  return line.text.borrowed() || line.text.data() == nullptr;
}

// A class of equal lines: a line of it, and the next class of the same key.
struct TLineClass {
  uint32_t position;
  uint32_t next;
};

// A key met in a group of lines, with the compared part of the group's first line of it and
// that line's class.
struct TKeySlot {
  uint64_t key;
  const char* data;
  uint32_t size;
  uint32_t cls;
};

// The arrays that note a chunk's lines, key them and number their classes.
struct TLineClassArrays {
  TWorkingArray<TNotedLine> noted;
  TWorkingArray<uint64_t> keys;
  TWorkingArray<uint32_t> slots;  // the first class of each key
  TWorkingArray<TLineClass> classes;
  TWorkingArray<uint32_t> classAt;       // of each line, where found by groups
  TWorkingArray<uint32_t> groupedLines;  // positions of the lines, group by group
  TWorkingArray<size_t> groupStarts;
  TWorkingArray<size_t> groupNext;
  TWorkingArray<TKeySlot> groupSlots;
  TWorkingArray<TKeySlot> grownSlots;  // the slots while the table grows
  TKeyMeeting keyMeeting;

  void releaseLarge();
};

// The two sides of a chunk: the position of each line among the lines noted, and its class.
struct TChunkSides {
  TWorkingArray<uint32_t> oldLines;
  TWorkingArray<uint32_t> newLines;
  TWorkingArray<uint32_t> oldClasses;
  TWorkingArray<uint32_t> newClasses;

  void releaseLarge();
};

// What a chunk's lines noted are as a whole.
struct TNotedChunk {
  // False where a marker stands where it follows no line, or a text is too long, which
  // leaves the chunk to the plain pass.
  bool ok;
  size_t oldSide;  // the lines of each side
  size_t newSide;
  size_t leastChanges;  // no script has fewer: the difference of the sides' lengths
};

// Notes the chunk's lines, as they are before any pass, in `noted`: whether some text is the
// chunk's own (a pass on it would free what is noted, and a text too long to note is so).
bool noteChunk(const TDiffLines& lines, TWorkingArray<TNotedLine>& noted);

// The sides of the lines noted (or of the chunk's lines as they are), asked only of a chunk
// that a search may shorten; `textsOwned` as noteChunk gave it.
template <typename Lines>
TNotedChunk sidesOfNoted(const TDiffLines& lines, const Lines& noted, bool textsOwned);

// The key of each of `count` lines into `keys`, `lineAt(k)` giving its text and type: the
// hash of its compared part, shifted up, and whether a marker follows it in the lowest bit.
// The line at `unendedOld` (the old side's last, where it ends without its newline) is keyed
// as if a marker followed it. A marker's own key is never used.
template <typename LineAt>
void keyLines(size_t count, LineAt lineAt, size_t unendedOld, TWhiteSpaceIgnore ignore,
              TLineClassArrays& arrays) {
  arrays.keys.resize(count);
  for (size_t k = 0; k < count; ++k) {
    const bool marker =
        (k + 1 < count && lineAt(k + 1).second == ltMissingNewLine) || k == unendedOld;
    arrays.keys[k] = (hashOfComparedLine(lineAt(k).first, ignore) << 1) | (marker ? 1 : 0);
  }
}

// The two sides of the lines `noted` (keyed in `arrays.keys`) into `sides`, with the class of equal
// lines of each: lines of one class have equal keys and equal compared texts. Returns the number of
// classes.
template <typename Lines>
size_t takeSides(const Lines& noted, const TNotedChunk& chunk, TWhiteSpaceIgnore ignore,
                 TLineClassArrays& arrays, TChunkSides& sides);

}  // namespace diffscrub
