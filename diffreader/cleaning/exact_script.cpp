#include "diffreader/cleaning/exact_script.h"

#include <algorithm>
#include <memory>

namespace diffscrub {

namespace {

// The walk of the tie rule, given `removalKeepsShortest(i, j)`: whether removing a[i] at
// (i, j), where a[i] and b[j] differ, still leads to a shortest script.
// The step is asked of `removalKeepsShortest` for a match too (where it must say false), so
// that it can follow what is left behind the point.
template <typename RemovalKeepsShortest>
void walk(const uint32_t* a, size_t n, const uint32_t* b, size_t m,
          RemovalKeepsShortest removalKeepsShortest, std::vector<TMatch>& matches) {
  matches.clear();
  size_t i = 0;
  size_t j = 0;
  while (i < n && j < m) {
    const bool removal = removalKeepsShortest(i, j);
    if (a[i] == b[j]) {
      matches.push_back({static_cast<uint32_t>(i), static_cast<uint32_t>(j)});
      ++i;
      ++j;
    } else if (removal) {
      ++i;
    } else {
      ++j;
    }
  }
}

// The bit-parallel table. Row r holds, for the first r symbols of `a` turned round, a bit for
// each symbol of `b` turned round: bit c is clear where the longest common subsequence of the
// two grows at c. So the common subsequence of a[i..] and b[j..] is the number of clear bits
// among the first m - j of row n - i.
class BitTable {
 public:
  explicit BitTable(TExactSearchArrays& arrays) : masks_(arrays.masks), rows_(arrays.rows) {}

  static size_t cellsFor(size_t n, size_t m, size_t symbols) {
    const size_t words = (m + 63) / 64;
    return 2 * words * (n + 1 + symbols);
  }

  // `symbols` is one more than the largest symbol of `b`: symbols are numbered densely by the
  // caller, and only those of `b` need a mask.
  void fill(const uint32_t* a, size_t n, const uint32_t* b, size_t m, uint32_t symbols) {
    words_ = (m + 63) / 64;
    masks_.assign(static_cast<size_t>(symbols) * words_, 0);
    for (size_t c = 0; c < m; ++c) {
      const uint32_t s = b[m - 1 - c];
      masks_[s * words_ + c / 64] |= uint64_t{1} << (c % 64);
    }
    rows_.resize((n + 1) * words_);
    std::fill(rows_.begin(), rows_.begin() + static_cast<ptrdiff_t>(words_), ~uint64_t{0});
    for (size_t r = 1; r <= n; ++r) {
      const uint32_t s = a[n - r];
      const uint64_t* before = rows_.data() + (r - 1) * words_;
      uint64_t* row = rows_.data() + r * words_;
      const uint64_t* mask =
          s < symbols ? masks_.data() + static_cast<size_t>(s) * words_ : nullptr;
      if (mask == nullptr) {
        std::copy(before, before + words_, row);
        continue;
      }
      // V' = (V + (V & M)) | (V & ~M), the addition carried from word to word.
      uint64_t carry = 0;
      for (size_t w = 0; w < words_; ++w) {
        const uint64_t v = before[w];
        const uint64_t u = v & mask[w];
        const uint64_t sum = v + u + carry;
        carry = (sum < v || (carry != 0 && sum == v)) ? 1 : 0;
        row[w] = sum | (v & ~mask[w]);
      }
    }
  }

  // The longest common subsequence of a[i..] and b[j..].
  size_t common(size_t n, size_t m, size_t i, size_t j) const {
    const size_t c = m - j;
    const uint64_t* row = rows_.data() + (n - i) * words_;
    size_t set = 0;
    for (size_t w = 0; w < c / 64; ++w) set += bitsSet(row[w]);
    if (c % 64 != 0) set += bitsSet(row[c / 64] & ((uint64_t{1} << (c % 64)) - 1));
    return c - set;
  }

  void release() {
    releaseLarge(masks_);
    releaseLarge(rows_);
  }

 private:
  // Counted in the word itself: without an instruction for it, std::popcount calls out for
  // every word.
  static size_t bitsSet(uint64_t word) {
    word -= (word >> 1) & 0x5555555555555555ULL;
    word = (word & 0x3333333333333333ULL) + ((word >> 2) & 0x3333333333333333ULL);
    word = (word + (word >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
    return static_cast<size_t>((word * 0x0101010101010101ULL) >> 56);
  }

  size_t words_ = 0;
  TWorkingArray<uint64_t>& masks_;
  TWorkingArray<uint64_t>& rows_;
};

void bitParallelMatches(const uint32_t* a, size_t n, const uint32_t* b, size_t m, uint32_t symbols,
                        std::vector<TMatch>& matches, TExactSearchArrays& arrays) {
  BitTable table(arrays);
  table.fill(a, n, b, m, symbols);
  // The common subsequence left behind the walk's point: a match takes one from it, and a
  // removal or addition that keeps the walk on a shortest script none.
  size_t left = table.common(n, m, 0, 0);
  walk(
      a, n, b, m,
      [&](size_t i, size_t j) {
        if (a[i] == b[j]) {
          --left;
          return false;
        }
        return table.common(n, m, i + 1, j) == left;
      },
      matches);
  table.release();
}

// The greedy search from the back: after d differences, how far (in the sequences turned
// round) each diagonal k = x - y reached, for every second k from -d to d. A point lies
// within d differences of the end where its diagonal reached at least as far, since what is
// reachable on a diagonal reaches down to its start; and the differences of a point have the
// parity of its diagonal.
class GreedyTrace {
 public:
  explicit GreedyTrace(TExactSearchArrays& arrays) : reach_(arrays.reach) {}

  // Runs the search; false where the trace would grow past `room` cells.
  bool fill(const uint32_t* a, size_t n, const uint32_t* b, size_t m, size_t room) {
    const int64_t sizeA = static_cast<int64_t>(n);
    const int64_t sizeB = static_cast<int64_t>(m);
    auto at = [&](int64_t x, int64_t y) {
      return a[n - 1 - static_cast<size_t>(x)] == b[m - 1 - static_cast<size_t>(y)];
    };
    reach_.clear();
    for (int64_t d = 0;; ++d) {
      if (start(d + 1) > room) return false;
      reach_.resize(start(d + 1));
      for (int64_t i = 0; i <= d; ++i) {
        int64_t x;
        if (d == 0) {
          x = 0;
        } else if (i == 0) {
          x = reach_[start(d - 1)];  // from diagonal k + 1: an addition
        } else if (i == d) {
          x = reach_[start(d - 1) + static_cast<size_t>(d - 1)] + 1;  // a removal
        } else {
          x = std::max<int64_t>(reach_[start(d - 1) + static_cast<size_t>(i)],
                                reach_[start(d - 1) + static_cast<size_t>(i - 1)] + 1);
        }
        const int64_t k = 2 * i - d;
        int64_t y = x - k;
        // A step off the table (x past n or y past m) leads nowhere; it is kept as it is.
        while (x < sizeA && y < sizeB && y >= 0 && at(x, y)) ++x, ++y;
        reach_[start(d) + static_cast<size_t>(i)] =
            static_cast<int32_t>(std::min<int64_t>(x, INT32_MAX));
        if (x >= sizeA && y >= sizeB) {
          differences_ = d;
          return true;
        }
      }
    }
  }

  int64_t differences() const { return differences_; }

  void release() { releaseLarge(reach_); }

  // Whether the point (x, y), in the sequences turned round, is within d differences.
  bool within(int64_t d, int64_t x, int64_t y) const {
    const int64_t k = x - y;
    if (d < 0 || k < -d || k > d || ((k + d) & 1) != 0 || d > differences_) return false;
    return reach_[start(d) + static_cast<size_t>((k + d) / 2)] >= x;
  }

 private:
  static size_t start(int64_t d) { return static_cast<size_t>(d * (d + 1) / 2); }

  TWorkingArray<int32_t>& reach_;
  int64_t differences_ = 0;
};

bool greedyMatches(const uint32_t* a, size_t n, const uint32_t* b, size_t m, size_t room,
                   std::vector<TMatch>& matches, TExactSearchArrays& arrays) {
  GreedyTrace trace(arrays);
  if (!trace.fill(a, n, b, m, room)) {
    trace.release();
    return false;
  }
  // The differences left behind each point of the walk; a removal leads to a shortest script
  // where the point after it is one difference nearer the end.
  int64_t left = trace.differences();
  const int64_t sizeA = static_cast<int64_t>(n);
  const int64_t sizeB = static_cast<int64_t>(m);
  walk(
      a, n, b, m,
      [&](size_t i, size_t j) {
        if (a[i] == b[j]) return false;
        const bool removal = trace.within(left - 1, sizeA - static_cast<int64_t>(i) - 1,
                                          sizeB - static_cast<int64_t>(j));
        --left;
        return removal;
      },
      matches);
  trace.release();
  return true;
}

}  // namespace

void TExactSearchArrays::releaseLarge() {
  diffscrub::releaseLarge(masks);
  diffscrub::releaseLarge(rows);
  diffscrub::releaseLarge(reach);
}

uint32_t symbolCount(const uint32_t* sequence, size_t count) {
  uint32_t symbols = 0;
  for (size_t k = 0; k < count; ++k) symbols = std::max(symbols, sequence[k] + 1);
  return symbols;
}

bool greedySearchMayFit(size_t leastDifferences, size_t room) {
  // The trace of d differences holds (d + 1) (d + 2) / 2 cells.
  if (leastDifferences >= (size_t{1} << 31)) return false;
  const uint64_t d = leastDifferences;
  return (d + 1) * (d + 2) / 2 <= room;
}

size_t bitTableCells(size_t n, size_t m, const uint32_t* b) {
  return BitTable::cellsFor(n, m, symbolCount(b, m));
}

bool findExactMatches(const uint32_t* a, size_t n, const uint32_t* b, size_t m, size_t room,
                      std::vector<TMatch>& matches, TExactSearchArrays& arrays,
                      TExactSearch search) {
  if (n > INT32_MAX || m > INT32_MAX) return false;
  if (n == 0 || m == 0) {
    matches.clear();
    return true;
  }
  const uint32_t symbols = symbolCount(b, m);
  const bool tableFits = BitTable::cellsFor(n, m, symbols) <= room;
  if (search == TExactSearch::esBitParallel || (search == TExactSearch::esFitting && tableFits)) {
    bitParallelMatches(a, n, b, m, symbols, matches, arrays);
    return true;
  }
  return greedyMatches(a, n, b, m, room, matches, arrays);
}

}  // namespace diffscrub
