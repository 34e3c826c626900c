#pragma once

#include "diffreader/diff_writing.h"
#include "runtime/text_output.h"

namespace diffscrub {

// Writes what `rendered` holds to `out` as rendered.write() does, with up to `threads` threads
// copying its stretches together ahead of the writes: the pieces point all over the input, and
// one thread that reads them from there, or a system call that gathers them, goes at a
// fraction of the speed at which the system takes long stretches of bytes that were copied
// together just before.
void writeOnThreads(TRenderedDiff& rendered, TTextOutput& out, unsigned threads);

}  // namespace diffscrub
