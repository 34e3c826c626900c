/*
 * Builds the dump from the inside out: each line's text is escaped, dumpChunk puts the lines under
 * a hunk header, and dumpDiff puts the chunks under their file's names. The PrintTo overloads
 * begin with a line break, so that the dump starts on its own line.
 */
#include "diffreader/diff_dump.h"

#include <cstdio>

namespace diffscrub {

namespace {

std::string visible(const std::string& text) {
  std::string shown;
  for (char c : text) {
    // Where char is signed, bytes from 0x80 are negative and would pass for control bytes without
    // the cast.
    if (static_cast<unsigned char>(c) < 32) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned>(c));
      shown += escaped;
    } else {
      shown += c;
    }
  }
  return shown;
}

}  // namespace

std::string dumpChunk(const TChunk& chunk) {
  std::string text = "@@ -" + std::to_string(chunk.oldStart) + "," + std::to_string(chunk.oldCount) +
                     " +" + std::to_string(chunk.newStart) + "," + std::to_string(chunk.newCount) +
                     " @@\n";
  static const char prefixes[] = {' ', '-', '+', '\\'};
  for (const TDiffLine& line : chunk.lines) {
    // The mask keeps the index inside the four prefixes whatever value the kind holds.
    text += prefixes[line.lineType & 3];
    if (line.lineType != ltMissingNewLine) text += visible(line.text);
    text += '\n';
  }
  return text;
}

std::string dumpDiff(const TMultipleDiffFiles& files) {
  std::string text;
  for (const TDiffFileEntry& entry : files) {
    text += "Index[" + visible(entry.indexName) + "]\n";
    text += "old[" + visible(entry.diff.oldFile) + "] new[" + visible(entry.diff.newFile) + "]\n";
    for (const TChunk& chunk : entry.diff.chunks) text += dumpChunk(chunk);
  }
  return text;
}

void PrintTo(const TChunk& chunk, std::ostream* out) { *out << "\n" << dumpChunk(chunk); }

void PrintTo(const TDiffFileEntry& entry, std::ostream* out) {
  *out << "\n" << dumpDiff(TMultipleDiffFiles{entry});
}

}  // namespace diffscrub
