#pragma once

#include <optional>
#include <string_view>

#include "diffreader/diff_model.h"
#include "diffreader/reading/parse_error.h"
#include "diffreader/reading/progress_lines.h"
#include "diffreader/reading/section_sink.h"
#include "runtime/text_input.h"

namespace diffscrub {

// The parts that real svn output adds to the sections of an Index diff, around the hunks.
// They are read as lines and kept verbatim; nothing in them is parsed.

// Whether a line opens a property block ("Property changes on: name").
bool beginsPropertyBlock(std::string_view line);

// Whether a line is where a binary file's notice stands instead of the "--- " line
// ("Cannot display: file marked as a binary type.").
bool beginsBinaryNotice(std::string_view line);

// Reads a property block whose first line has been read: every line up to the next one that
// begins with "Index:", or to the end of the input.
void readPropertyBlock(TTextInput& input, std::string_view firstLine, TVerbatimLines& block);

// Reads a binary notice whose first line has been read: every line up to the next index line
// or property block (an empty line right before a block is the block's), or to the end of the
// input; `gapCr` says whether the empty line before a block ended in CR LF.
void readBinaryNotice(TTextInput& input, std::string_view firstLine, TVerbatimLines& notice,
                      bool& gapCr);

}  // namespace diffscrub
