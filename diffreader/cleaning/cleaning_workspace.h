#pragma once

// The working arrays of the passes, in one place owned by whatever takes sections through
// them and passed down to each step: kept from chunk to chunk, so that most chunks allocate
// nothing, and never shared by two cleanings at once (one for each thread that cleans).

#include <cstddef>

#include "diffreader/cleaning/edit_script.h"
#include "diffreader/cleaning/identical_lines.h"
#include "diffreader/cleaning/line_classes.h"
#include "diffreader/cleaning/line_realignment.h"

namespace diffscrub {

struct TCleaningWorkspace {
  TPairingArrays pairing;
  TLineClassArrays lineClasses;
  TChunkSides sides;
  TScriptArrays script;
  TRebuildArrays rebuild;

  // From this many lines a chunk's arrays are given back once it is cleaned, so that the
  // rest of the run does not hold them; a smaller one's stay below what is given back.
  static constexpr size_t largeChunk = size_t{1} << 15;

  // Called once a chunk of `lines` lines (as it came) is cleaned.
  void afterChunk(size_t lines) {
    if (lines >= largeChunk) releaseLarge();
  }

  // Gives back the large arrays of every part.
  void releaseLarge() {
    pairing.releaseLarge();
    lineClasses.releaseLarge();
    sides.releaseLarge();
    script.releaseLarge();
    rebuild.releaseLarge();
  }
};

}  // namespace diffscrub
