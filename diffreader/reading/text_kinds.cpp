#include "diffreader/reading/text_kinds.h"

#include <algorithm>
#include <array>
#include <string>

#include "diffreader/model/line_grammar.h"

namespace diffscrub {

namespace {

// Calls `visit` with each line of text kept as stretches, without its line end, until it
// returns false. A line never spans two stretches.
template <typename Visit>
void forEachTextLine(const TVerbatimLines& text, char lineEnd, Visit visit) {
  for (const TLineText& stretch : text) {
    std::string_view rest = stretch.view();
    while (!rest.empty()) {
      const size_t end = rest.find(lineEnd);
      if (!visit(rest.substr(0, end))) return;
      rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    }
  }
}

// The first bytes of the text, up to `most` of them.
std::string textStart(const TVerbatimLines& text, size_t most) {
  std::string start;
  for (const TLineText& stretch : text) {
    if (start.size() >= most) break;
    start.append(stretch.view().substr(0, most - start.size()));
  }
  return start;
}

bool isCompressed(std::string_view start) {
  constexpr std::array<std::string_view, 3> magics = {std::string_view("\x1F\x8B", 2),
                                                      std::string_view("\xFD"
                                                                       "7zXZ\x00",
                                                                       6),
                                                      std::string_view("\x28\xB5\x2F\xFD", 4)};
  const bool bzip2 =
      start.starts_with("BZh") && start.size() > 3 && start[3] >= '1' && start[3] <= '9';
  return bzip2 || std::any_of(magics.begin(), magics.end(),
                              [&](std::string_view magic) { return start.starts_with(magic); });
}

// A byte-order mark, or a first line whose every other byte is NUL, as ASCII text in UTF-16
// reads.
bool isUtf16(std::string_view start, std::string_view firstLine) {
  if (start.starts_with("\xFF\xFE") || start.starts_with("\xFE\xFF")) return true;
  if (firstLine.size() < 2) return false;
  auto nulEverySecondByteFrom = [&](size_t from) {
    for (size_t at = from; at < firstLine.size(); at += 2) {
      if (firstLine[at] != '\0') return false;
    }
    return true;
  };
  return nulEverySecondByteFrom(0) || nulEverySecondByteFrom(1);
}

// `line` without the colour sequences "ESC [ ... m" that a terminal takes out.
std::string withoutColours(std::string_view line) {
  std::string plain;
  plain.reserve(line.size());
  for (size_t at = 0; at < line.size(); ++at) {
    if (line[at] == '\x1B' && at + 1 < line.size() && line[at + 1] == '[') {
      const size_t end = line.find('m', at + 2);
      if (end != std::string_view::npos) {
        at = end;
        continue;
      }
    }
    plain.push_back(line[at]);
  }
  return plain;
}

// Whether a coloured line, its colours taken out, starts a section with the lines after it.
bool isColouredDiff(const TVerbatimLines& text, char lineEnd) {
  // The window of the last three lines, colours taken out, and whether the first is coloured.
  std::array<std::optional<std::string>, 3> window;
  std::array<bool, 3> coloured{};
  bool found = false;
  auto startsAtFirst = [&] {
    if (!coloured[0] || !window[0]) return false;
    const std::string_view first = *window[0];
    return beginsGitDiffLine(first) || beginsCombinedDiffLine(first) ||
           startsSection(first, window[1], window[2]);
  };
  // Moves the window on by `line`, or by nothing after the last line.
  auto push = [&](std::optional<std::string_view> line) {
    window[0] = std::move(window[1]);
    window[1] = std::move(window[2]);
    coloured[0] = coloured[1];
    coloured[1] = coloured[2];
    coloured[2] = line && line->find('\x1B') != std::string_view::npos;
    window[2].reset();
    if (line) window[2] = coloured[2] ? withoutColours(*line) : std::string(*line);
    return startsAtFirst();
  };
  forEachTextLine(text, lineEnd, [&](std::string_view line) { return !(found = push(line)); });
  for (size_t left = 0; left < 2 && !found; ++left) found = push(std::nullopt);
  return found;
}

constexpr size_t binaryLookahead = 8192;

}  // namespace

bool isNoticeLine(std::string_view line) {
  line = withoutCr(line);
  if (line.empty()) return false;
  switch (line.front()) {
    case 'O':
      return line.starts_with("Only in ") && line.find(": ") != std::string_view::npos;
    case 'B':
      return (line.starts_with("Binary files ") && line.ends_with(" differ")) ||
             (line.starts_with("Binary file ") && line.ends_with(" has changed"));
    case 'F':
      return (line.starts_with("Files ") && line.ends_with(" differ")) ||
             (line.starts_with("File ") && line.find(" is a ") != std::string_view::npos &&
              line.find(" while file ") != std::string_view::npos);
    case 'S':
      return line.starts_with("Submodule ") && line.ends_with(":") &&
             line.find("..") != std::string_view::npos;
    default:
      return false;
  }
}

std::optional<std::string_view> unreadableDiffReason(const TVerbatimLines& text, char lineEnd) {
  const std::string start = textStart(text, binaryLookahead);
  if (isCompressed(start)) return "it is compressed";
  const std::string_view firstLine =
      withoutCr(std::string_view(start).substr(0, start.find(lineEnd)));
  if (isUtf16(start, firstLine)) return "it is UTF-16";
  if (start.find('\0') != std::string::npos) return "it holds NUL bytes";
  if (isColouredDiff(text, lineEnd)) return "it is coloured; run git with --no-color";
  return std::nullopt;
}

}  // namespace diffscrub
