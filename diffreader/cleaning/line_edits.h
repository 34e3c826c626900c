#pragma once

// The two line edits, with counter upkeep, that the passes share.

#include <cstddef>

#include "diffreader/diff_model.h"

namespace diffscrub {

// Changes the kind of line `index`, moving the counters from the old kind's sides to the new's.
void setLineType(TChunk& chunk, size_t index, TLineType type);

// Removes line `index`, lowering the counters of the sides it was on.
void deleteLine(TChunk& chunk, size_t index);

}  // namespace diffscrub
