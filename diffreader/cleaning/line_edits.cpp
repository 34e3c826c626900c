#include "diffreader/cleaning/line_edits.h"

#include "runtime/wrapping.h"

namespace diffscrub {

namespace {

// Adds `step` to the counters of the sides that lines of `type` are on.
void countSides(TChunk& chunk, TLineType type, int32_t step) {
  if (isOldSide(type)) chunk.oldCount = wrappingAdd(chunk.oldCount, step);
  if (isNewSide(type)) chunk.newCount = wrappingAdd(chunk.newCount, step);
}

}  // namespace

void setLineType(TChunk& chunk, size_t index, TLineType type) {
  TDiffLine& line = chunk.lines[index];
  countSides(chunk, line.lineType, -1);
  line.lineType = type;
  countSides(chunk, type, 1);
}

void deleteLine(TChunk& chunk, size_t index) {
  countSides(chunk, chunk.lines[index].lineType, -1);
  chunk.lines.erase(chunk.lines.begin() + static_cast<ptrdiff_t>(index));
}

}  // namespace diffscrub
