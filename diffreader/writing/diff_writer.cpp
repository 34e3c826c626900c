// The writer's faces over the written form that the section pipeline makes: a whole model, a
// file or a chunk is appended to one and written out, so that every rule of the layout has
// one implementation.

#include "diffreader/writing/diff_writer.h"

#include <memory_resource>

#include "diffreader/writing/rendered_diff.h"

namespace diffscrub {

namespace {

// Renders with `append` and writes the result.
template <typename Append>
void writeRendered(TTextOutput& out, char lineEnd, Append append) {
  std::pmr::monotonic_buffer_resource store;
  TRenderedDiff rendered(store, lineEnd);
  append(rendered);
  rendered.write(out);
}

}  // namespace

void writeMultipleDiffFiles(TTextOutput& out, const TMultipleDiffFiles& files, char lineEnd) {
  writeRendered(out, lineEnd, [&](TRenderedDiff& rendered) {
    for (const TDiffFileEntry& entry : files) rendered.append(entry);
  });
}

void writeDiffFile(TTextOutput& out, const TDiffFile& file) {
  writeRendered(out, '\n',
                [&](TRenderedDiff& rendered) { rendered.appendFileLinesAndChunks(file, true); });
}

void writeChunk(TTextOutput& out, const TChunk& chunk, bool bothCounts, char lineEnd) {
  writeRendered(out, lineEnd,
                [&](TRenderedDiff& rendered) { rendered.appendChunkAlone(chunk, bothCounts); });
}

}  // namespace diffscrub
