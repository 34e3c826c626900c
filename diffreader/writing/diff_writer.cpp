#include "diffreader/writing/diff_writer.h"

#include <algorithm>

#include "conversions/number_text.h"
#include "diffreader/model/text_prefetch.h"
#include "diffreader/writing/section_layout.h"

namespace diffscrub {

void writeMultipleDiffFiles(TextOutput& out, const TMultipleDiffFiles& files) {
  const bool several = std::count_if(files.begin(), files.end(), countsAsIndexSection) > 1;
  for (size_t k = 0; k < files.size(); ++k) {
    const TDiffFileEntry& entry = files[k];
    if (k + 1 < files.size()) prefetchTexts(files[k + 1].diff);
    if (writesIndexHeader(entry, several)) {
      out.write("Index: ");
      out.writeLine(entry.indexName);
      out.writeLine(indexSeparatorLine);
    }
    for (const TLineText& line : entry.header) out.writeLine(line);
    if (writesFileLines(entry)) writeDiffFile(out, entry.diff);
    if (!entry.propertyBlock.empty()) {
      out.write('\n');
      for (const TLineText& line : entry.propertyBlock) out.writeLine(line);
    }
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
  out.write(integerToText(chunk.oldStart));
  out.write(',');
  out.write(integerToText(chunk.oldCount));
  out.write(" +");
  out.write(integerToText(chunk.newStart));
  out.write(',');
  out.write(integerToText(chunk.newCount));
  out.write(" @@");
  out.writeLine(chunk.heading);
  static constexpr char prefixes[] = {' ', '-', '+'};
  for (const TDiffLine& line : chunk.lines) {
    if (line.lineType == ltMissingNewLine) {
      // A marker's text is what followed it on its line: nothing, or the CR of a CR LF end.
      out.write(missingNewLineMarker);
      out.writeLine(line.text);
    } else {
      out.writeLine(prefixes[line.lineType], line.text);
    }
  }
}

}  // namespace diffscrub
