#pragma once

// What of a section is written around its chunks: the rules that the writer and the written
// form share.

#include "diffreader/diff_model.h"

namespace diffscrub {

// Whether an entry is written with an index header: in the Index form, always when the diff
// has several entries of that form, and for one alone when it has a name or parts of its own
// (without the header it would not read back as a section of the Index form).
inline bool writesIndexHeader(const TDiffFileEntry& entry, bool severalEntries) {
  return entry.form == sfIndex &&
         (severalEntries || !entry.indexName.empty() || isChangeInItself(entry));
}

// Whether an entry's "--- " and "+++ " lines are written: a git section without hunks must
// not have them, or it would not apply.
inline bool writesFileLines(const TDiffFileEntry& entry) {
  return entry.hasFileLines && (entry.form == sfIndex || entry.form == sfPlain || !entry.diff.chunks.empty());
}

// Whether an entry counts for the "several entries" of writesIndexHeader: text around the
// sections, and sections of other forms, do not.
inline bool countsAsIndexSection(const TDiffFileEntry& entry) { return entry.form == sfIndex; }

}  // namespace diffscrub
