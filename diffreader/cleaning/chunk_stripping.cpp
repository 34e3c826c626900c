// Marker, chunk and file stripping. Each pass removes the elements it selects in one sweep
// (erase_if) instead of one deletion per element from the last to the first: the survivors
// keep their order either way, and a sweep does not shift the rest once per removal.

#include "diffreader/cleaning/chunk_stripping.h"

#include <algorithm>

#include "diffreader/cleaning/pass_forms.h"

namespace diffscrub {

void stripFileEnding(TChunk& chunk) {
  // Markers are on neither side, so the counters stay as they are.
  std::erase_if(chunk.lines,
                [](const TDiffLine& line) { return line.lineType == ltMissingNewLine; });
}

void stripFileEnding(TDiffFile& file) {
  onEachChunk(file, [](TChunk& chunk) { stripFileEnding(chunk); });
}

void stripFileEnding(TMultipleDiffFiles& files) {
  onEachFile(files, [](TDiffFile& file) { stripFileEnding(file); });
}

bool isUnmodifiedChunk(const TChunk& chunk) {
  // A chunk is kept as read only where it has a change.
  return !chunk.keptAsRead &&
         std::none_of(chunk.lines.begin(), chunk.lines.end(), [](const TDiffLine& line) {
           return line.lineType == ltOld || line.lineType == ltNew;
         });
}

void deleteChunk(TDiffFile& file, size_t index) {
  file.chunks.erase(file.chunks.begin() + static_cast<ptrdiff_t>(index));
}

void stripUnmodifiedChunks(TDiffFile& file) { std::erase_if(file.chunks, isUnmodifiedChunk); }

void stripUnmodifiedChunks(TMultipleDiffFiles& files) {
  onEachFile(files, [](TDiffFile& file) { stripUnmodifiedChunks(file); });
}

void deleteFileEntry(TMultipleDiffFiles& files, size_t index) {
  files.erase(files.begin() + static_cast<ptrdiff_t>(index));
}

void stripUnmodifiedFiles(TMultipleDiffFiles& files) {
  std::erase_if(files, [](const TDiffFileEntry& entry) {
    return entry.diff.chunks.empty() && !isChangeInItself(entry);
  });
}

}  // namespace diffscrub
