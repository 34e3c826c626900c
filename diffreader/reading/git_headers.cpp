#include "diffreader/reading/git_headers.h"

#include "diffreader/reading/parse_error.h"
#include "diffreader/reading/progress_lines.h"
#include "diffreader/reading/section_sink.h"

namespace diffscrub {

bool namesLinkOrSubmodule(std::string_view modeLine) {
  modeLine = withoutCr(modeLine);
  return modeLine.ends_with(" 120000") || modeLine.ends_with(" 160000");
}

namespace {

// Whether a line is one of the base-85 data lines of a binary patch: a letter for the number
// of bytes it holds (A-Z for 1 to 26, a-z for 27 to 52), then five characters for every four
// of them.
bool isBinaryDataLine(std::string_view line) {
  line = withoutCr(line);
  if (line.empty()) return false;
  const char length = line.front();
  size_t bytes = 0;
  if (length >= 'A' && length <= 'Z') {
    bytes = static_cast<size_t>(length - 'A') + 1;
  } else if (length >= 'a' && length <= 'z') {
    bytes = static_cast<size_t>(length - 'a') + 27;
  } else {
    return false;
  }
  constexpr std::string_view digits =
      "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz!#$%&()*+-;<=>?@^_`{|}~";
  return line.size() == 1 + 5 * ((bytes + 3) / 4) &&
         line.find_first_not_of(digits, 1) == std::string_view::npos;
}

bool beginsBinaryPart(std::string_view line) {
  return line.starts_with("literal ") || line.starts_with("delta ");
}

}  // namespace

void readGitBinaryBlocks(TTextInput& input, TVerbatimLines& lines) {
  // One part, or two (the patch and its reverse) with one empty line between them; the block
  // ends before the first other line, which need not be an empty one.
  for (int part = 1;; ++part) {
    std::optional<std::string_view> line = input.peekLine();
    if (!line || !beginsBinaryPart(*line)) return;
    lines.push_back(TLineText::borrowing(input.readLine()));
    while ((line = input.peekLine()) && isBinaryDataLine(*line))
      lines.push_back(TLineText::borrowing(input.readLine()));
    if (part == 2 || !line || !isEmptyLine(*line)) return;
    // Whether the empty line stands between two parts shows in the line after it.
    const std::optional<std::string_view> after = input.peekSecondLine();
    if (!after || !beginsBinaryPart(*after)) return;  // the first line after the block
    lines.push_back(input.readLine().ends_with('\r') ? TLineText("\r") : TLineText());
  }
}

}  // namespace diffscrub
