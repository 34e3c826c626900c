#pragma once

// The reader's entry: the form of the input is told from its first line, and the form's own
// reader reads it.

#include "diffreader/diff_model.h"
#include "diffreader/reading/read_support.h"
#include "runtime/input_stream.h"
#include "runtime/output_stream.h"
#include "runtime/standard_streams.h"

namespace diffscrub {

// Reads a whole diff section by section into `sink`. Progress lines go to `progress`.
void readDiffFiles(TextInput& input, TDiffFileSink& sink, TextOutput& progress = standardError());

// Reads a whole single-file or multi-file diff into `result`, replacing what it held.
// Progress lines go to `progress`.
void readMultipleDiffFiles(TextInput& input, TMultipleDiffFiles& result,
                           TextOutput& progress = standardError());

}  // namespace diffscrub
