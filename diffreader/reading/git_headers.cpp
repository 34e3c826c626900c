#include "diffreader/reading/git_headers.h"

#include <algorithm>

#include "diffreader/reading/read_support.h"

namespace diffscrub {

namespace {

constexpr TGitHeaderKind headerKinds[] = {
    {"old mode ", true, true},
    {"new mode ", true, true},
    {"deleted file mode ", true, true},
    {"new file mode ", true, true},
    {"rename from ", true, false},
    {"rename to ", true, false},
    {"rename old ", true, false},
    {"rename new ", true, false},
    {"copy from ", true, false},
    {"copy to ", true, false},
    {"similarity index ", false, false},
    {"dissimilarity index ", false, false},
    {"index ", false, true},  // "index abc..def 100644": the mode of an unchanged mode
};

}  // namespace

const TGitHeaderKind* gitHeaderKind(std::string_view line) {
  auto found =
      std::find_if(std::begin(headerKinds), std::end(headerKinds),
                   [&](const TGitHeaderKind& kind) { return line.starts_with(kind.prefix); });
  return found == std::end(headerKinds) ? nullptr : found;
}

bool namesLinkOrSubmodule(std::string_view modeLine) {
  modeLine = withoutCr(modeLine);
  return modeLine.ends_with(" 120000") || modeLine.ends_with(" 160000");
}

std::optional<std::string_view> readGitBinaryBlocks(TextInput& input, TVerbatimLines& lines) {
  auto nextLine = [&] { return nextLineOf(input); };
  for (;;) {
    std::optional<std::string_view> line = nextLine();
    if (!line || !(line->starts_with("literal ") || line->starts_with("delta "))) return line;
    lines.push_back(keptText(input, *line));
    while ((line = nextLine())) {
      lines.push_back(keptText(input, *line));
      if (withoutCr(*line).empty()) break;
    }
  }
}

}  // namespace diffscrub
