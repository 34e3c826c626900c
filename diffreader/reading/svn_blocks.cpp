#include "diffreader/reading/svn_blocks.h"

namespace diffscrub {

bool beginsPropertyBlock(std::string_view line) {
  return beginsWith(line, "Property changes on: ");
}

bool beginsBinaryNotice(std::string_view line) { return beginsWith(line, "Cannot display: "); }

std::string_view readPropertyBlock(TextInput& input, std::string_view firstLine,
                                   TVerbatimLines& block) {
  // Property values are hunk lines with prefixes, so an empty line or one that looks like a
  // hunk header belongs to the block like any other; only an index line ends it.
  block.push_back(keptText(input, firstLine));
  while (!input.atEnd()) {
    std::string_view line = input.readLine();
    if (beginsWith(line, "Index:")) return line;
    block.push_back(keptText(input, line));
  }
  return {};
}

std::string_view readBinaryNotice(TextInput& input, std::string_view firstLine,
                                  TVerbatimLines& notice) {
  notice.push_back(keptText(input, firstLine));
  // Empty lines are held back until it is known what follows them: the one that svn writes
  // before a property block is the block's, and the writer puts it back there.
  size_t emptyLines = 0;
  auto keepEmptyLines = [&](size_t count) { notice.resize(notice.size() + count); };
  while (!input.atEnd()) {
    std::string_view line = input.readLine();
    if (beginsPropertyBlock(line)) {
      keepEmptyLines(emptyLines > 0 ? emptyLines - 1 : 0);
      return line;
    }
    if (line.empty()) {
      ++emptyLines;
      continue;
    }
    keepEmptyLines(emptyLines);
    emptyLines = 0;
    if (beginsWith(line, "Index:")) return line;
    notice.push_back(keptText(input, line));
  }
  keepEmptyLines(emptyLines);
  return {};
}

}  // namespace diffscrub
