/*
 * Takes diffs from text to model and back for tests. Reading runs the real reader over a string
 * and returns a copy of the model; writing runs the real writer into a string. The dump of a diff
 * is built on the dump of a chunk, and the GoogleTest printers use both. Reading sets the global
 * read flags and leaves them at their defaults, so flags a caller had set there are gone
 * afterwards.
 */
#include "diffreader/testing/diff_dump.h"

#include <cstdio>

#include "diffreader/diff_writing.h"

namespace diffscrub {

namespace {

std::string visible(std::string_view text) {
  std::string shown;
  for (char c : text) {
    // Where char is signed, a byte such as 0xC3 is negative and would count as below 32 without
    // the cast. A tab becomes \x09.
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
  std::string text = "@@ -" + std::to_string(chunk.oldStart) + "," +
                     std::to_string(chunk.oldCount) + " +" + std::to_string(chunk.newStart) + "," +
                     std::to_string(chunk.newCount) + " @@" + visible(chunk.heading) + "\n";
  static const char prefixes[] = {' ', '-', '+', '\\'};
  for (const TDiffLine& line : chunk.lines) {
    // The low two bits of the type pick the prefix, so the table must keep the order of the line
    // types.
    text += prefixes[line.lineType & 3];
    if (line.lineType != ltMissingNewLine) text += visible(line.text);
    text += '\n';
  }
  return text;
}

std::string dumpDiff(const TMultipleDiffFiles& files) {
  std::string text;
  for (const TDiffFileEntry& entry : files) {
    static const char* const forms[] = {"Index[", "Git[", "Text[", "Plain[", "Kept[", "Recursive["};
    text += forms[entry.form] + visible(entry.indexName) + "]\n";
    if (isKeptAsBytes(entry)) {
      // Stretches of bytes, shown a line at a time without the line ends.
      std::string bytes;
      for (const TLineText& stretch : entry.header) bytes += stretch.view();
      // One LF anywhere makes LF the line end, so the CR of a CR LF stays visible: "a\r\nb" gives
      // header[a\x0D] and header[b].
      const char end = bytes.find('\n') == std::string::npos ? '\r' : '\n';
      for (size_t at = 0; at < bytes.size();) {
        size_t stop = bytes.find(end, at);
        if (stop == std::string::npos) stop = bytes.size();
        text += "header[" + visible(std::string_view(bytes).substr(at, stop - at)) + "]\n";
        at = stop + 1;
      }
      continue;
    }
    for (const TLineText& line : entry.header) text += "header[" + visible(line) + "]\n";
    if (entry.hasFileLines) {
      text += "old[" + visible(entry.diff.oldFile) + "] new[" + visible(entry.diff.newFile) + "]\n";
    }
    for (const TChunk& chunk : entry.diff.chunks) text += dumpChunk(chunk);
    for (const TLineText& line : entry.propertyBlock) text += "property[" + visible(line) + "]\n";
  }
  return text;
}

TMultipleDiffFiles readDiffText(const std::string& bytes, TGlobalDiffReadFlags flags,
                                std::string* progress, size_t pieceSize) {
  // Read into small blocks, as a pipe is read, so that lines also stand at the ends of
  // blocks; the result is a copy, whose texts are its own.
  TMemorySource source(bytes, pieceSize);
  std::pmr::monotonic_buffer_resource blocks;
  TTextInput input(source, blocks, 16);
  TStringSink progressSink;
  TTextOutput progressOut(progressSink, 256, false);
  globalDiffReadFlags = flags;
  struct Restore {
    TStringSink& sink;
    TTextOutput& out;
    std::string* progress;
    // Runs when reading throws too, so the flags do not reach the next test. The flush must come
    // before the text is taken, and its exceptions stop here because one leaving a destructor ends
    // the program.
    ~Restore() {
      globalDiffReadFlags = {};
      try {
        out.flush();
      } catch (...) {
      }
      if (progress) *progress = sink.text();
    }
  } restore{progressSink, progressOut, progress};
  TMultipleDiffFiles result;
  readMultipleDiffFiles(input, result, progressOut);
  // The copy is spelled out: returning result by name would move it or build it in place, with
  // texts still pointing into blocks, which end here.
  return TMultipleDiffFiles(result);
}

std::string writtenDiff(const TMultipleDiffFiles& files, char lineEnd) {
  TStringSink sink;
  TTextOutput out(sink, 16, false);
  writeMultipleDiffFiles(out, files, lineEnd);
  out.flush();
  return sink.text();
}

TChunk chunkOf(int32_t oldStart, int32_t oldCount, int32_t newStart, int32_t newCount,
               std::initializer_list<std::string_view> lines) {
  TChunk chunk{oldStart, oldCount, newStart, newCount, {}};
  for (std::string_view line : lines) {
    // front() needs a character, so an empty context line is given as " ".
    switch (line.front()) {
      case ' ':
        chunk.lines.push_back({TLineText(line.substr(1)), ltBoth});
        break;
      case '-':
        chunk.lines.push_back({TLineText(line.substr(1)), ltOld});
        break;
      case '+':
        chunk.lines.push_back({TLineText(line.substr(1)), ltNew});
        break;
      default:
        chunk.lines.push_back({TLineText(), ltMissingNewLine});
    }
  }
  return chunk;
}

std::pair<int32_t, int32_t> counterDisagreement(const TChunk& chunk) {
  uint32_t oldSide = 0;
  uint32_t newSide = 0;
  for (const TDiffLine& line : chunk.lines) {
    oldSide += isOldSide(line.lineType);
    newSide += isNewSide(line.lineType);
  }
  // Unsigned subtraction wraps where a count of INT32_MIN would overflow a signed one. A count of
  // 3 with two lines on its side gives 1.
  return {static_cast<int32_t>(static_cast<uint32_t>(chunk.oldCount) - oldSide),
          static_cast<int32_t>(static_cast<uint32_t>(chunk.newCount) - newSide)};
}

void PrintTo(const TChunk& chunk, std::ostream* out) { *out << "\n" << dumpChunk(chunk); }

void PrintTo(const TDiffFileEntry& entry, std::ostream* out) {
  *out << "\n" << dumpDiff(TMultipleDiffFiles{entry});
}

}  // namespace diffscrub
