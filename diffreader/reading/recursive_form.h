#pragma once

// The sections that diff -r, hg diff and hg export write: a "diff " line (the command line
// that diff or hg prints) followed by "--- " and "+++ " lines and hunks.

#include <string_view>

#include "diffreader/reading/read_support.h"
#include "runtime/input_stream.h"
#include "runtime/output_stream.h"

namespace diffscrub {

// Reads a section whose "diff " line has been read into `entry`; its "--- " line follows.
TSectionEnd readRecursiveSection(TextInput& input, std::string_view diffLine,
                                 TDiffFileEntry& entry, TextOutput& progress);

}  // namespace diffscrub
