#pragma once

// Shared by the fuzz targets: reading and writing in memory, and the properties they check.

#include <cstdio>
#include <cstdlib>
#include <memory_resource>
#include <optional>
#include <string>
#include <string_view>

#include "diffreader/diff_model.h"
#include "driver/option_set.h"

namespace diffscrub::fuzz {

// Stops the run with a message when a property does not hold; the fuzzer keeps the input.
inline void require(bool holds, const char* property) {
  if (!holds) {
    std::fprintf(stderr, "property violated: %s\n", property);
    std::abort();
  }
}

// How the input is held while it is read: in blocks of a memory resource, or where the bytes
// already are (texts point into them); or in blocks of its own, the model then copied, so
// that its texts are its own.
enum class TInputHolding { ihCopied, ihKeptInBlocks, ihInMemory };

// The model of `bytes`, or nothing when the program rejects them (with its own error). Its
// texts may point into `blocks` or into `bytes`, which must then outlive it.
std::optional<TMultipleDiffFiles> readBytes(std::string_view bytes,
                                            TInputHolding holding = TInputHolding::ihCopied,
                                            std::pmr::memory_resource* blocks = nullptr);

// A readable dump of a model, its text shown a line at a time.
std::string dump(const TMultipleDiffFiles& files);

// The written form of a model, its lines ended by `lineEnd`.
std::string writeModel(const TMultipleDiffFiles& files, char lineEnd = '\n');

// What the program writes for `bytes` when it cleans them section by section with the given
// passes, or nothing when it rejects them.
std::optional<std::string> cleanSectionBySection(std::string_view bytes,
                                                 const TFilterSettings& settings,
                                                 TInputHolding holding = TInputHolding::ihCopied);

// The same, with the sections read on `threads` threads in parts of about `partSize` bytes.
std::optional<std::string> cleanOnThreads(std::string_view bytes, const TFilterSettings& settings,
                                          unsigned threads, size_t partSize);

// Whether every chunk's counters equal the number of lines on its sides.
bool countsAgree(const TMultipleDiffFiles& files);

// Whether the written form of a model with agreeing counts must read back as the same model.
// It need not when a chunk holds a marker with no counted line before it, or two markers
// after its last counted line (the reader takes one marker there), or when a new start is
// negative (written as "+-N", which is no number).
bool readsBackTheSame(const TMultipleDiffFiles& files);

// The byte that ends the lines of `bytes` as the reader sees them.
char lineEndOf(std::string_view bytes);

// How many entries of a model are sections rather than text.
size_t sectionCount(const TMultipleDiffFiles& files);

}  // namespace diffscrub::fuzz
