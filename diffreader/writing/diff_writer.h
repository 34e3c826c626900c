#pragma once

// The writer: the model in its unified-diff form, every line ended by `lineEnd`, the byte that
// ended the input's lines (LF, or CR where it held no LF).

#include "diffreader/diff_model.h"
#include "runtime/text_output.h"

namespace diffscrub {

// Writes every entry as the program writes the sections it cleans: each section of the Index
// form gets an "Index: " header and separator line when there is more than one, its index
// name is not empty or it is a change in itself. A binary notice stands in place of the file
// lines; a property block follows the chunks after an empty line. Text is written as it
// stood, set apart from what it would otherwise read as part of; nothing is written where no
// section is and the text holds only empty lines.
void writeMultipleDiffFiles(TTextOutput& out, const TMultipleDiffFiles& files, char lineEnd = '\n');

// Writes the "--- " and "+++ " lines and then every chunk, with both counts.
void writeDiffFile(TTextOutput& out, const TDiffFile& file);

// Writes the "@@ -a,b +c,d @@" header, with both counts or with a count of 1 left out, and
// then every line.
void writeChunk(TTextOutput& out, const TChunk& chunk, bool bothCounts = true, char lineEnd = '\n');

}  // namespace diffscrub
