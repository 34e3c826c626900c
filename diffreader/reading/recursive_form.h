#pragma once

// The sections that diff -r, hg diff and hg export write: a "diff " line (the command line
// that diff or hg prints) followed by "--- " and "+++ " lines and hunks.

#include <string_view>

#include "diffreader/reading/parse_error.h"
#include "diffreader/reading/progress_lines.h"
#include "diffreader/reading/section_sink.h"
#include "runtime/text_input.h"
#include "runtime/text_output.h"

namespace diffscrub {

// What the passes after the reader do, as far as it keeps hunks as read (cleaning/kept_hunks).
struct TKeptHunkRule;

// Reads a section whose "diff " line has been read into `entry`; its "--- " line follows.
TSectionEnd readRecursiveSection(TTextInput& input, std::string_view diffLine,
                                 TDiffFileEntry& entry, TTextOutput& progress,
                                 const TKeptHunkRule& kept);

}  // namespace diffscrub
