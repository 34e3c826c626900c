#pragma once

#include <cstdint>
#include <memory_resource>
#include <string>
#include <string_view>
#include <vector>

#include "diffreader/model/line_text.h"

namespace diffscrub {

// The kind of one chunk line. A line is on the old side exactly when its ordinal is below 2.
enum TLineType : int32_t {
  ltBoth = 0,            // unchanged context, written with a leading blank
  ltOld = 1,             // removed, written with "-"
  ltNew = 2,             // added, written with "+"
  ltMissingNewLine = 3,  // the marker: the line before it has no newline at the end of its file
};

// One line of a chunk body, without its prefix and terminator.
struct TDiffLine {
  [[no_unique_address]] TLineText text;  // the kind below fits in its tail padding
  TLineType lineType = ltBoth;
  bool operator==(const TDiffLine&) const = default;
};
static_assert(sizeof(TDiffLine) == 16, "one line of a diff should stay small");

// A chunk's lines; like the texts, they take their memory from the default memory resource.
using TDiffLines = std::pmr::vector<TDiffLine>;

// How a chunk's heading follows the trimming of the context before it: the heading stays as
// read, or the last cut line that names a function becomes the heading, as the tool that made
// the diff writes one.
enum THeadingStyle : uint8_t {
  hsKept,  // not followed: diff -u, or a form none of whose hunks had a heading as read
  hsGit,   // git: 80 bytes of the line, blanks, tabs and CRs at its end left out
  hsDiff,  // diff -p: 40 bytes, vertical tabs and form feeds at its end left out too
  hsSvn,   // svn diff -x -p: 50 bytes, at the end as diff -p
};

// One hunk: the numbers of its header, as read, and its lines in input order.
struct TChunk {
  int32_t oldStart = 0;
  int32_t oldCount = 0;
  int32_t newStart = 0;
  int32_t newCount = 0;
  TDiffLines lines;
  // What followed the closing "@@" (diff -p, svn diff -x -p and git write the enclosing
  // function there), its leading blank included, and the header line's CR where its line
  // ends in CR LF; empty where nothing followed.
  TLineText heading{};
  // As read, the chunk had fewer unchanged lines after its last change than before its
  // first, or none after it where its file's chunks have context: the appliers then tie it
  // to the end of its file. Noted before the passes.
  bool tiedToEnd = false;
  // Noted before the passes, from the chunk's section.
  THeadingStyle headingStyle = hsKept;
  // The chunk is kept as read: no pass changes it, so its body is written as the bytes it
  // stands in, and its `lines` are empty. The reader decides so where it knows the passes
  // that follow (cleaning/kept_hunks.h).
  bool keptAsRead = false;
  // For a chunk kept as read: its unchanged lines before its first change and after its last
  // (it has a change), its body's bytes, line ends included, and where in them its last
  // change's line ends.
  uint32_t keptLeading = 0;
  uint32_t keptTrailing = 0;
  std::string_view keptBody{};
  const char* keptChangesEnd = nullptr;
  // A marker followed it as read, and was dropped as it was read: as read, the chunk ends in
  // that marker, not in unchanged lines.
  bool keptMarkerDropped = false;
  bool operator==(const TChunk&) const = default;
};

// A file's chunks; like the lines, they take their memory from the default memory resource.
using TChunks = std::pmr::vector<TChunk>;

// The diff of one file: what followed "--- " and "+++ " on its header lines, and its chunks.
// The names are line texts too, so that they can point into the input like the lines.
struct TDiffFile {
  TLineText oldFile;
  TLineText newFile;
  TChunks chunks;
  bool operator==(const TDiffFile&) const = default;
};

// Lines kept as they stand, without their terminators; or, for text, stretches of bytes.
using TVerbatimLines = std::pmr::vector<TLineText>;

// How a section is written around its chunks.
enum TSectionForm : uint8_t {
  sfIndex,      // an Index section: index header by the writer's rule, both counts of a range
  sfGit,        // opened by its "diff --git" line: no index header, file lines only while it
                // has chunks or never had any
  sfText,       // lines outside any section, or a section kept as it stands: only `header`
  sfPlain,      // a section of "--- "/"+++ " lines and hunks alone: no index header; both
                // counts of a range only where it is the one section written
  sfKept,       // a section kept as it stands (a merge's combined diff): `header` holds it as
                // an sfText entry's, and it is never dropped
  sfRecursive,  // opened by the "diff" line of diff -r or hg: that line in `header`, no index
                // header
};

// One file section of a multi-file diff; `indexName` is empty for a single-file diff.
//
// Real svn and git output add parts around the hunks that are kept verbatim; a plain
// section has none of them. The passes never look at them; the one rule that depends on
// them, whether a section without chunks stays, asks `changeInItself`.
struct TDiffFileEntry {
  TLineText indexName;
  TDiffFile diff;
  TSectionForm form = sfIndex;
  // False for a section without "---"/"+++" lines (an added empty file, a binary file).
  bool hasFileLines = true;
  // The section records a change without any hunk (properties, a binary or empty file, a
  // mode, a rename, a git section that came without hunks), or is text that is never dropped.
  bool changeInItself = false;
  // The input gave the section hunks (so its file lines go once they have all gone).
  bool hadChunks = false;
  // The index line and the separator line after it ended in CR LF, and are written so again.
  bool indexLineCr = false;
  bool separatorCr = false;
  // Lines before the file lines: svn's binary notice; git's "diff --git" line and extended
  // header lines. For an sfText entry, its text as stretches of bytes with their line ends,
  // written as they are.
  TVerbatimLines header{};
  // svn's "Property changes on:" block, written after the hunks with an empty line before it,
  // which ends in CR LF where the one read there did (or, where none was, the block's first).
  TVerbatimLines propertyBlock{};
  bool propertyGapCr = false;
  // For text that a section follows: where a mail's diffstat begins in it (its "---" line),
  // in bytes from its start, or 0 where it has none. It goes when every section up to the
  // next text goes, as a mail without a patch has none.
  size_t diffstatAt = 0;
  bool operator==(const TDiffFileEntry&) const = default;
};

// Whether the section stays when it has no chunk left.
inline bool isChangeInItself(const TDiffFileEntry& entry) { return entry.changeInItself; }

// Whether an entry is a section that git wrote, opened by its "diff --git" line.
inline bool isGitSection(const TDiffFileEntry& entry) { return entry.form == sfGit; }

// The whole diff, one entry per file section in input order.
using TMultipleDiffFiles = std::vector<TDiffFileEntry>;

// The marker line's text, recognised by the reader and written by the writer.
inline constexpr std::string_view missingNewLineMarker = "\\ No newline at end of file";

// The separator line that the writer puts after every index line; the reader takes any line
// of "=" there, this one most often.
inline constexpr std::string_view indexSeparatorLine =
    "===================================================================";

// Whether lines of a kind count on each side of a chunk's header.
inline bool isOldSide(TLineType type) { return type < 2; }
inline bool isNewSide(TLineType type) { return type == ltBoth || type == ltNew; }

// The positions of the last old-side and the last new-side line among a chunk's lines, or
// noSideEnd where a side has none.
inline constexpr size_t noSideEnd = SIZE_MAX;
struct TSideEnds {
  size_t lastOld = noSideEnd;
  size_t lastNew = noSideEnd;
};
inline TSideEnds sideEndsOf(const TDiffLines& lines) {
  TSideEnds ends;
  for (size_t k = lines.size();
       k-- > 0 && (ends.lastOld == noSideEnd || ends.lastNew == noSideEnd);) {
    if (ends.lastOld == noSideEnd && isOldSide(lines[k].lineType)) ends.lastOld = k;
    if (ends.lastNew == noSideEnd && isNewSide(lines[k].lineType)) ends.lastNew = k;
  }
  return ends;
}

}  // namespace diffscrub
