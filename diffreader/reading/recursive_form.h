#pragma once

// The recursive form: what diff -r, hg diff and hg export write. A file section is a "diff "
// line (the command line that diff or hg prints) followed by "--- " and "+++ " lines and
// hunks; every other line (diff's notices of files only on one side or binary, hg's header
// and message lines, a "diff " line without a "--- " line after it) is kept as it stands.

#include <string_view>

#include "diffreader/reading/read_support.h"
#include "runtime/input_stream.h"
#include "runtime/output_stream.h"

namespace diffscrub {

// Whether `line` opens a section of the recursive form when `next` follows it.
bool beginsRecursiveSection(std::string_view line, std::string_view next);

// Reads the whole input in the recursive form, its first line (a section's "diff " line)
// already read, into `sink`.
void readRecursiveForm(TextInput& input, std::string_view firstLine, TDiffFileSink& sink,
                       TextOutput& progress);

}  // namespace diffscrub
