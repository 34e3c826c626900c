/*
 * Turns removed lines that come back as added ones into context, then drops what holds no change
 * and shortens the context that is left. The functions share no state and edit their argument in
 * place. Pairing can leave a chunk without changes, and removing chunks can leave a file empty, so
 * callers go from lines to chunks to files.
 */
#include "diffreader/testing/filtering_reference.h"

#include <utility>
#include <vector>

#include "runtime/wrapping.h"

namespace diffscrub::reference {

namespace {

TLineType kind(const TChunk& chunk, size_t at) { return chunk.lines[at].lineType; }

bool followedByMarker(const TChunk& chunk, size_t at) {
  return at + 1 < chunk.lines.size() && kind(chunk, at + 1) == ltMissingNewLine;
}

}  // namespace

void stripIdenticalLines(TChunk& chunk, TWhiteSpaceIgnore ignore, TOldEnding ending) {
  auto count = [&] { return chunk.lines.size(); };
  auto text = [&](size_t at) -> const TLineText& { return chunk.lines[at].text; };
  auto lastOnSide = [&](size_t at, bool (*onSide)(TLineType)) {
    for (size_t k = at + 1; k < count(); ++k) {
      if (onSide(kind(chunk, k))) return false;
    }
    return true;
  };
  // Where the old side ends without its newline, its last line pairs only with the new side's.
  auto mayPair = [&](size_t removed, size_t partner) {
    return ending != oeUnended || !lastOnSide(removed, isOldSide) || lastOnSide(partner, isNewSide);
  };
  size_t i = 0;
  while (i < count()) {
    if (kind(chunk, i) != ltOld) {
      ++i;
      continue;
    }
    size_t j = i + 1;
    while (j < count() && kind(chunk, j) == ltOld) ++j;
    if (j == count()) return;
    // The exchanges since the run began or last paired with an added line, as
    // (removed line turned unchanged, unchanged line turned removed).
    std::vector<std::pair<size_t, size_t>> exchanges;
    // The removed lines still to pair are those from i up to j, and j stays below count() because
    // the steps that move it return at the end. A pair becomes one unchanged line with the removed
    // line's text.
    while (i < j && (kind(chunk, j) == ltNew || kind(chunk, j) == ltBoth) &&
           !followedByMarker(chunk, j) && mayPair(i, j) && linesEqual(text(i), text(j), ignore)) {
      setLineType(chunk, i, ltBoth);
      if (kind(chunk, j) == ltNew) {
        ++i;
        deleteLine(chunk, j);
        exchanges.clear();
        if (j == count()) return;
      } else {
        // The removal moves down past an equal unchanged line, where it may meet an added one:
        // "-a", " a", "+a" becomes " a", "-a", "+a" and then " a", " a".
        setLineType(chunk, j, ltOld);
        exchanges.emplace_back(i, j);
        ++i;
        while (j < count() && kind(chunk, j) == ltOld) ++j;
        if (j == count()) {
          // A chain of exchanges that runs off the end has only carried the removed line to
          // the chunk's last line, leaving the hunk without trailing context: undo it.
          for (auto k = exchanges.rbegin(); k != exchanges.rend(); ++k) {
            setLineType(chunk, k->second, ltBoth);
            setLineType(chunk, k->first, ltOld);
          }
          return;
        }
      }
    }
    if (i < j && i + 1 < j && kind(chunk, j) == ltNew && j + 1 < count() &&
        kind(chunk, j + 1) == ltNew && !linesEqual(text(i), text(j), ignore) &&
        !followedByMarker(chunk, j + 1) && mayPair(i + 1, j + 1) &&
        linesEqual(text(i + 1), text(j + 1), ignore)) {
      // The first lines differ but the second ones match, so the first added line moves up: "-a",
      // "-b", "+c", "+b" becomes "-a", "+c", "-b", "+b", and the next turn pairs the b lines.
      TDiffLine moved = chunk.lines[j];
      for (size_t k = j; k > i + 1; --k) chunk.lines[k] = chunk.lines[k - 1];
      chunk.lines[i + 1] = moved;
      i += 2;
      continue;
    }
    i = j;
  }
}

void stripFileEnding(TChunk& chunk) {
  // Goes backwards so that a deletion does not shift the lines still to be visited.
  for (size_t at = chunk.lines.size(); at-- > 0;) {
    if (kind(chunk, at) == ltMissingNewLine) deleteLine(chunk, at);
  }
}

void stripUnmodifiedChunks(TDiffFile& file) {
  for (size_t at = file.chunks.size(); at-- > 0;) {
    if (isUnmodifiedChunk(file.chunks[at])) deleteChunk(file, at);
  }
}

void stripUnmodifiedFiles(TMultipleDiffFiles& files) {
  for (size_t at = files.size(); at-- > 0;) {
    if (files[at].diff.chunks.empty() && !isChangeInItself(files[at])) deleteFileEntry(files, at);
  }
}

void limitUnchangedLines(TChunk& chunk, int32_t maximum) {
  if (maximum < 0) return;
  const int32_t m = maximum;
  const int32_t oldCountBefore = chunk.oldCount;
  const int32_t newCountBefore = chunk.newCount;
  auto count = [&] { return static_cast<int32_t>(chunk.lines.size()); };

  int32_t k = count() - 1;
  while (k >= 0 && kind(chunk, static_cast<size_t>(k)) == ltBoth) --k;
  // With m = 1, "-x" and three unchanged lines give k = 0 and keep = 2. Without any change k is
  // -1, and m lines stay.
  if (count() - 1 - k > m) {
    int32_t keep = k + 1 + m;
    while (count() > keep) {
      chunk.lines.pop_back();
      chunk.oldCount = wrappingSubtract(chunk.oldCount, 1);
      chunk.newCount = wrappingSubtract(chunk.newCount, 1);
    }
  }

  int32_t l = 0;
  while (l < count() && kind(chunk, static_cast<size_t>(l)) == ltBoth) ++l;
  if (l > m) {
    for (int32_t d = l - m; d > 0; --d) {
      chunk.lines.erase(chunk.lines.begin());
      // Only cuts at the front move the starts: five leading lines with m = 3 turn a start of 10
      // into 12.
      chunk.oldStart = wrappingAdd(chunk.oldStart, 1);
      chunk.newStart = wrappingAdd(chunk.newStart, 1);
      chunk.oldCount = wrappingSubtract(chunk.oldCount, 1);
      chunk.newCount = wrappingSubtract(chunk.newCount, 1);
    }
  }

  if (oldCountBefore > 0 && chunk.oldCount == 0 && chunk.oldStart > 0)
    chunk.oldStart = wrappingSubtract(chunk.oldStart, 1);
  if (newCountBefore > 0 && chunk.newCount == 0 && chunk.newStart > 0)
    chunk.newStart = wrappingSubtract(chunk.newStart, 1);
}

}  // namespace diffscrub::reference
