#include "diffreader/cleaning/kept_hunks.h"

namespace diffscrub {

void takeKeptBodyAsLines(TChunk& chunk) {
  size_t count = 0;
  for (char c : chunk.keptBody) count += c == chunk.keptBody.back() ? 1 : 0;
  // Room for a marker after the last line too.
  chunk.lines.reserve(chunk.lines.size() + count + 1);
  forEachKeptLine(chunk.keptBody, [&](TLineType type, std::string_view, std::string_view text) {
    chunk.lines.push_back({TLineText::borrowing(text), type});
  });
  chunk.keptAsRead = false;
  chunk.keptLeading = chunk.keptTrailing = 0;
  chunk.keptBody = {};
  chunk.keptChangesEnd = nullptr;
}

}  // namespace diffscrub
