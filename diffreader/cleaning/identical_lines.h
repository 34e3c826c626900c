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

// The same pass run again on its own result until it changes nothing more: what the pass
// leaves of a chunk that it then leaves as it is.
void settleIdenticalLines(TChunk& chunk, TWhiteSpaceIgnore ignore);

}  // namespace diffscrub
