#pragma once

// What a section was before any pass, noted in its chunks for the passes that follow the
// section's own shape: where a chunk stands in its file, and how its section makes headings.

#include "diffreader/diff_model.h"

namespace diffscrub {

// Whether a diff read so far was made with context: some chunk had unchanged lines before or
// after its changes.
struct TContextSeen {
  bool any = false;
  // Where the files noted are a part of the diff, `any` starts as what was taken for the files
  // before it: whether a file of the part showed context, and whether before one did, a file's
  // shape depended on what was taken.
  bool shownInPart = false;
  bool dependedOnBefore = false;
};

// Notes in `tiedToEnd` whether a chunk as read has fewer unchanged lines after its last change
// than before its first, or none after its last change where the diff was made with context
// (a chunk of this file, or of one before it, has some). Such a chunk reaches the end of its
// file. `seen` goes from file to file in input order.
void noteContextShape(TDiffFile& file, TContextSeen& seen);
void noteContextShape(TMultipleDiffFiles& files);

// Notes in each chunk's `headingStyle` how its section's headings are made: git sections
// always have them; diff -p and svn sections where some hunk of the section had one as read;
// other sections and plain diff -u never.
void noteHeadingStyle(TDiffFileEntry& entry);
void noteHeadingStyle(TMultipleDiffFiles& files);

}  // namespace diffscrub
