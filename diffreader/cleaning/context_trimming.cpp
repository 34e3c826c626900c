#include "diffreader/cleaning/context_trimming.h"

#include <algorithm>
#include <vector>

#include "diffreader/cleaning/chunk_headings.h"
#include "diffreader/cleaning/kept_hunks.h"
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

// A chunk kept as read is trimmed as its lines would be, at the ends of its body, which
// stays one stretch of the input. Its lines each end in the body's last byte.

// Where the line that ends right before `end` begins.
size_t lineBefore(std::string_view body, size_t end) {
  const size_t previous = end < 2 ? std::string_view::npos : body.rfind(body.back(), end - 2);
  return previous == std::string_view::npos ? 0 : previous + 1;
}

// dropLeadingLines for a chunk kept as read.
void dropLeadingKeptLines(TChunk& chunk, size_t dropped) {
  const std::string_view body = chunk.keptBody;
  const char lineEnd = body.back();
  size_t cut = 0;
  size_t named = std::string_view::npos;  // the last cut line whose text names a function
  for (size_t k = 0; k < dropped; ++k) {
    // A text's first byte, or the line end of an empty one.
    if (namesFunction(body.substr(cut + 1, 1))) named = cut;
    cut = body.find(lineEnd, cut) + 1;
  }
  if (chunk.headingStyle != hsKept && named != std::string_view::npos) {
    // The cut lines from that one back, as takeHeadingFromCutLines looks at them; nearly
    // always that one gives the heading.
    for (size_t end = body.find(lineEnd, named) + 1; end > 0;) {
      const size_t start = lineBefore(body, end);
      if (takeHeadingFromCutLine(chunk, body.substr(start + 1, end - 1 - (start + 1)))) break;
      end = start;
    }
  }
  chunk.keptBody.remove_prefix(cut);
  chunk.keptLeading -= static_cast<uint32_t>(dropped);
  chunk.oldStart = wrappingAdd(chunk.oldStart, asCounter(dropped));
  chunk.newStart = wrappingAdd(chunk.newStart, asCounter(dropped));
  chunk.oldCount = wrappingSubtract(chunk.oldCount, asCounter(dropped));
  chunk.newCount = wrappingSubtract(chunk.newCount, asCounter(dropped));
}

void limitKeptLines(TChunk& chunk, size_t keep) {
  const int32_t oldCountBefore = chunk.oldCount;
  const int32_t newCountBefore = chunk.newCount;
  // A kept chunk has a change, so its leading lines are the same after the end is cut.
  if (chunk.keptTrailing > keep) {
    const size_t dropped = chunk.keptTrailing - keep;
    const std::string_view body = chunk.keptBody;
    size_t end = static_cast<size_t>(chunk.keptChangesEnd - body.data());
    for (size_t k = 0; k < keep; ++k) end = body.find(body.back(), end) + 1;
    chunk.keptBody = body.substr(0, end);
    chunk.keptTrailing = static_cast<uint32_t>(keep);
    chunk.oldCount = wrappingSubtract(chunk.oldCount, asCounter(dropped));
    chunk.newCount = wrappingSubtract(chunk.newCount, asCounter(dropped));
  }
  if (chunk.keptLeading > keep) dropLeadingKeptLines(chunk, chunk.keptLeading - keep);
  startEmptiedRangeEarlier(oldCountBefore, chunk.oldCount, chunk.oldStart);
  startEmptiedRangeEarlier(newCountBefore, chunk.newCount, chunk.newStart);
}

}  // namespace

size_t leadingContext(const TDiffLines& lines) {
  return static_cast<size_t>(std::find_if(lines.begin(), lines.end(), isChange) - lines.begin());
}

size_t trailingContext(const TDiffLines& lines) {
  return static_cast<size_t>(std::find_if(lines.rbegin(), lines.rend(), isChange) - lines.rbegin());
}

namespace {

// The unchanged lines before a chunk's first change and after its last, found once for both
// the trimming and the balance; where it has no change, all of its lines.
struct TContextEnds {
  size_t leading;
  size_t trailing;
  bool change;
};

TContextEnds contextEndsOf(const TChunk& chunk) {
  if (chunk.keptAsRead) return {chunk.keptLeading, chunk.keptTrailing, true};
  const size_t leading = leadingContext(chunk.lines);
  if (leading == chunk.lines.size()) return {leading, leading, false};
  return {leading, trailingContext(chunk.lines), true};
}

// limitUnchangedLines with the chunk's ends known; gives them after it.
TContextEnds limitUnchangedLines(TChunk& chunk, size_t keep, TContextEnds ends) {
  if (chunk.keptAsRead) {
    limitKeptLines(chunk, keep);
    return {chunk.keptLeading, chunk.keptTrailing, true};
  }
  TDiffLines& lines = chunk.lines;
  const int32_t oldCountBefore = chunk.oldCount;
  const int32_t newCountBefore = chunk.newCount;

  // The end first: for a chunk without change this keeps its first lines, which are then
  // all of its leading ones.
  if (ends.trailing > keep) {
    size_t dropped = ends.trailing - keep;
    lines.erase(lines.end() - static_cast<ptrdiff_t>(dropped), lines.end());
    chunk.oldCount = wrappingSubtract(chunk.oldCount, asCounter(dropped));
    chunk.newCount = wrappingSubtract(chunk.newCount, asCounter(dropped));
    ends.trailing = keep;
    if (!ends.change) ends.leading = keep;
  }
  if (ends.leading > keep) {
    dropLeadingLines(chunk, ends.leading - keep);
    ends.leading = keep;
  }

  startEmptiedRangeEarlier(oldCountBefore, chunk.oldCount, chunk.oldStart);
  startEmptiedRangeEarlier(newCountBefore, chunk.newCount, chunk.newStart);
  return ends;
}

// balanceUnchangedLines with the chunk's ends known.
void balanceUnchangedLines(TChunk& chunk, TContextEnds ends) {
  if (chunk.tiedToEnd || !ends.change || ends.leading <= ends.trailing) return;
  const bool kept = chunk.keptAsRead;
  const size_t cut = ends.leading - ends.trailing;
  if (static_cast<size_t>(static_cast<uint32_t>(chunk.oldCount)) == cut &&
      static_cast<int64_t>(chunk.oldStart) + static_cast<int64_t>(cut) - 1 <= 1) {
    // The lines change kind: a kept chunk's are made records.
    if (kept) takeKeptBodyAsLines(chunk);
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
  kept ? dropLeadingKeptLines(chunk, cut) : dropLeadingLines(chunk, cut);
  startEmptiedRangeEarlier(oldCountBefore, chunk.oldCount, chunk.oldStart);
  startEmptiedRangeEarlier(newCountBefore, chunk.newCount, chunk.newStart);
}

}  // namespace

void limitUnchangedLines(TChunk& chunk, int32_t maximum) {
  if (maximum < 0) return;  // no limit
  limitUnchangedLines(chunk, static_cast<size_t>(maximum), contextEndsOf(chunk));
}

void balanceUnchangedLines(TChunk& chunk) { balanceUnchangedLines(chunk, contextEndsOf(chunk)); }

void balanceUnchangedLines(TDiffFile& file) {
  onEachChunk(file, [](TChunk& chunk) { balanceUnchangedLines(chunk); });
}

void balanceUnchangedLines(TMultipleDiffFiles& files) {
  onEachFile(files, [](TDiffFile& file) { balanceUnchangedLines(file); });
}

void trimAndBalanceContext(TDiffFile& file, int32_t maximum) {
  onEachChunk(file, [maximum](TChunk& chunk) {
    // The trimming leaves no more unchanged lines at an end than it keeps, so the balance
    // knows the ends without walking the lines again.
    TContextEnds ends = contextEndsOf(chunk);
    if (maximum >= 0) ends = limitUnchangedLines(chunk, static_cast<size_t>(maximum), ends);
    balanceUnchangedLines(chunk, ends);
  });
}

void limitUnchangedLines(TDiffFile& file, int32_t maximum) {
  onEachChunk(file, [maximum](TChunk& chunk) { limitUnchangedLines(chunk, maximum); });
}

void limitUnchangedLines(TMultipleDiffFiles& files, int32_t maximum) {
  onEachFile(files, [maximum](TDiffFile& file) { limitUnchangedLines(file, maximum); });
}

}  // namespace diffscrub
