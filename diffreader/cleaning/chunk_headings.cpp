#include "diffreader/cleaning/chunk_headings.h"

namespace diffscrub {

namespace {

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The bytes of a line that each style keeps.
constexpr size_t maxWidth = 80;
size_t widthOf(THeadingStyle style) {
  switch (style) {
    case hsGit:
      return maxWidth;
    case hsDiff:
      return 40;
    case hsSvn:
      return 50;
    case hsKept:
      break;
  }
  return 0;
}

// Whether a byte at the end of a heading goes: git takes blanks, tabs, CRs and LFs there;
// diff and svn every byte that the C library calls space, vertical tab and form feed too.
bool endsHeading(char c, THeadingStyle style) {
  if (c == ' ' || c == '\t' || c == '\r' || c == '\n') return true;
  return style != hsGit && (c == '\v' || c == '\f');
}

}  // namespace

bool namesFunction(std::string_view line) {
  return !line.empty() &&
         (isAsciiLetter(line.front()) || line.front() == '_' || line.front() == '$');
}

void takeHeadingFromCutLines(TChunk& chunk, size_t cut) {
  if (chunk.headingStyle == hsKept) return;
  for (size_t at = cut; at-- > 0;) {
    // Only unchanged lines are cut before a hunk, and they hold their old text.
    if (takeHeadingFromCutLine(chunk, chunk.lines[at].text.view())) return;
  }
}

bool takeHeadingFromCutLine(TChunk& chunk, std::string_view line) {
  if (!namesFunction(line)) return false;
  std::string_view name = line.substr(0, widthOf(chunk.headingStyle));
  // git does not cut a UTF-8 character in two: its bytes after the first go with it.
  if (chunk.headingStyle == hsGit) {
    while (!name.empty() && name.size() < line.size() &&
           (static_cast<unsigned char>(line[name.size()]) & 0xC0) == 0x80) {
      name.remove_suffix(1);
    }
  }
  if (name.empty()) return false;
  while (endsHeading(name.back(), chunk.headingStyle))
    name.remove_suffix(1);  // its first byte stays
  // A blank before the name, as the tools write it; the header line keeps its line end, so
  // a CR before its LF stays.
  char heading[maxWidth + 2] = {' '};
  name.copy(heading + 1, name.size());
  size_t size = name.size() + 1;
  if (chunk.heading.view().ends_with('\r')) heading[size++] = '\r';
  chunk.heading = TLineText(std::string_view(heading, size));
  return true;
}

}  // namespace diffscrub
