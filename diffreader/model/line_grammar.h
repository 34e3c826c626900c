#pragma once

// What the reader and the writer both need to know of how a line is read: which lines start
// a section, and which lines right after a hunk would still be taken as part of it. The writer
// asks so that text it puts after a section, or after other text, reads back as text.

#include <optional>
#include <string_view>

#include "runtime/ascii.h"

namespace diffscrub {

// `line` without the CR that ends it: where only LF ends lines, a CR right before the LF
// belongs to the line's end, which is written back as read, and is no part of what is
// recognised or named.
inline std::string_view withoutCr(std::string_view line) {
  return line.ends_with('\r') ? line.substr(0, line.size() - 1) : line;
}

// The byte-order mark that some editors put before UTF-8 text: kept as text before the
// input's first line, and no part of it.
inline constexpr std::string_view utf8ByteOrderMark = "\xEF\xBB\xBF";

// Whether a line holds nothing but its line end.
inline bool isEmptyLine(std::string_view line) { return withoutCr(line).empty(); }

// Whether `line` begins with `prefix`, ASCII letters compared without regard to case.
inline bool beginsWith(std::string_view line, std::string_view prefix) {
  return beginsWithIgnoringAsciiCase(line, prefix);
}

// Whether a line is an index line's separator: "=" bytes alone, at least one.
inline bool isSeparatorLine(std::string_view line) {
  line = withoutCr(line);
  return !line.empty() && line.find_first_not_of('=') == std::string_view::npos;
}

// Whether a line opens a section of git's own on its own: a git diff, or a merge's combined
// diff.
inline bool beginsGitDiffLine(std::string_view line) { return line.starts_with("diff --git "); }
inline bool beginsCombinedDiffLine(std::string_view line) {
  return line.starts_with("diff --cc ") || line.starts_with("diff --combined ");
}

// Whether the lines `last`, `first` and `second` (each there or not), standing one after the
// other outside any section, start a section at `last`: an index line followed by a separator
// or by an empty line and a "--- " line; a "diff " line followed by a "--- " line; a "--- "
// line followed by a "+++ " line. The first bytes of `last` are enough.
inline bool startsSection(std::optional<std::string_view> last,
                          std::optional<std::string_view> first,
                          std::optional<std::string_view> second) {
  if (!last || !first) return false;
  if (beginsWithIgnoringAsciiCase(*last, "Index:")) {
    return isSeparatorLine(*first) ||
           (isEmptyLine(*first) && second && second->starts_with("--- "));
  }
  return (last->starts_with("diff ") && first->starts_with("--- ")) ||
         (last->starts_with("--- ") && first->starts_with("+++ "));
}

// Whether a line is the one that a mail puts before its signature ("-- ", or "--" where the
// blank was stripped on the way).
inline bool isSignatureLine(std::string_view line) {
  line = withoutCr(line);
  return line == "--" || line == "-- ";
}

// Whether `line`, right after a hunk whose counts are met, could only continue that hunk, so
// that taking it for anything else would change what the patch does: a line beginning with
// "+", "\" (the one marker a hunk takes is taken before) or "-" (other than a signature line),
// or with a blank when the line after it is a hunk header. A line beginning with a blank
// otherwise is ignored by the appliers too, and read as text.
inline bool continuesHunk(std::string_view line, std::optional<std::string_view> next) {
  if (line.empty()) return false;
  switch (line.front()) {
    case '+':
    case '\\':
      return true;
    case '-':
      return !isSignatureLine(line);
    case ' ':
      return next && next->starts_with("@@");
    default:
      return false;
  }
}

}  // namespace diffscrub
