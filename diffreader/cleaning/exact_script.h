#pragma once

// The matches of a shortest edit script between two sequences of symbols, under one tie rule,
// found by whichever exact search fits their size.
//
// The tie rule: walking both sequences from the front, two equal symbols are matched (that
// always leads to a shortest script); otherwise the symbol of the first is removed where that
// still leads to one, and the symbol of the second added where it does not. Every search here
// gives the script of that walk, so the result does not depend on which search found it.
//
// Both searches know, for every point of the walk, the length of a shortest script of what is
// left behind it. The bit-parallel one keeps the rows of the longest-common-subsequence table
// of the sequences turned round (Allison and Dix 1986, Hyyrö 2004: a machine word holds 64
// cells), which costs n * m / 64 word steps; the greedy one of Myers (1986), run from the
// back, keeps how far each diagonal reached for each number of differences, which costs about
// the square of the differences.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "diffreader/cleaning/working_arrays.h"

namespace diffscrub {

// A pair of matched positions, in the first sequence and in the second.
struct TMatch {
  uint32_t x;
  uint32_t y;
  bool operator==(const TMatch&) const = default;
};

// The working arrays of the exact searches, kept from search to search: the bit-parallel
// table's masks and rows, and how far the greedy search reached on each diagonal.
struct TExactSearchArrays {
  TWorkingArray<uint64_t> masks;
  TWorkingArray<uint64_t> rows;
  TWorkingArray<int32_t> reach;

  void releaseLarge();
};

// Which search to use: the one that fits, or only one of them (the greedy one where the
// table would take too many steps, or either one for tests).
enum class TExactSearch { esFitting, esBitParallel, esGreedy };

// The matches of the tie rule's script between `a` (`n` symbols) and `b` (`m`), in `matches`.
// `room` bounds what a search may keep, in 32-bit cells (a 64-bit word counts as two): the
// bit-parallel search is taken where its table fits, else the greedy one while its trace fits.
// False where neither fits (with `matches` undefined).
bool findExactMatches(const uint32_t* a, size_t n, const uint32_t* b, size_t m, size_t room,
                      std::vector<TMatch>& matches, TExactSearchArrays& arrays,
                      TExactSearch search = TExactSearch::esFitting);

// The cells of the bit-parallel table for `n` and `m` symbols, `b` being the second sequence:
// it is taken where they fit a search's room.
size_t bitTableCells(size_t n, size_t m, const uint32_t* b);

// One more than the largest of the `count` symbols of `sequence`: how many a table needs.
uint32_t symbolCount(const uint32_t* sequence, size_t count);

// Whether the greedy search may fit `room` where a script has at least `leastDifferences`
// differences; where it cannot, it would only run until its trace outgrew the room.
bool greedySearchMayFit(size_t leastDifferences, size_t room);

}  // namespace diffscrub
