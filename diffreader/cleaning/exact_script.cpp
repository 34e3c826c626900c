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
void walk(const uint32_t* a, size_t n, const uint32_t* b, size_t m, RemovalKeepsShortest removalKeepsShortest,
          std::vector<TMatch>& matches) {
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
      const uint64_t* mask = s < symbols ? masks_.data() + static_cast<size_t>(s) * words_ : nullptr;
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
  walk(a, n, b, m,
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
    auto at = [&](int64_t x, int64_t y) { return a[n - 1 - static_cast<size_t>(x)] == b[m - 1 - static_cast<size_t>(y)]; };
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
        reach_[start(d) + static_cast<size_t>(i)] = static_cast<int32_t>(std::min<int64_t>(x, INT32_MAX));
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
  walk(a, n, b, m,
       [&](size_t i, size_t j) {
         if (a[i] == b[j]) return false;
         const bool removal = trace.within(left - 1, sizeA - static_cast<int64_t>(i) - 1, sizeB - static_cast<int64_t>(j));
         --left;
         return removal;
       },
       matches);
  trace.release();
  return true;
}

// One more than the largest of the `count` symbols of `sequence`: how many a table needs.
uint32_t symbolsOf(const uint32_t* sequence, size_t count) {
  uint32_t symbols = 0;
  for (size_t k = 0; k < count; ++k) symbols = std::max(symbols, sequence[k] + 1);
  return symbols;
}

// The first place in the rising `values` whose value is not below `value`, found by halving
// without a branch that depends on the values: each step of a search over a random run of
// pairs would otherwise be mispredicted every other time.
size_t firstNotBelow(const std::vector<uint32_t>& values, uint32_t value) {
  if (values.empty()) return 0;
  const uint32_t* base = values.data();
  for (size_t size = values.size(); size > 1;) {
    const size_t half = size / 2;
    base += static_cast<size_t>(base[half - 1] < value) * half;
    size -= half;
  }
  return static_cast<size_t>(base - values.data()) + (*base < value ? 1 : 0);
}

// The pairs that form a longest rising run of `pairs` (rising in x already, in y to be found),
// by patience sorting: the first longest one.
void longestRisingRun(const TWorkingArray<TMatch>& pairs, std::vector<TMatch>& run) {
  std::vector<uint32_t> tops;     // the pair ending the best run of each length so far
  std::vector<uint32_t> topYs;    // and its y, searched without a look into the pairs
  TWorkingArray<uint32_t> before(pairs.size());
  for (uint32_t k = 0; k < pairs.size(); ++k) {
    const size_t at = firstNotBelow(topYs, pairs[k].y);
    before[k] = at == 0 ? UINT32_MAX : tops[at - 1];
    if (at == tops.size()) {
      tops.push_back(k);
      topYs.push_back(pairs[k].y);
    } else {
      tops[at] = k;
      topYs[at] = pairs[k].y;
    }
  }
  run.clear();
  for (uint32_t k = tops.empty() ? UINT32_MAX : tops.back(); k != UINT32_MAX; k = before[k]) run.push_back(pairs[k]);
  std::reverse(run.begin(), run.end());
}

}  // namespace

void TAnchoredSearch::anchor(const uint32_t* a, size_t n, const uint32_t* b, size_t m) {
  a_ = a;
  n_ = n;
  b_ = b;
  m_ = m;
  symbols_ = std::max(symbolsOf(a, n), symbolsOf(b, m));
  // How often each symbol occurs on each side, and where it stands on the second; the pairs
  // are then found in the order of the first.
  inA_.assign(symbols_, 0);
  inB_.assign(symbols_, 0);
  whereB_.resize(symbols_);
  for (size_t x = 0; x < n; ++x) ++inA_[a[x]];
  for (size_t y = 0; y < m; ++y) ++inB_[b[y]], whereB_[b[y]] = static_cast<uint32_t>(y);
  pairs_.clear();
  pairs_.reserve(n);
  for (size_t x = 0; x < n; ++x) {
    if (inA_[a[x]] == 1 && inB_[a[x]] == 1) pairs_.push_back({static_cast<uint32_t>(x), whereB_[a[x]]});
  }
  longestRisingRun(pairs_, anchors_);
  // A common subsequence matches symbols that stand once on each side in a rising run of
  // their pairs, and any other symbol at most as often as the side that has fewer of it.
  size_t common = anchors_.size();
  for (uint32_t s = 0; s < symbols_; ++s) {
    if (inA_[s] != 1 || inB_[s] != 1) common += std::min(inA_[s], inB_[s]);
  }
  leastDifferences_ = n + m - 2 * common;
  for (TWorkingArray<uint32_t>* array : {&inA_, &inB_, &whereB_}) diffscrub::releaseLarge(*array);
  diffscrub::releaseLarge(pairs_);
}

void TAnchoredSearch::findMatches(size_t room, std::vector<TMatch>& matches, TExactSearchArrays& exact) {
  matches.clear();
  const size_t n = n_;
  const size_t m = m_;
  anchors_.push_back({static_cast<uint32_t>(n), static_cast<uint32_t>(m)});  // the end closes the last stretch
  // Each stretch's symbols are numbered afresh, so that its table holds masks for them alone;
  // before that, a symbol is marked as standing in the stretch on the first side, or on both.
  constexpr uint32_t inStretchA = UINT32_MAX - 1;
  constexpr uint32_t inStretchBoth = UINT32_MAX - 2;
  dense_.assign(symbols_, UINT32_MAX);
  const size_t roomPerLine = room / std::max<size_t>(1, n + m) + 1;
  size_t x0 = 0;
  size_t y0 = 0;
  for (const TMatch& anchor : anchors_) {
    // The stretch's lines whose symbol the other side of the stretch lacks stay unmatched
    // and out of its search: a symbol that stands once on each side never has its other
    // line there, as it would make a longer rising run of the anchors.
    stretchA_.clear();
    stretchB_.clear();
    placesA_.clear();
    placesB_.clear();
    for (size_t x = x0; x < anchor.x; ++x) dense_[a_[x]] = inStretchA;
    for (size_t y = y0; y < anchor.y; ++y) {
      if (dense_[b_[y]] != UINT32_MAX) dense_[b_[y]] = inStretchBoth;
    }
    uint32_t next = 0;
    auto number = [&](uint32_t s) {
      if (dense_[s] >= inStretchBoth) dense_[s] = next++;
      return dense_[s];
    };
    for (size_t x = x0; x < anchor.x; ++x) {
      if (dense_[a_[x]] == inStretchA) continue;
      placesA_.push_back(static_cast<uint32_t>(x));
      stretchA_.push_back(number(a_[x]));
    }
    for (size_t y = y0; y < anchor.y; ++y) {
      if (dense_[b_[y]] == UINT32_MAX || dense_[b_[y]] == inStretchA) continue;
      placesB_.push_back(static_cast<uint32_t>(y));
      stretchB_.push_back(number(b_[y]));
    }
    const size_t lines = (anchor.x - x0) + (anchor.y - y0);
    if (!stretchA_.empty() && !stretchB_.empty() &&
        findExactMatches(stretchA_.data(), stretchA_.size(), stretchB_.data(), stretchB_.size(),
                         roomPerLine * lines + 4096, inner_, exact)) {
      for (const TMatch& match : inner_) matches.push_back({placesA_[match.x], placesB_[match.y]});
    }
    for (size_t x = x0; x < anchor.x; ++x) dense_[a_[x]] = UINT32_MAX;
    for (size_t y = y0; y < anchor.y; ++y) dense_[b_[y]] = UINT32_MAX;
    if (anchor.x < n) matches.push_back(anchor);
    x0 = anchor.x + 1;
    y0 = anchor.y + 1;
  }
  for (TWorkingArray<uint32_t>* array : {&dense_, &stretchA_, &stretchB_, &placesA_, &placesB_}) diffscrub::releaseLarge(*array);
  diffscrub::releaseLarge(anchors_);
  diffscrub::releaseLarge(inner_);
}

void TAnchoredSearch::releaseLarge() {
  for (TWorkingArray<uint32_t>* array : {&inA_, &inB_, &whereB_, &dense_, &stretchA_, &stretchB_, &placesA_, &placesB_}) {
    diffscrub::releaseLarge(*array);
  }
  diffscrub::releaseLarge(pairs_);
  diffscrub::releaseLarge(anchors_);
  diffscrub::releaseLarge(inner_);
}

void TExactSearchArrays::releaseLarge() {
  diffscrub::releaseLarge(masks);
  diffscrub::releaseLarge(rows);
  diffscrub::releaseLarge(reach);
}

bool greedySearchMayFit(size_t leastDifferences, size_t room) {
  // The trace of d differences holds (d + 1) (d + 2) / 2 cells.
  if (leastDifferences >= (size_t{1} << 31)) return false;
  const uint64_t d = leastDifferences;
  return (d + 1) * (d + 2) / 2 <= room;
}

size_t bitTableCells(size_t n, size_t m, const uint32_t* b) { return BitTable::cellsFor(n, m, symbolsOf(b, m)); }

bool findExactMatches(const uint32_t* a, size_t n, const uint32_t* b, size_t m, size_t room,
                      std::vector<TMatch>& matches, TExactSearchArrays& arrays, TExactSearch search) {
  if (n > INT32_MAX || m > INT32_MAX) return false;
  if (n == 0 || m == 0) {
    matches.clear();
    return true;
  }
  const uint32_t symbols = symbolsOf(b, m);
  const bool tableFits = BitTable::cellsFor(n, m, symbols) <= room;
  if (search == TExactSearch::bitParallel || (search == TExactSearch::fitting && tableFits)) {
    bitParallelMatches(a, n, b, m, symbols, matches, arrays);
    return true;
  }
  return greedyMatches(a, n, b, m, room, matches, arrays);
}

}  // namespace diffscrub
