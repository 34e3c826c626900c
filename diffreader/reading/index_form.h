#pragma once

// The single-file form (one section that starts with its "--- " line) and the Index form
// that svn writes (sections that each start with "Index: name" and a line of "=").

#include <string>
#include <string_view>

#include "diffreader/diff_model.h"
#include "diffreader/reading/read_support.h"
#include "runtime/input_stream.h"
#include "runtime/output_stream.h"
#include "runtime/standard_streams.h"

namespace diffscrub {

// Reads one file section whose first line has been read already. `lookAhead` receives the
// line that ended the section when it belongs to what follows ("Index: ..."), else "".
void readDiffFile(TextInput& input, std::string_view firstLine, TDiffFile& result,
                  std::string& lookAhead, TextOutput& progress = standardError());
// The same, reading the first line itself and dropping the look-ahead line.
void readDiffFile(TextInput& input, TDiffFile& result, TextOutput& progress = standardError());

// Reads a single-file diff whose "---" line has been read into one entry of `sink`.
void readSingleFileForm(TextInput& input, std::string_view firstLine, TDiffFileSink& sink,
                        TextOutput& progress);

// Reads a multi-file diff of the Index form whose first "Index:" line has been read.
void readIndexForm(TextInput& input, std::string_view firstLine, TDiffFileSink& sink,
                   TextOutput& progress);

}  // namespace diffscrub
