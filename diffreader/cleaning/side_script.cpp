/*
 * Both searches go through one helper that matches equal elements at the two ends, gives the
 * middle to findShortestScript and counts the steps that are not matches. Its direction settles
 * which end is matched first and whether the middle is passed as it stands or reversed. The second
 * search overwrites the caller's `script`, and runs only when the first succeeded but lost an end
 * that `kept` asks for.
 */
#include "diffreader/cleaning/side_script.h"

#include <algorithm>

namespace diffscrub {

namespace {

// The script from the front, or with `fromTheBack` from the back (on the sides reversed,
// their common back taken first).
bool findFrom(bool fromTheBack, const std::vector<uint64_t>& oldKeys,
              const std::vector<uint64_t>& newKeys, const std::function<bool(size_t, size_t)>& same,
              const std::function<size_t(size_t, size_t)>& budget, TSideScript& script) {
  size_t n = oldKeys.size();
  size_t m = newKeys.size();
  auto equal = [&](size_t x, size_t y) { return oldKeys[x] == newKeys[y] && same(x, y); };
  size_t& front = script.front;
  size_t& back = script.back;
  auto takeFront = [&](size_t end) {
    front = 0;
    while (front < n - end && front < m - end && equal(front, front)) ++front;
  };
  auto takeBack = [&] {
    back = 0;
    while (back < n - front && back < m - front && equal(n - 1 - back, m - 1 - back)) ++back;
  };
  if (fromTheBack) {
    // takeBack reads `front`, which may still hold the first search's count and would then stop it
    // early.
    front = 0;
    takeBack();
    takeFront(back);
  } else {
    // For old A B B and new A B this matches A B and leaves the last B removed; from the back, the
    // last B and then A are matched, and the middle B is removed.
    takeFront(0);
    takeBack();
  }
  n -= front + back;
  m -= front + back;
  bool found;
  if (!fromTheBack) {
    auto inner = [&](size_t x, size_t y) { return same(front + x, front + y); };
    found = findShortestScript(oldKeys.data() + front, n, newKeys.data() + front, m, inner,
                               budget(n, m), script.steps);
  } else {
    static thread_local std::vector<uint64_t> reversedOld;
    static thread_local std::vector<uint64_t> reversedNew;
    reversedOld.assign(oldKeys.rbegin() + static_cast<ptrdiff_t>(back),
                       oldKeys.rend() - static_cast<ptrdiff_t>(front));
    reversedNew.assign(newKeys.rbegin() + static_cast<ptrdiff_t>(back),
                       newKeys.rend() - static_cast<ptrdiff_t>(front));
    // Element 0 of the reversed middle is the last one before the common back: with front 1 and n
    // 3, x = 0 stands for old element 3.
    auto inner = [&](size_t x, size_t y) { return same(front + n - 1 - x, front + m - 1 - y); };
    found = findShortestScript(reversedOld.data(), n, reversedNew.data(), m, inner, budget(n, m),
                               script.steps);
    std::reverse(script.steps.begin(), script.steps.end());
  }
  if (!found) return false;
  script.differences = 0;
  for (TScriptStep step : script.steps) script.differences += step != ssBoth;
  return true;
}

// Whether the script's result begins and ends with an unchanged line where it must.
bool keepsItsEnds(const TSideScript& script, TKeptEnds kept) {
  // Without a common front or steps, the result is the common back alone; two empty sides keep
  // neither end.
  const bool beginsUnchanged =
      script.front > 0 ||
      (!script.steps.empty() ? script.steps.front() == ssBoth : script.back > 0);
  const bool endsUnchanged =
      script.back > 0 || (!script.steps.empty() ? script.steps.back() == ssBoth : script.front > 0);
  return (!kept.front || beginsUnchanged) && (!kept.back || endsUnchanged);
}

}  // namespace

bool findSideScript(const std::vector<uint64_t>& oldKeys, const std::vector<uint64_t>& newKeys,
                    const std::function<bool(size_t, size_t)>& same,
                    const std::function<size_t(size_t, size_t)>& budget, TKeptEnds kept,
                    TSideScript& script) {
  if (!findFrom(false, oldKeys, newKeys, same, budget, script)) return false;
  if (keepsItsEnds(script, kept)) return true;
  return findFrom(true, oldKeys, newKeys, same, budget, script) && keepsItsEnds(script, kept);
}

}  // namespace diffscrub
