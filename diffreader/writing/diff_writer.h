#pragma once

// The writer: the model in its unified-diff form, every line ended by LF.

#include "diffreader/diff_model.h"
#include "runtime/output_stream.h"

namespace diffscrub {

// Writes every entry; each gets an "Index: " header and separator line when there is more
// than one entry, its index name is not empty or it is a change in itself. A binary notice
// stands in place of the file lines; a property block follows the chunks after an empty line.
void writeMultipleDiffFiles(TextOutput& out, const TMultipleDiffFiles& files);

// Writes the "--- " and "+++ " lines and then every chunk.
void writeDiffFile(TextOutput& out, const TDiffFile& file);

// Writes the "@@ -a,b +c,d @@" header, always with both counts, and then every line.
void writeChunk(TextOutput& out, const TChunk& chunk);

}  // namespace diffscrub
