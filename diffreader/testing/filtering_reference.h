#pragma once

// For tests: the clean-up passes written step by step, as plainly as they are defined, with
// every edit made by setLineType, deleteLine and moves of single elements. Slow on purpose;
// the real passes must give exactly the same lines and counters.

#include "diffreader/diff_filtering.h"

namespace diffscrub::reference {

void stripIdenticalLines(TChunk& chunk, TWhiteSpaceIgnore ignore, TOldEnding ending = oeAsWritten);
void stripFileEnding(TChunk& chunk);
void stripUnmodifiedChunks(TDiffFile& file);
void stripUnmodifiedFiles(TMultipleDiffFiles& files);
void limitUnchangedLines(TChunk& chunk, int32_t maximum);

}  // namespace diffscrub::reference
