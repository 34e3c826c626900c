#pragma once

#include <memory_resource>

#include "diffreader/diff_writing.h"
#include "driver/option_set.h"
#include "runtime/text_input.h"
#include "runtime/text_output.h"

namespace diffscrub {

// Reads the whole diff and cleans it as the stages in turn would, but one file section at a
// time: each section goes through the selected passes as soon as it has been read, and only
// its written form is kept, in `rendered`; its model lives in memory that the next section
// uses again. Nothing is written: a malformed input raises before any output exists.
void readAndCleanSections(TTextInput& input, const TFilterSettings& settings,
                          TRenderedDiff& rendered, TTextOutput& progress);

}  // namespace diffscrub
