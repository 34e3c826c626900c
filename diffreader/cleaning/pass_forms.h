#pragma once

// The file and whole-diff forms of the passes: one loop each, over a file's chunks in order
// and over the diff's files in order, that every pass's chunk or file form runs in.

#include "diffreader/diff_model.h"

namespace diffscrub {

template <typename ChunkForm>
void onEachChunk(TDiffFile& file, ChunkForm chunkForm) {
  for (TChunk& chunk : file.chunks) chunkForm(chunk);
}

template <typename EntryForm>
void onEachEntry(TMultipleDiffFiles& files, EntryForm entryForm) {
  for (TDiffFileEntry& entry : files) entryForm(entry);
}

template <typename FileForm>
void onEachFile(TMultipleDiffFiles& files, FileForm fileForm) {
  onEachEntry(files, [&](TDiffFileEntry& entry) { fileForm(entry.diff); });
}

}  // namespace diffscrub
