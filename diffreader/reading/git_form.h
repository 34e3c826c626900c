#pragma once

#include <string_view>

#include "diffreader/diff_model.h"
#include "diffreader/reading/parse_error.h"
#include "diffreader/reading/progress_lines.h"
#include "diffreader/reading/section_sink.h"
#include "runtime/text_input.h"
#include "runtime/text_output.h"

namespace diffscrub {

// What the passes after the reader do, as far as it keeps hunks as read (cleaning/kept_hunks).
struct TKeptHunkRule;

// The sections that git writes (`git diff`, `git format-patch`, `git show`, `git log -p`,
// `hg diff --git`): a "diff --git" line, extended header lines, and then "---"/"+++" lines
// with hunks, a binary notice or patch, or nothing more. Everything but the hunks is kept
// verbatim. Hunk headers may carry a heading after their closing "@@", and an empty line in a
// hunk body is an empty context line.

// Reads a section whose "diff --git" line has been read into `entry`.
TSectionEnd readGitSection(TTextInput& input, std::string_view diffLine, TDiffFileEntry& entry,
                           TTextOutput& progress, const TKeptHunkRule& kept);

// Reads the combined diff of a merge ("diff --cc" or "diff --combined", its line read) into
// `entry`, kept as it stands: every line up to the next one that begins with "diff " or
// "Index:", which is returned. Its hunks have a column for each parent, which the passes
// do not know.
TSectionEnd readCombinedSection(TTextInput& input, std::string_view diffLine,
                                TDiffFileEntry& entry);

}  // namespace diffscrub
