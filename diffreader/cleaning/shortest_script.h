#pragma once

// A shortest edit script between two sequences, by the greedy search of Myers ("An O(ND)
// Difference Algorithm and Its Variations", 1986), under a budget of work.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace diffscrub {

// One step of an edit script: an element of both sequences, one of the first only (removed)
// or one of the second only (added).
enum TScriptStep : uint8_t { ssBoth, ssRemoved, ssAdded };

// Finds a shortest script that turns `a` (of `n` elements) into `b` (of `m`), elements given
// by keys: a[x] and b[y] are the same when their keys are equal and `same(x, y)` says so too
// (keys that are hashes may collide); the steps go to `steps`, in order. False, with `steps`
// undefined, when the search would take more than `budget` steps of work (one for each
// diagonal looked at and each match followed), so that no input costs more than its budget.
//
// Where several shortest scripts exist, the one found is fixed: the search runs from the
// front, takes every match as soon as it can and, where a removal and an addition lead
// equally far, prefers the removal; so a line is matched with the earliest partner that a
// shortest script allows, and removals come before additions.
template <typename Same>
bool findShortestScript(const uint64_t* a, size_t n, const uint64_t* b, size_t m, Same same,
                        size_t budget, std::vector<TScriptStep>& steps);

namespace script_detail {

// The furthest x that each diagonal reached after each number of differences d, d + 1 values
// for each d, one for every second diagonal k from -d to d.
// Sequences are shorter than 2^31 elements, so a reach fits in 32 bits.
// The values are written before they are read, so growing the room copies what is there and
// clears nothing.
struct Trace {
  std::unique_ptr<int32_t[]> reach;
  size_t room = 0;
  static size_t start(int64_t d) { return static_cast<size_t>(d * (d + 1) / 2); }
  int32_t& at(int64_t d, int64_t k) { return reach[start(d) + static_cast<size_t>((k + d) / 2)]; }
  // Room for the values of d differences and all fewer.
  void makeRoomFor(int64_t d) {
    const size_t needed = start(d + 1);
    if (needed <= room) return;
    const size_t grown = std::max(needed, 2 * room);
    auto larger = std::make_unique_for_overwrite<int32_t[]>(grown);
    if (room != 0) std::copy(reach.get(), reach.get() + start(d), larger.get());
    reach = std::move(larger);
    room = grown;
  }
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

template <typename Same>
bool findShortestScript(const uint64_t* a, size_t n, const uint64_t* b, size_t m, Same same,
                        size_t budget, std::vector<TScriptStep>& steps) {
  using namespace script_detail;
  if (n > INT32_MAX || m > INT32_MAX) return false;
  const int64_t sizeA = static_cast<int64_t>(n);
  const int64_t sizeB = static_cast<int64_t>(m);
  Trace& trace = scratchTrace();
  size_t work = 0;
  // Follows the matches from (x, x - k) on diagonal k; true when the end is reached.
  auto slide = [&](int64_t& x, int64_t k) {
    const int64_t from = x;
    int64_t y = x - k;
    while (x < sizeA && y < sizeB && a[x] == b[y] &&
           same(static_cast<size_t>(x), static_cast<size_t>(y))) {
      ++x;
      ++y;
    }
    work += static_cast<size_t>(x - from) + 1;  // the matches followed, and the diagonal
    return x >= sizeA && y >= sizeB;
  };
  for (int64_t d = 0; d <= sizeA + sizeB; ++d) {
    trace.makeRoomFor(d);
    // The reach after d differences, at (k + d) / 2 for diagonal k, and after d - 1: diagonal
    // k + 1 is then at the same place and k - 1 one before it. The furthest of the two steps
    // is taken; where both reach as far, the path is traced back through the removal.
    int32_t* reach = trace.reach.get() + Trace::start(d);
    const int32_t* before = d == 0 ? nullptr : trace.reach.get() + Trace::start(d - 1);
    for (int64_t i = 0; i <= d; ++i) {
      int64_t x;
      if (d == 0) {
        x = 0;
      } else if (i == 0) {
        x = before[0];
      } else if (i == d) {
        x = before[d - 1] + 1;
      } else {
        x = std::max<int64_t>(before[i], before[i - 1] + 1);
      }
      const bool done = slide(x, 2 * i - d);
      reach[i] = static_cast<int32_t>(x);
      if (done) {
        backtrack(trace, d, sizeA, sizeB, steps);
        return true;
      }
    }
    if (work > budget) return false;
  }
  return false;  // not reached: d = n + m always ends the search
}

}  // namespace diffscrub
