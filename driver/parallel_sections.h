#pragma once

#include <cstddef>

#include "diffreader/diff_writing.h"
#include "driver/option_set.h"
#include "runtime/text_input.h"
#include "runtime/text_output.h"

namespace diffscrub {

// What readAndCleanSections does, on up to `threads` threads for an input in memory that
// holds more than one part worth a thread of its own: the input is split into parts at lines
// that start a section whatever came before them, the parts are read, cleaned and written on
// threads of their own, and they are joined in input order. Where the part before reads past
// such a line (a property block runs to the next Index line), or a part's sections relied on
// what was taken for those before it and that was not so, the part is read again in turn,
// from where the part before stopped. The written form, the progress lines, the failure
// reported and where the input stands after it are exactly those of one thread.
// Parts are about `partSize` bytes long; 0 sizes them by the input and the threads.
void readAndCleanSectionsOnThreads(TTextInput& input, const TFilterSettings& settings,
                                   TRenderedDiff& rendered, TTextOutput& progress, unsigned threads,
                                   size_t partSize = 0);

}  // namespace diffscrub
