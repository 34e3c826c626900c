#pragma once

// Identical-line stripping.

#include "diffreader/cleaning/line_comparison.h"
#include "diffreader/diff_model.h"

namespace diffscrub {

// Turns removed lines whose partner, the line right after their run, has an equal text back
// into unchanged lines; positional pairing with the swap and exchange rules.
void stripIdenticalLines(TChunk& chunk, TWhiteSpaceIgnore ignore);
void stripIdenticalLines(TDiffFile& file, TWhiteSpaceIgnore ignore);
void stripIdenticalLines(TMultipleDiffFiles& files, TWhiteSpaceIgnore ignore);

}  // namespace diffscrub
