#pragma once

// Context trimming.

#include <cstdint>

#include "diffreader/diff_model.h"

namespace diffscrub {

// Cuts the unchanged lines before the first and after the last change of each chunk down to
// `maximum`, moving starts and counts with them. A negative maximum means no limit.
void limitUnchangedLines(TChunk& chunk, int32_t maximum);
void limitUnchangedLines(TDiffFile& file, int32_t maximum);
void limitUnchangedLines(TMultipleDiffFiles& files, int32_t maximum);

}  // namespace diffscrub
