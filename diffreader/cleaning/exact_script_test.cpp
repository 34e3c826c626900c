// The exact searches against a brute-force table: both give the tie rule's script.

#include "diffreader/cleaning/exact_script.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "diffreader/cleaning/anchored_script.h"

namespace diffscrub {
namespace {

// The tie rule's walk over a full table of the longest common subsequences of the suffixes.
std::vector<TMatch> bruteForce(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  const size_t n = a.size();
  const size_t m = b.size();
  std::vector<std::vector<size_t>> common(n + 1, std::vector<size_t>(m + 1, 0));
  for (size_t i = n; i-- > 0;) {
    for (size_t j = m; j-- > 0;) {
      common[i][j] =
          a[i] == b[j] ? common[i + 1][j + 1] + 1 : std::max(common[i + 1][j], common[i][j + 1]);
    }
  }
  std::vector<TMatch> matches;
  size_t i = 0;
  size_t j = 0;
  while (i < n && j < m) {
    if (a[i] == b[j]) {
      matches.push_back({static_cast<uint32_t>(i++), static_cast<uint32_t>(j++)});
    } else if (common[i + 1][j] == common[i][j]) {
      ++i;
    } else {
      ++j;
    }
  }
  return matches;
}

TEST(ExactScriptTest, BothSearchesGiveTheTieRulesScript) {
  std::mt19937 random(20261225);
  TExactSearchArrays arrays;  // kept from round to round, as the re-alignment keeps them
  for (int round = 0; round < 4000; ++round) {
    const uint32_t symbols = 1 + random() % 6;
    // Now and then longer than a machine word, so that carries cross words.
    const size_t longest = round % 10 == 0 ? 200 : 24;
    std::vector<uint32_t> a(random() % longest);
    std::vector<uint32_t> b(random() % longest);
    for (uint32_t& s : a) s = random() % symbols;
    for (uint32_t& s : b) s = random() % symbols;
    if (round % 3 == 0 && !a.empty()) {
      b = a;  // mostly alike: a few edits
      for (int edits = random() % 4; edits > 0 && !b.empty(); --edits)
        b[random() % b.size()] = random() % symbols;
    }
    const std::vector<TMatch> expected = bruteForce(a, b);
    for (TExactSearch search :
         {TExactSearch::esBitParallel, TExactSearch::esGreedy, TExactSearch::esFitting}) {
      std::vector<TMatch> matches;
      ASSERT_TRUE(findExactMatches(a.data(), a.size(), b.data(), b.size(), SIZE_MAX, matches,
                                   arrays, search));
      ASSERT_EQ(matches, expected) << "round " << round << ", search " << static_cast<int>(search);
    }
  }
}

TEST(ExactScriptTest, NeitherSearchFitsLittleRoom) {
  std::vector<uint32_t> a(3000);
  std::vector<uint32_t> b(3000);
  for (size_t k = 0; k < a.size(); ++k)
    a[k] = static_cast<uint32_t>(k % 7), b[k] = static_cast<uint32_t>((k * 5) % 7);
  std::vector<TMatch> matches;
  TExactSearchArrays arrays;
  EXPECT_FALSE(findExactMatches(a.data(), a.size(), b.data(), b.size(), 1000, matches, arrays));
  EXPECT_TRUE(findExactMatches(a.data(), a.size(), b.data(), b.size(), SIZE_MAX, matches, arrays));
}

TEST(ExactScriptTest, AnchoredMatchesRiseOnBothSidesAndFindWhatStretchesHold) {
  // Lines that stand once on each side anchor the script; between them the stretches are
  // searched exactly, so two alike halves with a few lines changed come out matched but for
  // those.
  std::vector<uint32_t> a;
  for (uint32_t k = 0; k < 3000; ++k) a.push_back(k % 2 == 0 ? k : 5000 + k % 7);
  std::vector<uint32_t> b = a;
  for (size_t k = 100; k < b.size(); k += 250) b[k] = 9000 + static_cast<uint32_t>(k);
  std::vector<TMatch> matches;
  TExactSearchArrays arrays;
  TAnchoredScript search;
  search.anchor(a.data(), a.size(), b.data(), b.size());
  search.findMatches(1 << 20, matches, arrays);
  for (size_t k = 0; k < matches.size(); ++k) {
    ASSERT_EQ(a[matches[k].x], b[matches[k].y]);
    if (k > 0) {
      ASSERT_TRUE(matches[k].x > matches[k - 1].x && matches[k].y > matches[k - 1].y);
    }
  }
  EXPECT_EQ(matches, bruteForce(a, b));
}

}  // namespace
}  // namespace diffscrub
