#pragma once

// Identical-line stripping by re-alignment: the old and new lines of a chunk are aligned
// afresh, so that equal lines pair wherever they stand in it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "diffreader/cleaning/exact_script.h"
#include "diffreader/cleaning/identical_lines.h"
#include "diffreader/cleaning/line_comparison.h"
#include "diffreader/cleaning/line_keys.h"
#include "diffreader/cleaning/working_arrays.h"
#include "diffreader/diff_model.h"

namespace diffscrub {

struct TCleaningWorkspace;

// A line of the chunk as it was before any pass. Texts of 4 GiB or more leave the chunk to
// the plain pass, so the size fits in 32 bits.
struct TNotedLine {
  const char* data;
  uint32_t size;
  TLineType type : 8;
  bool borrowed;
};

// A class of equal lines: a line of it, and the next class of the same key.
struct TLineClass {
  uint32_t position;
  uint32_t next;
};

// A line with its key and the compared part of its text.
struct TKeyedLine {
  uint64_t key;
  const char* data;
  uint32_t size;
  uint32_t position;
};

// The arrays that note a chunk's lines, key them and number their classes.
struct TLineClassArrays {
  TWorkingArray<TNotedLine> noted;
  TWorkingArray<uint64_t> keys;
  TWorkingArray<uint32_t> slots;  // the first class of each key
  TWorkingArray<TLineClass> classes;
  TWorkingArray<uint32_t> classAt;  // of each line, where found by groups
  TWorkingArray<TKeyedLine> keyedLines;
  TWorkingArray<size_t> groupStarts;
  TWorkingArray<size_t> groupNext;
  TWorkingArray<uint32_t> groupSlots;
  TWorkingArray<uint32_t> groupClasses;  // of each line of the group
  TKeyMeeting keyMeeting;
  std::string squeezed;  // a compared part without its inner whitespace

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

// The arrays of the edit script between the sides.
struct TScriptArrays {
  TWorkingArray<uint8_t> sidesOfClass;  // 1: old, 2: new, between the ends
  TWorkingArray<uint32_t> symbolOfClass;
  TWorkingArray<uint32_t> oldLeft;  // positions on each side left to search
  TWorkingArray<uint32_t> newLeft;
  std::vector<TMatch> inner;
  std::vector<TMatch> matches;  // positions on the two sides
  TExactSearchArrays exact;
  TAnchoredSearch anchored;

  void releaseLarge();
};

// The arrays of the chunk's rebuilding in the script's order.
struct TRebuildArrays {
  std::vector<std::string_view> removedParts;  // what is compared of the changed lines
  std::vector<std::string_view> addedParts;
  std::vector<TDiffLine> rebuilt;

  void releaseLarge();
};

// Aligns the chunk's old side (its unchanged and removed lines) and new side (its unchanged
// and added lines) by a shortest edit script under the comparison that `ignore` selects:
// matched lines become unchanged lines with the old text, the others removed and added
// lines, the removed ones first between two unchanged lines. A line followed by a marker
// matches only a line followed by one. The plain pass (stripIdenticalLines), settled
// (settleIdenticalLines), gives the result where it is as short as the best script, or where
// no exact search fits the chunk; otherwise the script of the tie rule (see the .cpp) does,
// settled by the plain pass in the same way. The counters stay as they are: both sides keep
// their lines. With oeUnended the old side's last line matches only the new side's last.
void realignLines(TChunk& chunk, TWhiteSpaceIgnore ignore, TOldEnding ending, TCleaningWorkspace& workspace);
void realignLines(TChunk& chunk, TWhiteSpaceIgnore ignore, TOldEnding ending = oeAsWritten);
void realignLines(TDiffFile& file, TWhiteSpaceIgnore ignore);
void realignLines(TMultipleDiffFiles& files, TWhiteSpaceIgnore ignore);

}  // namespace diffscrub
