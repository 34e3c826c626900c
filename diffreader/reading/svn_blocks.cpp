#include "diffreader/reading/svn_blocks.h"

namespace diffscrub {

bool beginsPropertyBlock(std::string_view line) {
  return beginsWith(line, "Property changes on: ");
}

bool beginsBinaryNotice(std::string_view line) { return beginsWith(line, "Cannot display: "); }

void readPropertyBlock(TTextInput& input, std::string_view firstLine, TVerbatimLines& block) {
  // Property values are hunk lines with prefixes, so an empty line or one that looks like a
  // hunk header belongs to the block like any other; only an index line ends it.
  block.push_back(TLineText::borrowing(firstLine));
  for (std::optional<std::string_view> next;
       (next = input.peekLine()) && !beginsWith(*next, "Index:");) {
    block.push_back(TLineText::borrowing(input.readLine()));
  }
}

void readBinaryNotice(TTextInput& input, std::string_view firstLine, TVerbatimLines& notice,
                      bool& gapCr) {
  notice.push_back(TLineText::borrowing(firstLine));
  // Empty lines are held back until it is known what follows them: the one that svn writes
  // before a property block is the block's, and the writer puts it back there. They are
  // kept as they ended, with the CR of a CR LF end.
  TVerbatimLines held;
  auto keepHeld = [&](size_t count) {
    for (size_t k = 0; k < count; ++k) notice.push_back(std::move(held[k]));
    held.clear();
  };
  for (std::optional<std::string_view> next; (next = input.peekLine());) {
    if (beginsPropertyBlock(*next)) {
      gapCr = (held.empty() ? *next : held.back().view()).ends_with('\r');
      keepHeld(held.empty() ? 0 : held.size() - 1);
      return;
    }
    if (beginsWith(*next, "Index:")) break;
    const std::string_view line = input.readLine();
    if (isEmptyLine(line)) {
      held.push_back(TLineText(line));
      continue;
    }
    keepHeld(held.size());
    notice.push_back(TLineText::borrowing(line));
  }
  keepHeld(held.size());
}

}  // namespace diffscrub
