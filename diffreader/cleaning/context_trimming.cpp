#include <algorithm>

#include "diffreader/cleaning/context_trimming.h"
#include "runtime/wrapping.h"

namespace diffscrub {

namespace {

bool isChange(const TDiffLine& line) { return line.lineType != ltBoth; }

int32_t asCounter(size_t lines) { return static_cast<int32_t>(static_cast<uint32_t>(lines)); }

// In a unified diff an empty range starts at the line before the hunk ("-11,0" inserts after
// line 11), so a side whose lines are all trimmed away starts one line earlier.
void startEmptiedRangeEarlier(int32_t countBefore, int32_t countAfter, int32_t& start) {
  if (countBefore > 0 && countAfter == 0) start = wrappingSubtract(start, 1);
}

}  // namespace

void limitUnchangedLines(TChunk& chunk, int32_t maximum) {
  if (maximum < 0) return;  // no limit
  const size_t keep = static_cast<size_t>(maximum);
  TDiffLines& lines = chunk.lines;
  const int32_t oldCountBefore = chunk.oldCount;
  const int32_t newCountBefore = chunk.newCount;

  // The end first: for a chunk without change this keeps its first lines.
  auto lastChange = std::find_if(lines.rbegin(), lines.rend(), isChange);
  size_t trailing = static_cast<size_t>(lastChange - lines.rbegin());
  if (trailing > keep) {
    size_t dropped = trailing - keep;
    lines.erase(lines.end() - static_cast<ptrdiff_t>(dropped), lines.end());
    chunk.oldCount = wrappingSubtract(chunk.oldCount, asCounter(dropped));
    chunk.newCount = wrappingSubtract(chunk.newCount, asCounter(dropped));
  }

  size_t leading = static_cast<size_t>(std::find_if(lines.begin(), lines.end(), isChange) - lines.begin());
  if (leading > keep) {
    size_t dropped = leading - keep;
    lines.erase(lines.begin(), lines.begin() + static_cast<ptrdiff_t>(dropped));
    chunk.oldStart = wrappingAdd(chunk.oldStart, asCounter(dropped));
    chunk.newStart = wrappingAdd(chunk.newStart, asCounter(dropped));
    chunk.oldCount = wrappingSubtract(chunk.oldCount, asCounter(dropped));
    chunk.newCount = wrappingSubtract(chunk.newCount, asCounter(dropped));
  }

  startEmptiedRangeEarlier(oldCountBefore, chunk.oldCount, chunk.oldStart);
  startEmptiedRangeEarlier(newCountBefore, chunk.newCount, chunk.newStart);
}

void limitUnchangedLines(TDiffFile& file, int32_t maximum) {
  for (TChunk& chunk : file.chunks) limitUnchangedLines(chunk, maximum);
}

void limitUnchangedLines(TMultipleDiffFiles& files, int32_t maximum) {
  for (TDiffFileEntry& entry : files) limitUnchangedLines(entry.diff, maximum);
}

}  // namespace diffscrub
