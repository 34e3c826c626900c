#pragma once

#include <string_view>

#include "diffreader/diff_model.h"
#include "diffreader/reading/read_support.h"
#include "runtime/input_stream.h"
#include "runtime/output_stream.h"

namespace diffscrub {

// The git form: what `git diff`, `git format-patch`, `git show` and `git log -p` write. File
// sections start with "diff --git"; their extended header lines, binary patches and the text
// between sections (commit and mail headers, messages, diffstats) are kept verbatim, and only
// the hunks are read into chunks. Hunk headers may carry a heading after their closing "@@",
// and an empty line in a hunk body is an empty context line.

// Whether the first line of an input opens the git form: a "diff --git" line (or the combined
// diff of a merge), the "From" line of a mail that `git format-patch` writes, or the "commit"
// line of `git show` and `git log`.
bool beginsGitForm(std::string_view firstLine);

// Reads the whole input in the git form, its first line already read, into `result`.
void readGitForm(TextInput& input, std::string_view firstLine, TDiffFileSink& sink,
                 TextOutput& progress);

}  // namespace diffscrub
