#pragma once

#include <ostream>
#include <string>

#include "diffreader/diff_model.h"

namespace diffscrub {

// For tests: a compact, readable form of a model, so that a failed comparison shows both
// values. Lines appear as their prefix and text, "\" for a marker; bytes below 32 as \xNN.
std::string dumpChunk(const TChunk& chunk);
std::string dumpDiff(const TMultipleDiffFiles& files);

// Lets GoogleTest print model values in its failure messages.
void PrintTo(const TChunk& chunk, std::ostream* out);
void PrintTo(const TDiffFileEntry& entry, std::ostream* out);

}  // namespace diffscrub
