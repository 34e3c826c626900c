#pragma once

#include "diffreader/diff_model.h"
#include "runtime/output_stream.h"

namespace diffscrub {

// Whether an entry is written with an index header: in the Index form, always when the diff
// has several entries, and for one alone when it has a name or parts of its own (without the
// header it would not read back as a section of the Index form).
inline bool writesIndexHeader(const TDiffFileEntry& entry, bool severalEntries) {
  return entry.form == sfIndex && (severalEntries || !entry.indexName.empty() || isChangeInItself(entry));
}

// Whether an entry's "--- " and "+++ " lines are written: a git section without hunks must
// not have them, or it would not apply.
inline bool writesFileLines(const TDiffFileEntry& entry) {
  return entry.hasFileLines && (entry.form == sfIndex || !entry.diff.chunks.empty());
}

// Writes every entry; each gets an "Index: " header and separator line when there is more
// than one entry, its index name is not empty or it is a change in itself. A binary notice
// stands in place of the file lines; a property block follows the chunks after an empty line.
void writeMultipleDiffFiles(TextOutput& out, const TMultipleDiffFiles& files);

// Writes the "--- " and "+++ " lines and then every chunk.
void writeDiffFile(TextOutput& out, const TDiffFile& file);

// Writes the "@@ -a,b +c,d @@" header, always with both counts, and then every line.
void writeChunk(TextOutput& out, const TChunk& chunk);

}  // namespace diffscrub
