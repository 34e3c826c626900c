#pragma once

// Identical-line stripping by re-alignment: the old and new lines of a chunk are aligned
// afresh, so that equal lines pair wherever they stand in it.

#include <cstddef>
#include <string_view>
#include <vector>

#include "diffreader/cleaning/identical_lines.h"
#include "diffreader/cleaning/line_comparison.h"
#include "diffreader/cleaning/working_arrays.h"
#include "diffreader/diff_model.h"

namespace diffscrub {

struct TCleaningWorkspace;

// The arrays of the decision and of the chunk's rebuilding in the script's order.
struct TRebuildArrays {
  std::vector<TMarkedPart> removedParts;  // what is compared of the changed lines
  std::vector<TMarkedPart> addedParts;
  TWorkingArray<TDiffLine> rebuilt;

  void releaseLarge();
};

// Aligns the chunk's old side (its unchanged and removed lines) and new side (its unchanged
// and added lines) by a shortest edit script under the comparison that `ignore` selects:
// matched lines become unchanged lines with the old text, the others removed and added
// lines, the removed ones first between two unchanged lines. A line followed by a marker
// matches only a line followed by one. The plain pass (stripIdenticalLines), settled
// (settleIdenticalLines), gives the result where it is as short as the best script, or where
// no exact search fits the chunk; otherwise the script of the tie rule (see the .cpp) does,
// settled by the plain pass in the same way. The counters stay as they are: both sides keep
// their lines. With oeUnended the old side's last line matches only the new side's last.
void realignLines(TChunk& chunk, TWhiteSpaceIgnore ignore, TOldEnding ending,
                  TCleaningWorkspace& workspace);
void realignLines(TChunk& chunk, TWhiteSpaceIgnore ignore, TOldEnding ending = oeAsWritten);
void realignLines(TDiffFile& file, TWhiteSpaceIgnore ignore);
void realignLines(TMultipleDiffFiles& files, TWhiteSpaceIgnore ignore);

}  // namespace diffscrub
