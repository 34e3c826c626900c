#pragma once

// The hunk reader that every form uses: a chunk header's numbers, and a body that ends when
// the counts of its header are met.

#include <optional>
#include <string_view>

#include "diffreader/cleaning/kept_hunks.h"
#include "diffreader/diff_model.h"
#include "diffreader/reading/parse_error.h"
#include "diffreader/reading/progress_lines.h"
#include "diffreader/reading/section_sink.h"
#include "runtime/standard_streams.h"
#include "runtime/text_input.h"
#include "runtime/text_output.h"

namespace diffscrub {

// Whether `line` is the marker "\\ No newline at end of file", with the CR of its end where
// only LF ends lines.
inline bool isMarkerLine(std::string_view line) { return withoutCr(line) == missingNewLineMarker; }

// Reads one chunk whose header line has been read already; the body ends when the counts
// of the header are met. A heading may follow the closing "@@", and an empty body line is an
// empty context line.
void readChunk(TTextInput& input, std::string_view headerLine, TChunk& result,
               TTextOutput& progress = standardError());
// The same, reading the header line itself.
void readChunk(TTextInput& input, TChunk& result, TTextOutput& progress = standardError());

// Reads the hunks of a section, each with the one marker that may follow it, into `chunks`
// (those that the passes of `kept` leave as they stand kept as read),
// up to the first line that is neither, which is left to be read; says where the list ended. Every
// line that begins with "@" there is a hunk header, and one that is not a valid one fails as such.
TSectionEnd readHunkList(TTextInput& input, TChunks& chunks, TTextOutput& progress,
                         const TKeptHunkRule& kept);

// Reads one chunk by the same rules into lines kept as they stand, its header line first.
void readChunkVerbatim(TTextInput& input, std::string_view headerLine, TVerbatimLines& lines,
                       TTextOutput& progress);

}  // namespace diffscrub
