#include "diffreader/cleaning/line_comparison.h"

namespace diffscrub {

namespace {

// The span from the first to the last byte of `part` that is not whitespace, and what comes
// before and after it.
struct Spans {
  std::string_view before;
  std::string_view inside;
  std::string_view after;
};

Spans spansOf(std::string_view part) {
  size_t first = 0;
  while (first < part.size() && isWhiteSpace(part[first])) ++first;
  size_t last = part.size();
  while (last > first && isWhiteSpace(part[last - 1])) --last;
  return {part.substr(0, first), part.substr(first, last - first), part.substr(last)};
}

}  // namespace

bool equalWithoutInnerWhiteSpace(std::string_view a, std::string_view b) {
  // Lines that differ do so in their first or last bytes mostly, which settles it at once.
  if (!a.empty() && !b.empty() &&
      ((!isWhiteSpace(a.front()) && !isWhiteSpace(b.front()) && a.front() != b.front()) ||
       (!isWhiteSpace(a.back()) && !isWhiteSpace(b.back()) && a.back() != b.back()))) {
    return false;
  }
  const Spans x = spansOf(a);
  const Spans y = spansOf(b);
  if (x.before != y.before || x.after != y.after) return false;
  size_t i = 0;
  size_t j = 0;
  for (;;) {
    while (i < x.inside.size() && isWhiteSpace(x.inside[i])) ++i;
    while (j < y.inside.size() && isWhiteSpace(y.inside[j])) ++j;
    if (i == x.inside.size() || j == y.inside.size())
      return i == x.inside.size() && j == y.inside.size();
    if (x.inside[i++] != y.inside[j++]) return false;
  }
}

}  // namespace diffscrub
