#include "diffreader/cleaning/context_trimming.h"

#include <algorithm>
#include <vector>

#include "diffreader/cleaning/chunk_headings.h"
#include "diffreader/cleaning/pass_forms.h"
#include "runtime/wrapping.h"

namespace diffscrub {

namespace {

bool isChange(const TDiffLine& line) { return line.lineType != ltBoth; }

int32_t asCounter(size_t lines) { return static_cast<int32_t>(static_cast<uint32_t>(lines)); }

// In a unified diff an empty range starts at the line before the hunk ("-11,0" inserts after
// line 11), so a side whose lines are all trimmed away starts one line earlier; never before
// the start of the file, where a header that named lines from 0 on would put it.
void startEmptiedRangeEarlier(int32_t countBefore, int32_t countAfter, int32_t& start) {
  if (countBefore > 0 && countAfter == 0 && start > 0) start = wrappingSubtract(start, 1);
}

// Drops the first `dropped` lines, moving both starts by as many; the heading follows.
void dropLeadingLines(TChunk& chunk, size_t dropped) {
  takeHeadingFromCutLines(chunk, dropped);
  chunk.lines.erase(chunk.lines.begin(), chunk.lines.begin() + static_cast<ptrdiff_t>(dropped));
  chunk.oldStart = wrappingAdd(chunk.oldStart, asCounter(dropped));
  chunk.newStart = wrappingAdd(chunk.newStart, asCounter(dropped));
  chunk.oldCount = wrappingSubtract(chunk.oldCount, asCounter(dropped));
  chunk.newCount = wrappingSubtract(chunk.newCount, asCounter(dropped));
}

}  // namespace

size_t leadingContext(const TDiffLines& lines) {
  return static_cast<size_t>(std::find_if(lines.begin(), lines.end(), isChange) - lines.begin());
}

size_t trailingContext(const TDiffLines& lines) {
  return static_cast<size_t>(std::find_if(lines.rbegin(), lines.rend(), isChange) - lines.rbegin());
}

void limitUnchangedLines(TChunk& chunk, int32_t maximum) {
  if (maximum < 0) return;  // no limit
  const size_t keep = static_cast<size_t>(maximum);
  TDiffLines& lines = chunk.lines;
  const int32_t oldCountBefore = chunk.oldCount;
  const int32_t newCountBefore = chunk.newCount;

  // The end first: for a chunk without change this keeps its first lines.
  size_t trailing = trailingContext(lines);
  if (trailing > keep) {
    size_t dropped = trailing - keep;
    lines.erase(lines.end() - static_cast<ptrdiff_t>(dropped), lines.end());
    chunk.oldCount = wrappingSubtract(chunk.oldCount, asCounter(dropped));
    chunk.newCount = wrappingSubtract(chunk.newCount, asCounter(dropped));
  }

  size_t leading = leadingContext(lines);
  if (leading > keep) dropLeadingLines(chunk, leading - keep);

  startEmptiedRangeEarlier(oldCountBefore, chunk.oldCount, chunk.oldStart);
  startEmptiedRangeEarlier(newCountBefore, chunk.newCount, chunk.newStart);
}

void balanceUnchangedLines(TChunk& chunk) {
  if (chunk.tiedToEnd) return;
  const size_t leading = leadingContext(chunk.lines);
  if (leading == chunk.lines.size()) return;  // no change
  const size_t trailing = trailingContext(chunk.lines);
  if (leading <= trailing) return;
  const size_t cut = leading - trailing;
  if (static_cast<size_t>(static_cast<uint32_t>(chunk.oldCount)) == cut &&
      static_cast<int64_t>(chunk.oldStart) + static_cast<int64_t>(cut) - 1 <= 1) {
    // Cut, the hunk would be an insertion after the file's first line, "-1,0": git apply
    // takes that for one at the start of the file (without --unidiff-zero), where a diff made
    // with context meant the whole file; left, it would be tied to the file's end, where one
    // made without context did not. Its lines before the changes go back to being removed and
    // added again, which applies as the hunk as read did in either case.
    TDiffLines& lines = chunk.lines;
    const std::vector<TDiffLine> again(lines.begin(), lines.begin() + static_cast<ptrdiff_t>(cut));
    lines.insert(lines.begin() + static_cast<ptrdiff_t>(cut), again.begin(), again.end());
    for (size_t k = 0; k < cut; ++k) {
      lines[k].lineType = ltOld;
      lines[cut + k].lineType = ltNew;
    }
    return;
  }
  const int32_t oldCountBefore = chunk.oldCount;
  const int32_t newCountBefore = chunk.newCount;
  dropLeadingLines(chunk, cut);
  startEmptiedRangeEarlier(oldCountBefore, chunk.oldCount, chunk.oldStart);
  startEmptiedRangeEarlier(newCountBefore, chunk.newCount, chunk.newStart);
}

void balanceUnchangedLines(TDiffFile& file) {
  onEachChunk(file, [](TChunk& chunk) { balanceUnchangedLines(chunk); });
}

void balanceUnchangedLines(TMultipleDiffFiles& files) {
  onEachFile(files, [](TDiffFile& file) { balanceUnchangedLines(file); });
}

void trimAndBalanceContext(TDiffFile& file, int32_t maximum) {
  onEachChunk(file, [maximum](TChunk& chunk) {
    // Kept as read only where neither changes it.
    if (chunk.keptAsRead) return;
    limitUnchangedLines(chunk, maximum);
    balanceUnchangedLines(chunk);
  });
}

void limitUnchangedLines(TDiffFile& file, int32_t maximum) {
  onEachChunk(file, [maximum](TChunk& chunk) { limitUnchangedLines(chunk, maximum); });
}

void limitUnchangedLines(TMultipleDiffFiles& files, int32_t maximum) {
  onEachFile(files, [maximum](TDiffFile& file) { limitUnchangedLines(file, maximum); });
}

}  // namespace diffscrub
