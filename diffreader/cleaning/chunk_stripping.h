#pragma once

// Marker, chunk and file stripping.

#include <cstddef>

#include "diffreader/diff_model.h"

namespace diffscrub {

// Removes every "\ No newline at end of file" line.
void stripFileEnding(TChunk& chunk);
void stripFileEnding(TDiffFile& file);
void stripFileEnding(TMultipleDiffFiles& files);

// True when the chunk holds no removed and no added line.
bool isUnmodifiedChunk(const TChunk& chunk);

// Removes chunk `index` of the file.
void deleteChunk(TDiffFile& file, size_t index);

// Removes the chunks that hold no change; the files stay, possibly without chunks.
void stripUnmodifiedChunks(TDiffFile& file);
void stripUnmodifiedChunks(TMultipleDiffFiles& files);

// Removes entry `index` with its whole diff.
void deleteFileEntry(TMultipleDiffFiles& files, size_t index);

// Removes the entries that have no chunk, unless they are a change in themselves.
void stripUnmodifiedFiles(TMultipleDiffFiles& files);

}  // namespace diffscrub
