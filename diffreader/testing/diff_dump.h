#pragma once

#include <initializer_list>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>

#include "diffreader/diff_model.h"
#include "diffreader/diff_reading.h"

namespace diffscrub {

// For tests: a compact, readable form of a model, so that a failed comparison shows both
// values. Lines appear as their prefix and text, "\" for a marker; bytes below 32 as \xNN.
std::string dumpChunk(const TChunk& chunk);
std::string dumpDiff(const TMultipleDiffFiles& files);

// For tests: reads `bytes` as the program reads its input, handed over `pieceSize` bytes at a
// time, with the given progress flags; `progress` receives the progress lines.
TMultipleDiffFiles readDiffText(const std::string& bytes, TGlobalDiffReadFlags flags = {},
                                std::string* progress = nullptr, size_t pieceSize = SIZE_MAX);

// For tests: the written form of a model.
std::string writtenDiff(const TMultipleDiffFiles& files, char lineEnd = '\n');

// For tests: a chunk written as its header numbers and its lines in their written form
// (" text", "-text", "+text", or "\\" for a marker).
TChunk chunkOf(int32_t oldStart, int32_t oldCount, int32_t newStart, int32_t newCount,
               std::initializer_list<std::string_view> lines);

// How far each counter is from the number of lines on its side; the filters keep this.
std::pair<int32_t, int32_t> counterDisagreement(const TChunk& chunk);

// Lets GoogleTest print model values in its failure messages.
void PrintTo(const TChunk& chunk, std::ostream* out);
void PrintTo(const TDiffFileEntry& entry, std::ostream* out);

}  // namespace diffscrub
