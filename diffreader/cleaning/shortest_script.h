#pragma once

// A shortest edit script between two sequences, by the greedy search of Myers ("An O(ND)
// Difference Algorithm and Its Variations", 1986), under a budget of work.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace diffscrub {

// One step of an edit script: an element of both sequences, one of the first only (removed)
// or one of the second only (added).
enum TScriptStep : uint8_t { ssBoth, ssRemoved, ssAdded };

// Finds a shortest script that turns `a` (of `n` elements) into `b` (of `m`), where
// `equal(x, y)` says whether a[x] and b[y] are the same; the steps go to `steps`, in order.
// False, with `steps` undefined, when the search would take more than `budget` steps of work
// (one for each diagonal looked at and each comparison), so that no input costs more than
// its budget.
//
// Where several shortest scripts exist, the one found is fixed: the search runs from the
// front, takes every match as soon as it can and, where a removal and an addition lead
// equally far, prefers the removal; so a line is matched with the earliest partner that a
// shortest script allows, and removals come before additions.
template <typename Equal>
bool findShortestScript(size_t n, size_t m, Equal equal, size_t budget,
                        std::vector<TScriptStep>& steps);

namespace script_detail {

// The furthest x that each diagonal reached after each number of differences d, d + 1 values
// for each d, one for every second diagonal k from -d to d.
// Sequences are shorter than 2^31 elements, so a reach fits in 32 bits.
struct Trace {
  std::vector<int32_t> reach;
  static size_t start(int64_t d) { return static_cast<size_t>(d * (d + 1) / 2); }
  int32_t& at(int64_t d, int64_t k) { return reach[start(d) + static_cast<size_t>((k + d) / 2)]; }
};

// Whether the path to diagonal k after d differences comes from diagonal k + 1 (an addition)
// rather than from k - 1 (a removal).
inline bool comesFromAbove(Trace& trace, int64_t d, int64_t k) {
  return k == -d || (k != d && trace.at(d - 1, k - 1) < trace.at(d - 1, k + 1));
}

void backtrack(Trace& trace, int64_t differences, int64_t n, int64_t m,
               std::vector<TScriptStep>& steps);

Trace& scratchTrace();

}  // namespace script_detail

template <typename Equal>
bool findShortestScript(size_t n, size_t m, Equal equal, size_t budget,
                        std::vector<TScriptStep>& steps) {
  using namespace script_detail;
  if (n > INT32_MAX || m > INT32_MAX) return false;
  const int64_t sizeA = static_cast<int64_t>(n);
  const int64_t sizeB = static_cast<int64_t>(m);
  Trace& trace = scratchTrace();
  trace.reach.clear();
  size_t work = 0;
  for (int64_t d = 0; d <= sizeA + sizeB; ++d) {
    trace.reach.resize(Trace::start(d + 1));
    for (int64_t k = -d; k <= d; k += 2) {
      int64_t x = d == 0                        ? 0
                  : comesFromAbove(trace, d, k) ? trace.at(d - 1, k + 1)
                                                : trace.at(d - 1, k - 1) + 1;
      int64_t y = x - k;
      ++work;
      while (x < sizeA && y < sizeB && equal(static_cast<size_t>(x), static_cast<size_t>(y))) {
        ++x;
        ++y;
        ++work;
      }
      trace.at(d, k) = static_cast<int32_t>(x);
      if (x >= sizeA && y >= sizeB) {
        backtrack(trace, d, sizeA, sizeB, steps);
        return true;
      }
    }
    if (work > budget) return false;
  }
  return false;  // not reached: d = n + m always ends the search
}

}  // namespace diffscrub
