#pragma once

// Context trimming, and the balance of a chunk's context that keeps it applying.

#include <cstddef>
#include <cstdint>

#include "diffreader/diff_model.h"

namespace diffscrub {

// Cuts the unchanged lines before the first and after the last change of each chunk down to
// `maximum`, moving starts and counts with them, and the heading with the lines cut before
// the first change (takeHeadingFromCutLines). A negative maximum means no limit.
void limitUnchangedLines(TChunk& chunk, int32_t maximum);
void limitUnchangedLines(TDiffFile& file, int32_t maximum);
void limitUnchangedLines(TMultipleDiffFiles& files, int32_t maximum);

// The unchanged lines before the first change and after the last one (all of them, where
// there is no change).
size_t leadingContext(const TDiffLines& lines);
size_t trailingContext(const TDiffLines& lines);

// After the passes: cuts the unchanged lines before a chunk's first change down to the number
// after its last one, where there are more before and the chunk was not so as read. At fuzz 0
// the appliers tie a hunk with less context after its changes than before them to the end
// of its file, so without this a hunk that applied before cleaning would not apply after
// it. The heading follows the lines cut as in limitUnchangedLines. A chunk without any change
// is left as it is.
void balanceUnchangedLines(TChunk& chunk);
void balanceUnchangedLines(TDiffFile& file);
void balanceUnchangedLines(TMultipleDiffFiles& files);

// Both, one chunk at a time, as the section cleaner runs them: each chunk's trimming and its
// balance look at that chunk alone, so this gives what the two passes give one after the
// other. A negative maximum is no limit.
void trimAndBalanceContext(TDiffFile& file, int32_t maximum);

}  // namespace diffscrub
