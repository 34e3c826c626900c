#pragma once

// The script that the re-alignment takes between a chunk's two sides: their common front and
// back, and a shortest script between what is left, found from the front or, where that
// would not keep the unchanged lines that the chunk begins and ends with, from the back.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "diffreader/cleaning/shortest_script.h"

namespace diffscrub {

// What a chunk's script must keep: an unchanged line at its front and at its back, where the
// chunk has one there.
struct TKeptEnds {
  bool front = false;
  bool back = false;
};

// A script between two sides: `front` and `back` elements matched at their ends, and `steps`
// between them.
struct TSideScript {
  size_t front = 0;
  size_t back = 0;
  std::vector<TScriptStep> steps;
  size_t differences = 0;  // the steps that are not matches
};

// Finds the script between the sides whose elements have the keys `oldKeys` and `newKeys`;
// elements are the same when their keys are equal and `same` says so too. The search has
// `budget(n, m)` steps of work for what is left between the common ends. Matching from the front
// can leave a change in place of the last of several equal lines, which a hunk must keep as
// its trailing context (without it, it reads as one at the end of its file); from the back the
// change goes to the front of those lines. False past the budget, or where neither keeps the
// ends `kept`.
bool findSideScript(const std::vector<uint64_t>& oldKeys, const std::vector<uint64_t>& newKeys,
                    const std::function<bool(size_t, size_t)>& same,
                    const std::function<size_t(size_t, size_t)>& budget, TKeptEnds kept,
                    TSideScript& script);

}  // namespace diffscrub
