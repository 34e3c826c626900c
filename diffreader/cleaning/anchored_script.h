#pragma once

// The anchored script, for where no exact search fits a chunk.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "diffreader/cleaning/exact_script.h"
#include "diffreader/cleaning/working_arrays.h"

namespace diffscrub {

// Where no exact search fits: the matches of a script that may not be the shortest, found
// within a room as well. The symbols that occur once in each sequence are paired, and the
// longest run of those pairs that rises in both (the first of equally long ones) anchors the
// script; each stretch between two anchors is searched exactly where a search fits it, and
// left unmatched where none does. Its arrays are kept from use to use. Not exact: what it finds is
// taken only where it has fewer changes than the plain pass leaves.
class TAnchoredScript {
 public:
  // Finds the anchors of `a` (`n` symbols) and `b` (`m`), which stay where they are until
  // findMatches.
  void anchor(const uint32_t* a, size_t n, const uint32_t* b, size_t m);

  // No script between the sequences has fewer differences: the anchors bound what the
  // symbols that stand once on each side can match, and each other symbol matches at most as
  // often as the side with fewer of it has it.
  size_t leastDifferences() const { return leastDifferences_; }

  // The matches of the anchored script, within `room` 32-bit cells for each stretch's search
  // in proportion to its lines.
  void findMatches(size_t room, std::vector<TMatch>& matches, TExactSearchArrays& exact);

  // Gives back the arrays that a large search grew.
  void releaseLarge();

 private:
  const uint32_t* a_ = nullptr;
  size_t n_ = 0;
  const uint32_t* b_ = nullptr;
  size_t m_ = 0;
  uint32_t symbols_ = 0;
  size_t leastDifferences_ = 0;
  TWorkingArray<uint32_t> inA_;  // how often each symbol occurs on each side
  TWorkingArray<uint32_t> inB_;
  TWorkingArray<uint32_t> whereB_;
  TWorkingArray<TMatch> pairs_;
  std::vector<TMatch> anchors_;
  TWorkingArray<uint32_t> dense_;  // each symbol's number in the stretch being searched
  TWorkingArray<uint32_t> stretchA_;
  TWorkingArray<uint32_t> stretchB_;
  TWorkingArray<uint32_t> placesA_;  // where the stretch's symbols stand in the sequences
  TWorkingArray<uint32_t> placesB_;
  std::vector<TMatch> inner_;
};

}  // namespace diffscrub
