#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "diffreader/diff_model.h"
#include "runtime/enum_set.h"

namespace diffscrub {

// The clean-up passes. Each works in place and moves a chunk's counters only by the
// difference its edits make, so counters that disagreed with the lines keep their
// disagreement. Each exists for one chunk, one file (every chunk in order) and the whole
// diff (every file in order).

// Which line-edge whitespace (bytes 0 to 32) the comparison of two lines ignores.
enum TWhiteSpaceIgnoreMember { wsStart, wsEnd };
using TWhiteSpaceIgnore = EnumSet<TWhiteSpaceIgnoreMember>;

// Changes the kind of line `index`, moving the counters from the old kind's sides to the new's.
void setLineType(TChunk& chunk, size_t index, TLineType type);

// Removes line `index`, lowering the counters of the sides it was on.
void deleteLine(TChunk& chunk, size_t index);

// The first byte of `text` at or after `begin` that is not whitespace, or `end`. Indented
// code starts with many blanks, so eight bytes are looked at in one step while that many
// are left.
inline const char* skipLeadingWhiteSpace(const char* begin, const char* end) {
  constexpr uint64_t lowBits = 0x7F7F7F7F7F7F7F7FULL;
  constexpr uint64_t highBits = 0x8080808080808080ULL;
  constexpr uint64_t toAbove32 = 0x5F5F5F5F5F5F5F5FULL;  // 33 + 0x5F sets a byte's high bit
  while (end - begin >= 8) {
    uint64_t word;
    std::memcpy(&word, begin, 8);
    // High bit set in each byte above 32: bytes from 128 have it already.
    uint64_t visible = (((word & lowBits) + toAbove32) | word) & highBits;
    if (visible != 0) {
      int bit = std::endian::native == std::endian::little ? std::countr_zero(visible) : std::countl_zero(visible);
      return begin + bit / 8;
    }
    begin += 8;
  }
  while (begin != end && static_cast<unsigned char>(*begin) <= 32) ++begin;
  return begin;
}

// Whether two texts are equal once the whitespace that `ignore` names is taken off both.
// Inline, because identical-line stripping asks this for most changed lines of a diff.
inline bool linesEqual(std::string_view a, std::string_view b, TWhiteSpaceIgnore ignore) {
  auto trimmed = [&](std::string_view text) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    if (ignore.contains(wsStart)) begin = skipLeadingWhiteSpace(begin, end);
    if (ignore.contains(wsEnd)) {
      while (end != begin && static_cast<unsigned char>(end[-1]) <= 32) --end;
    }
    return std::string_view(begin, static_cast<size_t>(end - begin));
  };
  return trimmed(a) == trimmed(b);
}

// Turns removed lines whose partner, the line right after their run, has an equal text back
// into unchanged lines; positional pairing with the swap and exchange rules.
void stripIdenticalLines(TChunk& chunk, TWhiteSpaceIgnore ignore);
void stripIdenticalLines(TDiffFile& file, TWhiteSpaceIgnore ignore);
void stripIdenticalLines(TMultipleDiffFiles& files, TWhiteSpaceIgnore ignore);

// Removes every "\ No newline at end of file" line.
void stripFileEnding(TChunk& chunk);
void stripFileEnding(TDiffFile& file);
void stripFileEnding(TMultipleDiffFiles& files);

// True when the chunk holds no removed and no added line.
bool isUnmodifiedChunk(const TChunk& chunk);

// Removes chunk `index` of the file.
void deleteChunk(TDiffFile& file, size_t index);

// Removes the chunks that hold no change; the files stay, possibly without chunks.
void stripUnmodifiedChunks(TDiffFile& file);
void stripUnmodifiedChunks(TMultipleDiffFiles& files);

// Removes entry `index` with its whole diff.
void deleteFileEntry(TMultipleDiffFiles& files, size_t index);

// Removes the entries that have no chunk, unless they are a change in themselves.
void stripUnmodifiedFiles(TMultipleDiffFiles& files);

// Cuts the unchanged lines before the first and after the last change of each chunk down to
// `maximum`, moving starts and counts with them. A negative maximum means no limit.
void limitUnchangedLines(TChunk& chunk, int32_t maximum);
void limitUnchangedLines(TDiffFile& file, int32_t maximum);
void limitUnchangedLines(TMultipleDiffFiles& files, int32_t maximum);

}  // namespace diffscrub
