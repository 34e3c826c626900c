// The markers of a chunk out of the way while its lines pair.
//
// A marker says that the line before it ends its file without a newline, and so it stands
// after the last line of each side that line is on. The pairing passes keep every side's
// lines in their order and never take a line off the old side, so once they are done the old
// side still ends with the line that had its marker. The new side ends either with its added
// line as read, which keeps its marker, or with an unchanged line that a removed line became:
// that one keeps the removed line's marker, which the old side's ending already puts back
// where that removed line was the old side's last. With oeUnended such a line pairs only with
// the new side's last line, so no line of the new side follows a line without its newline.

#include "diffreader/cleaning/file_endings.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace diffscrub {

TFileEndings takeFileEndings(TChunk& chunk) {
  TDiffLines& lines = chunk.lines;
  if (std::none_of(lines.begin(), lines.end(),
                   [](const TDiffLine& line) { return line.lineType == ltMissingNewLine; })) {
    return {};
  }
  const TSideEnds ends = sideEndsOf(lines);
  for (size_t k = 0; k < lines.size(); ++k) {
    if (lines[k].lineType != ltMissingNewLine) continue;
    const TLineType before = k > 0 ? lines[k - 1].lineType : ltMissingNewLine;
    if (before == ltMissingNewLine || (isOldSide(before) && k - 1 != ends.lastOld) ||
        (isNewSide(before) && k - 1 != ends.lastNew)) {
      return {};
    }
  }
  // Moved, so that a marker borrowed from the input stays where it stands there.
  TFileEndings endings;
  for (size_t k = 1; k < lines.size(); ++k) {
    if (lines[k].lineType != ltMissingNewLine) continue;
    const TLineType before = lines[k - 1].lineType;
    if (before == ltBoth) endings.newMarker = lines[k];
    endings.oldUnended = endings.oldUnended || isOldSide(before);
    endings.newUnended = endings.newUnended || isNewSide(before);
    (isOldSide(before) ? endings.oldMarker : endings.newMarker) = std::move(lines[k]);
  }
  // Markers are on neither side, so the counters stay as they are.
  std::erase_if(lines, [](const TDiffLine& line) { return line.lineType == ltMissingNewLine; });
  return endings;
}

void putFileEndingsBack(TChunk& chunk, TFileEndings endings) {
  if (!endings.oldUnended && !endings.newUnended) return;
  TDiffLines& lines = chunk.lines;
  const TSideEnds ends = sideEndsOf(lines);
  const bool oldMarker = endings.oldUnended && ends.lastOld != noSideEnd;
  const bool newMarker =
      endings.newUnended && ends.lastNew != noSideEnd && lines[ends.lastNew].lineType == ltNew;
  auto insertAfter = [&](size_t at, TDiffLine& marker) {
    lines.insert(lines.begin() + static_cast<ptrdiff_t>(at + 1), std::move(marker));
  };
  // The later one first, so that the earlier position still holds.
  if (newMarker && (!oldMarker || ends.lastNew > ends.lastOld)) {
    insertAfter(ends.lastNew, endings.newMarker);
    if (oldMarker) insertAfter(ends.lastOld, endings.oldMarker);
  } else {
    if (oldMarker) insertAfter(ends.lastOld, endings.oldMarker);
    if (newMarker) insertAfter(ends.lastNew, endings.newMarker);
  }
}

}  // namespace diffscrub
