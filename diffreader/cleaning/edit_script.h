#pragma once

// The edit script between the two sides of a chunk, by the tie rule of exact_script.h.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "diffreader/cleaning/anchored_script.h"
#include "diffreader/cleaning/exact_script.h"
#include "diffreader/cleaning/line_classes.h"
#include "diffreader/cleaning/working_arrays.h"

namespace diffscrub {

// The arrays of the edit script between the sides.
struct TScriptArrays {
  TWorkingArray<uint8_t> sidesOfClass;  // 1: old, 2: new, between the ends
  TWorkingArray<uint32_t> symbolOfClass;
  TWorkingArray<uint32_t> oldLeft;  // positions on each side left to search
  TWorkingArray<uint32_t> newLeft;
  std::vector<TMatch> inner;
  std::vector<TMatch> matches;  // positions on the two sides
  TExactSearchArrays exact;
  TAnchoredScript anchored;

  void releaseLarge();
};

// The script between the sides of the lines `noted` (with `classCount` classes; their
// classes are used up), its matches in `arrays.matches` as positions on the sides: the number
// of its differences, or none where no script can have fewer than `plainChanges`. The line at
// `unendedOld` (or noNotedLine) is the old side's last, without its newline.
template <typename Lines>
std::optional<size_t> findEditScript(const Lines& noted, TChunkSides& sides, size_t classCount,
                                     size_t unendedOld, TWhiteSpaceIgnore ignore,
                                     size_t plainChanges, TScriptArrays& arrays);

}  // namespace diffscrub
