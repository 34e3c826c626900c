#include "diffreader/cleaning/shortest_script.h"

#include <algorithm>

namespace diffscrub::script_detail {

Trace& scratchTrace() {
  // Kept from chunk to chunk, so that most chunks allocate nothing.
  static thread_local Trace trace;
  return trace;
}

void backtrack(Trace& trace, int64_t differences, int64_t n, int64_t m,
               std::vector<TScriptStep>& steps) {
  steps.clear();
  int64_t x = n;
  int64_t y = m;
  // Walked from the end, so the steps are gathered backwards and turned round at the end.
  for (int64_t d = differences; d > 0; --d) {
    const int64_t k = x - y;
    const bool added = comesFromAbove(trace, d, k);
    const int64_t fromK = added ? k + 1 : k - 1;
    const int64_t fromX = trace.at(d - 1, fromK);
    const int64_t fromY = fromX - fromK;
    // The edit leads from (fromX, fromY) to the start of the matches that end at (x, y).
    const int64_t snakeX = added ? fromX : fromX + 1;
    for (; x > snakeX; --x, --y) steps.push_back(ssBoth);
    steps.push_back(added ? ssAdded : ssRemoved);
    x = fromX;
    y = fromY;
  }
  for (; x > 0; --x) steps.push_back(ssBoth);
  std::reverse(steps.begin(), steps.end());
}

}  // namespace diffscrub::script_detail
