// The edit script between a chunk's two sides.
//
// The script, and the tie rule among shortest ones: the common front of the sides (short of
// the last line, where the chunk ends with an unchanged one) and then their common back are
// matched; in what is left, lines whose compared text (with whether a marker follows) no
// line of the other side has are changes; among the shortest scripts of the rest, the one of
// exact_script.h: from the front, equal lines are matched, and otherwise a removal comes
// before an addition where both lead to a shortest script. Those steps never change the
// number of changes, and they keep the unchanged lines that a chunk begins and ends with. The
// search is exact: a bit-parallel table or the greedy search, within room for a few cells a
// line; for a chunk that neither fits, the anchored script (anchored_script.h).

#include "diffreader/cleaning/edit_script.h"

#include <algorithm>

namespace diffscrub {

namespace {

// What the search may keep, in 32-bit cells, for each line of a chunk's two sides and for any
// chunk: its table or trace, so that the pathological chunks stay within the memory that the
// input's lines cost, and take time in proportion to their size.
constexpr size_t roomPerLine = 2;
constexpr size_t leastRoom = size_t{1} << 17;
// The bit-parallel table also costs a word step a cell: at most this many steps a line.
constexpr size_t tableStepsPerLine = 48;

constexpr uint32_t noSymbol = UINT32_MAX;

// Replaces the classes of one side from `from` to `to` by their symbols, at the front of
// `classes`, leaving out the lines whose class has none; their number. `left` gets the place
// of each line kept, or stays empty where none was left out (or none is kept).
size_t keepSymbols(const TWorkingArray<uint32_t>& symbolOfClass, TWorkingArray<uint32_t>& classes,
                   size_t from, size_t to, TWorkingArray<uint32_t>& left) {
  left.clear();
  size_t kept = 0;
  bool leftOut = false;
  for (size_t x = from; x < to; ++x) {
    const uint32_t symbol = symbolOfClass[classes[x]];
    if (symbol == noSymbol) {
      if (!leftOut) {
        leftOut = true;
        left.reserve(to - from);
        for (size_t k = 0; k < kept; ++k) left.push_back(static_cast<uint32_t>(from + k));
      }
      continue;
    }
    if (leftOut) left.push_back(static_cast<uint32_t>(x));
    classes[kept++] = symbol;
  }
  return kept;
}

}  // namespace

template <typename Lines>
std::optional<size_t> findEditScript(const Lines& noted, TChunkSides& sides, size_t classCount,
                                     size_t unendedOld, TWhiteSpaceIgnore ignore,
                                     size_t plainChanges, TScriptArrays& arrays) {
  TWorkingArray<uint32_t>& oldClasses = sides.oldClasses;
  TWorkingArray<uint32_t>& newClasses = sides.newClasses;
  const size_t n = oldClasses.size();
  const size_t m = newClasses.size();
  // Where the chunk ends with an unchanged line the front stops short of it, so that the
  // back keeps it unchanged: a hunk that ends in a change reads as one at the end of its
  // file. (Where it begins with one, the front keeps it.)
  size_t last = noted.size();
  while (last > 0 && typeOf(noted[last - 1]) == ltMissingNewLine) --last;
  const bool endsUnchanged = last > 0 && typeOf(noted[last - 1]) == ltBoth;
  // The old side's last line, removed and without its newline, matches the new side's last
  // line by its text, its class being its own; the front stops short of the two as well.
  const bool lastLinesMatch = unendedOld != noNotedLine && typeOf(noted[unendedOld]) == ltOld &&
                              linesEqual(textOf(noted[sides.oldLines[n - 1]]),
                                         textOf(noted[sides.newLines[m - 1]]), ignore);
  const size_t frontLimit = std::min(n, m) - (endsUnchanged || lastLinesMatch ? 1 : 0);
  size_t front = 0;
  while (front < frontLimit && oldClasses[front] == newClasses[front]) ++front;
  size_t back = lastLinesMatch ? 1 : 0;
  while (back < n - front && back < m - front &&
         oldClasses[n - 1 - back] == newClasses[m - 1 - back]) {
    ++back;
  }
  // What is left between the common ends, less the lines whose class the other side lacks.
  // A byte a class tells on which sides it stands there, so that a large chunk's classes
  // stay in the cache; the classes on both are numbered in their order.
  arrays.sidesOfClass.assign(classCount, 0);
  for (size_t x = front; x < n - back; ++x) arrays.sidesOfClass[oldClasses[x]] |= 1;
  for (size_t y = front; y < m - back; ++y) arrays.sidesOfClass[newClasses[y]] |= 2;
  arrays.symbolOfClass.resize(classCount);
  uint32_t symbols = 0;
  for (size_t cls = 0; cls < classCount; ++cls) {
    arrays.symbolOfClass[cls] = arrays.sidesOfClass[cls] == 3 ? symbols++ : noSymbol;
  }
  releaseLarge(arrays.sidesOfClass);
  // The symbols take the place of the classes, which are not needed after; where a line
  // is left out, the places of the lines kept are noted from there on.
  const size_t na = keepSymbols(arrays.symbolOfClass, oldClasses, front, n - back, arrays.oldLeft);
  const size_t nb = keepSymbols(arrays.symbolOfClass, newClasses, front, m - back, arrays.newLeft);
  releaseLarge(arrays.symbolOfClass);
  const size_t lines = n + m;
  const size_t room = roomPerLine * lines + leastRoom;
  const uint32_t* a = oldClasses.data();
  const uint32_t* b = newClasses.data();
  // The table's word steps are bounded too: a table past them is left to the greedy search.
  const size_t tableSteps = na * ((nb + 63) / 64);
  if (tableSteps <= tableStepsPerLine * lines + leastRoom && bitTableCells(na, nb, b) <= room) {
    findExactMatches(a, na, b, nb, room, arrays.inner, arrays.exact, TExactSearch::esBitParallel);
  } else {
    // The anchors tell how few differences any script can have: a chunk that cannot get
    // below the plain pass's result is left to it, and the greedy search runs only where
    // its trace may fit. Past the room of both, the script anchored on the lines that stand
    // once on each side; it is taken only where it has fewer changes than the plain pass
    // leaves.
    arrays.anchored.anchor(a, na, b, nb);
    const size_t common = front + back + (na + nb - arrays.anchored.leastDifferences()) / 2;
    if (lines - 2 * common >= plainChanges) return std::nullopt;
    if (!greedySearchMayFit(arrays.anchored.leastDifferences(), room) ||
        !findExactMatches(a, na, b, nb, room, arrays.inner, arrays.exact, TExactSearch::esGreedy)) {
      arrays.anchored.findMatches(room, arrays.inner, arrays.exact);
    }
  }
  arrays.matches.clear();
  for (size_t k = 0; k < front; ++k)
    arrays.matches.push_back({static_cast<uint32_t>(k), static_cast<uint32_t>(k)});
  auto placeOf = [front](const TWorkingArray<uint32_t>& left, uint32_t k) {
    return left.empty() ? static_cast<uint32_t>(front + k) : left[k];
  };
  for (const TMatch& match : arrays.inner)
    arrays.matches.push_back({placeOf(arrays.oldLeft, match.x), placeOf(arrays.newLeft, match.y)});
  for (size_t k = back; k > 0; --k) {
    arrays.matches.push_back({static_cast<uint32_t>(n - k), static_cast<uint32_t>(m - k)});
  }
  return lines - 2 * arrays.matches.size();
}

template std::optional<size_t> findEditScript(const TWorkingArray<TNotedLine>&, TChunkSides&,
                                              size_t, size_t, TWhiteSpaceIgnore, size_t,
                                              TScriptArrays&);
template std::optional<size_t> findEditScript(const TDiffLines&, TChunkSides&, size_t, size_t,
                                              TWhiteSpaceIgnore, size_t, TScriptArrays&);

void TScriptArrays::releaseLarge() {
  diffscrub::releaseLarge(sidesOfClass);
  diffscrub::releaseLarge(symbolOfClass);
  diffscrub::releaseLarge(oldLeft);
  diffscrub::releaseLarge(newLeft);
  diffscrub::releaseLarge(inner);
  diffscrub::releaseLarge(matches);
  exact.releaseLarge();
  anchored.releaseLarge();
}

}  // namespace diffscrub
