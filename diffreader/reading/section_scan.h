#pragma once

// The reader's entry. An input is text and sections in any order: between sections the reader
// looks for the line that starts the next one, and each section is read by its own form's
// reader; every other line is text, kept where it stands.

#include "diffreader/diff_model.h"
#include "diffreader/reading/parse_error.h"
#include "diffreader/reading/progress_lines.h"
#include "diffreader/reading/section_sink.h"
#include "runtime/standard_streams.h"
#include "runtime/text_input.h"
#include "runtime/text_output.h"

namespace diffscrub {

// Reads a whole diff section by section into `sink`. Progress lines go to `progress`.
void readDiffFiles(TTextInput& input, TDiffFileSink& sink, TTextOutput& progress = standardError());

// Reads a whole diff into `result`, replacing what it held. Progress lines go to `progress`.
void readMultipleDiffFiles(TTextInput& input, TMultipleDiffFiles& result,
                           TTextOutput& progress = standardError());

}  // namespace diffscrub
