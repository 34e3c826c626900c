#include "diffreader/writing/diff_writer.h"

#include <algorithm>

#include "conversions/number_text.h"
#include "diffreader/text_prefetch.h"
#include "diffreader/writing/section_layout.h"

namespace diffscrub {

namespace {

void writeLineEnded(TextOutput& out, std::string_view text, char lineEnd) {
  out.write(text);
  out.write(lineEnd);
}

void writeFileLinesAndChunks(TextOutput& out, const TDiffFile& file, bool bothCounts,
                             char lineEnd) {
  out.write("--- ");
  writeLineEnded(out, file.oldFile, lineEnd);
  out.write("+++ ");
  writeLineEnded(out, file.newFile, lineEnd);
  for (const TChunk& chunk : file.chunks) writeChunk(out, chunk, bothCounts, lineEnd);
}

void writeRange(TextOutput& out, int32_t start, int32_t count, bool bothCounts) {
  out.write(integerToText(start));
  if (bothCounts || count != 1) {
    out.write(',');
    out.write(integerToText(count));
  }
}

}  // namespace

void writeMultipleDiffFiles(TextOutput& out, const TMultipleDiffFiles& files, char lineEnd) {
  const auto sections = std::count_if(files.begin(), files.end(), isSection);
  const bool textWorthWriting = std::any_of(files.begin(), files.end(), [](const TDiffFileEntry& entry) {
    return entry.form == sfText && !holdsOnlyEmptyLines(entry.header);
  });
  if (sections == 0 && !textWorthWriting) return;
  const bool several = std::count_if(files.begin(), files.end(), countsAsIndexSection) > 1;
  TSectionTail tail;
  TTextTail textTail;
  for (size_t k = 0; k < files.size(); ++k) {
    const TDiffFileEntry& entry = files[k];
    if (k + 1 < files.size()) prefetchTexts(files[k + 1].diff);
    // Entries of text that follow each other had a section between them, which went.
    const bool afterText = k > 0 && files[k - 1].form == sfText;
    if (isKeptAsBytes(entry)) {
      if (entry.form == sfText) {
        out.write(afterText ? separatorBetweenTexts(textTail, entry.header, lineEnd)
                            : separatorBeforeText(tail, entry.header, lineEnd));
        if (!afterText) textTail = textTailAfter(tail);
        // A mail's diffstat goes where every section after it went.
        const bool sectionFollows = k + 1 < files.size() && files[k + 1].form != sfText;
        if (entry.diffstatAt != 0 && !sectionFollows) {
          const TVerbatimLines kept = textBefore(entry.header, entry.diffstatAt);
          noteTextLines(textTail, kept, lineEnd, k == 0);
          for (const TLineText& stretch : kept) out.write(stretch);
          tail = {};
          continue;
        }
        noteTextLines(textTail, entry.header, lineEnd, k == 0);
      }
      for (const TLineText& stretch : entry.header) out.write(stretch);
      tail = {};
      continue;
    }
    if (afterText) out.write(separatorBeforeSection(textTail, entry, lineEnd));
    const bool indexHeader = writesIndexHeader(entry, several, afterText);
    if (indexHeader) {
      out.write("Index: ");
      out.write(entry.indexName);
      if (entry.indexLineCr) out.write('\r');
      out.write(lineEnd);
      out.write(indexSeparatorLine);
      if (entry.separatorCr) out.write('\r');
      out.write(lineEnd);
    }
    for (const TLineText& line : entry.header) writeLineEnded(out, line, lineEnd);
    if (writesFileLines(entry))
      writeFileLinesAndChunks(out, entry.diff, writesBothCounts(entry, indexHeader, sections == 1), lineEnd);
    if (!entry.propertyBlock.empty()) {
      out.write(propertyGapLine(entry, lineEnd));
      for (const TLineText& line : entry.propertyBlock) writeLineEnded(out, line, lineEnd);
    }
    tail = tailOf(entry);
  }
}

void writeDiffFile(TextOutput& out, const TDiffFile& file) {
  writeFileLinesAndChunks(out, file, true, '\n');
}

void writeChunk(TextOutput& out, const TChunk& chunk, bool bothCounts, char lineEnd) {
  out.write("@@ -");
  writeRange(out, chunk.oldStart, chunk.oldCount, bothCounts);
  out.write(" +");
  writeRange(out, chunk.newStart, chunk.newCount, bothCounts);
  out.write(" @@");
  writeLineEnded(out, chunk.heading, lineEnd);
  static constexpr char prefixes[] = {' ', '-', '+'};
  for (const TDiffLine& line : chunk.lines) {
    if (line.lineType == ltMissingNewLine) {
      // A marker's text is what followed it on its line: nothing, or the CR of a CR LF end.
      out.write(missingNewLineMarker);
    } else {
      out.write(prefixes[line.lineType]);
    }
    writeLineEnded(out, line.text, lineEnd);
  }
}

}  // namespace diffscrub
