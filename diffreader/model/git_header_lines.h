#pragma once

// The extended header lines that git writes after a "diff --git" line, told by their
// prefixes. The reader takes them into a section; the writer must not put text where they
// would be taken so.

#include <algorithm>
#include <iterator>
#include <string_view>

#include "diffreader/model/line_grammar.h"

namespace diffscrub {

// An extended header line of git. `change` marks those that record a change of their own,
// which keeps the section when its hunks are all dropped; `mode` those that name a file mode.
struct TGitHeaderKind {
  std::string_view prefix;
  bool change;
  bool mode;
};

inline constexpr TGitHeaderKind gitHeaderKinds[] = {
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

// The kind of an extended header line, or null for any other line.
inline const TGitHeaderKind* gitHeaderKind(std::string_view line) {
  auto found =
      std::find_if(std::begin(gitHeaderKinds), std::end(gitHeaderKinds),
                   [&](const TGitHeaderKind& kind) { return line.starts_with(kind.prefix); });
  return found == std::end(gitHeaderKinds) ? nullptr : found;
}

// Whether a line right after a git section's header lines is read as part of that section:
// another header line, its "--- " line, or a binary notice or patch.
inline bool continuesGitHeader(std::string_view line) {
  return gitHeaderKind(line) != nullptr || line.starts_with("--- ") ||
         line.starts_with("Binary files ") || withoutCr(line) == "GIT binary patch";
}

}  // namespace diffscrub
