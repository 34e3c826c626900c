#pragma once

// The hunk reader that every form uses: a chunk header's numbers, and a body that ends when
// the counts of its header are met.

#include <optional>
#include <string_view>

#include "diffreader/diff_model.h"
#include "runtime/input_stream.h"
#include "runtime/output_stream.h"
#include "runtime/standard_streams.h"

namespace diffscrub {

// Reads one chunk whose header line has been read already; the body ends when the counts
// of the header are met. A heading may follow the closing "@@", and an empty body line is an
// empty context line.
void readChunk(TextInput& input, std::string_view headerLine, TChunk& result,
               TextOutput& progress = standardError());
// The same, reading the header line itself.
void readChunk(TextInput& input, TChunk& result, TextOutput& progress = standardError());

// Which lines right after a hunk whose counts are met are taken for stray body lines, which
// mean that the counts are wrong: those beginning with " ", "+" or "-" (other than "-- ", the
// signature of a mail), and with `markers` a "\" line other than the one marker a hunk takes.
struct TStrayLines {
  bool markers = false;
};

// Reads the hunks of a section of the git or recursive form, each with the marker that may
// follow it, into `chunks`, up to the first line that is neither; returns that line, or
// nothing at the end of the input. A stray body line there raises the error of a body longer
// than its counts.
std::optional<std::string_view> readHunkList(TextInput& input, TChunks& chunks, TStrayLines stray,
                                             TextOutput& progress);

// Raises that error when `line` is a stray body line.
void rejectStrayBodyLine(std::string_view line, TStrayLines stray);

// Reads one chunk by the same rules into lines kept as they stand, its header line first.
void readChunkVerbatim(TextInput& input, std::string_view headerLine, TVerbatimLines& lines,
                       TextOutput& progress);

}  // namespace diffscrub
