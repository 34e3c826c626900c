#include "diffreader/cleaning/kept_hunks.h"

namespace diffscrub {

void takeKeptBodyAsLines(TChunk& chunk) {
  // Context counts on both sides, so this is at most twice the lines, with room for a marker
  // after the last.
  chunk.lines.reserve(static_cast<size_t>(uint32_t(chunk.oldCount)) +
                      static_cast<uint32_t>(chunk.newCount) + 1);
  forEachKeptLine(chunk.keptBody, [&](TLineType type, std::string_view, std::string_view text) {
    chunk.lines.push_back({TLineText::borrowing(text), type});
  });
  chunk.keptAsRead = false;
  chunk.keptLeading = chunk.keptTrailing = 0;
  chunk.keptBody = {};
  chunk.keptChangesEnd = nullptr;
}

}  // namespace diffscrub
