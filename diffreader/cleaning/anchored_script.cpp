// The anchored script: the pairs of symbols that stand once on each side, the longest run of
// them that rises on both, and an exact search of each stretch between two of them.

#include "diffreader/cleaning/anchored_script.h"

#include <algorithm>

namespace diffscrub {

namespace {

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
  std::vector<uint32_t> tops;   // the pair ending the best run of each length so far
  std::vector<uint32_t> topYs;  // and its y, searched without a look into the pairs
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
  for (uint32_t k = tops.empty() ? UINT32_MAX : tops.back(); k != UINT32_MAX; k = before[k])
    run.push_back(pairs[k]);
  std::reverse(run.begin(), run.end());
}

}  // namespace

void TAnchoredScript::anchor(const uint32_t* a, size_t n, const uint32_t* b, size_t m) {
  a_ = a;
  n_ = n;
  b_ = b;
  m_ = m;
  symbols_ = std::max(symbolCount(a, n), symbolCount(b, m));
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
    if (inA_[a[x]] == 1 && inB_[a[x]] == 1)
      pairs_.push_back({static_cast<uint32_t>(x), whereB_[a[x]]});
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

void TAnchoredScript::findMatches(size_t room, std::vector<TMatch>& matches,
                                  TExactSearchArrays& exact) {
  matches.clear();
  const size_t n = n_;
  const size_t m = m_;
  anchors_.push_back(
      {static_cast<uint32_t>(n), static_cast<uint32_t>(m)});  // the end closes the last stretch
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
  for (TWorkingArray<uint32_t>* array : {&dense_, &stretchA_, &stretchB_, &placesA_, &placesB_})
    diffscrub::releaseLarge(*array);
  diffscrub::releaseLarge(anchors_);
  diffscrub::releaseLarge(inner_);
}

void TAnchoredScript::releaseLarge() {
  for (TWorkingArray<uint32_t>* array :
       {&inA_, &inB_, &whereB_, &dense_, &stretchA_, &stretchB_, &placesA_, &placesB_}) {
    diffscrub::releaseLarge(*array);
  }
  diffscrub::releaseLarge(pairs_);
  diffscrub::releaseLarge(anchors_);
  diffscrub::releaseLarge(inner_);
}

}  // namespace diffscrub
