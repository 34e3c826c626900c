#pragma once

// The reader's entry. An input is text and sections in any order: between sections the reader
// looks for the line that starts the next one, and each section is read by its own form's
// reader; every other line is text, kept where it stands.

#include "diffreader/diff_model.h"
#include "diffreader/reading/read_support.h"
#include "runtime/input_stream.h"
#include "runtime/output_stream.h"
#include "runtime/standard_streams.h"

namespace diffscrub {

// Reads a whole diff section by section into `sink`. Progress lines go to `progress`.
void readDiffFiles(TextInput& input, TDiffFileSink& sink, TextOutput& progress = standardError());

// Reads a whole diff into `result`, replacing what it held. Progress lines go to `progress`.
void readMultipleDiffFiles(TextInput& input, TMultipleDiffFiles& result,
                           TextOutput& progress = standardError());

}  // namespace diffscrub
