/*
 * Writes straight to `out`, from the whole diff down to file, chunk and line, without building the
 * text in memory first. The hunk counts go out as the model stores them and are not counted again
 * from the lines, so whoever edits a chunk's lines must have kept them right.
 */
#include "diffreader/diff_writing.h"

#include <charconv>

#include "diffreader/text_prefetch.h"

namespace diffscrub {

namespace {

const std::string_view separatorLine =
    "===================================================================";

// A number in the form of integerToText, made in place rather than in a string.
void writeNumber(TextOutput& out, int32_t value) {
  // The longest value, -2147483648, takes 11 characters, so the conversion always fits.
  char digits[12];
  auto result = std::to_chars(digits, digits + sizeof digits, value);
  out.write(std::string_view(digits, static_cast<size_t>(result.ptr - digits)));
}

}  // namespace

void writeMultipleDiffFiles(TextOutput& out, const TMultipleDiffFiles& files) {
  for (size_t k = 0; k < files.size(); ++k) {
    const TDiffFileEntry& entry = files[k];
    // Asks for the next file's texts while this one is written; the last file has no next.
    if (k + 1 < files.size()) prefetchTexts(files[k + 1].diff);
    // Only a lone entry without an index name goes without the index header; among several, even
    // an empty name gets one.
    if (files.size() > 1 || !entry.indexName.empty()) {
      out.write("Index: ");
      out.writeLine(entry.indexName);
      out.writeLine(separatorLine);
    }
    writeDiffFile(out, entry.diff);
  }
}

void writeDiffFile(TextOutput& out, const TDiffFile& file) {
  out.write("--- ");
  out.writeLine(file.oldFile);
  out.write("+++ ");
  out.writeLine(file.newFile);
  for (const TChunk& chunk : file.chunks) writeChunk(out, chunk);
}

void writeChunk(TextOutput& out, const TChunk& chunk) {
  out.write("@@ -");
  writeNumber(out, chunk.oldStart);
  out.write(',');
  writeNumber(out, chunk.oldCount);
  out.write(" +");
  writeNumber(out, chunk.newStart);
  out.write(',');
  writeNumber(out, chunk.newCount);
  out.write(" @@\n");
  // Three prefixes are enough, since the marker, kind 3, takes the other branch below.
  static constexpr char prefixes[] = {' ', '-', '+'};
  for (const TDiffLine& line : chunk.lines) {
    if (line.lineType == ltMissingNewLine) {
      out.writeLine(missingNewLineMarker);
    } else {
      out.writeLine(prefixes[line.lineType], line.text);
    }
  }
}

}  // namespace diffscrub
