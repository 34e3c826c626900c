#pragma once

// What of a section is written around its chunks: the rules that the writer and the written
// form share.

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "diffreader/diff_model.h"
#include "diffreader/model/git_header_lines.h"
#include "diffreader/model/line_grammar.h"

namespace diffscrub {

// Whether an entry is written with an index header: in the Index form, always when the diff
// has several entries of that form or text stands right before it, and for one alone when it
// has a name or parts of its own (without the header it would not read back as a section of
// the Index form, or text before it might read as its header).
inline bool writesIndexHeader(const TDiffFileEntry& entry, bool severalEntries,
                              bool afterText = false) {
  return entry.form == sfIndex &&
         (severalEntries || afterText || !entry.indexName.empty() || isChangeInItself(entry));
}

// Whether an entry's "--- " and "+++ " lines are written: a git section whose hunks have all
// gone must not have them, or it would not apply. (The "diff" line of diff -r without them
// would not read back as a section.)
inline bool writesFileLines(const TDiffFileEntry& entry) {
  return entry.hasFileLines &&
         (!isGitSection(entry) || !entry.diff.chunks.empty() || !entry.hadChunks);
}

// Whether an entry counts for the "several entries" of writesIndexHeader: text around the
// sections, and sections of other forms, do not.
inline bool countsAsIndexSection(const TDiffFileEntry& entry) { return entry.form == sfIndex; }

// Whether an entry is a section rather than text: without one, nothing is written.
inline bool isSection(const TDiffFileEntry& entry) { return entry.form != sfText; }

// Whether an entry's `header` holds stretches of bytes with their line ends.
inline bool isKeptAsBytes(const TDiffFileEntry& entry) {
  return entry.form == sfText || entry.form == sfKept;
}

// How the ranges of a chunk header are written: an Index section written with its index
// header, and the one section written where it has file lines alone (a single-file diff),
// write both counts; every other section writes them as diff and git do, a count of 1 left
// out. So the written form, read again, writes the same.
inline bool writesBothCounts(const TDiffFileEntry& entry, bool indexHeaderWritten,
                             bool loneSection) {
  return (entry.form == sfIndex && indexHeaderWritten) ||
         ((entry.form == sfIndex || entry.form == sfPlain) && loneSection);
}

// An empty line the writer makes, ended by `lineEnd`, with a CR before it where only LF ends
// lines and the line it stands for ended in CR LF.
inline std::string_view emptyLineEndedAs(bool crLf, char lineEnd) {
  if (lineEnd != '\n') return "\r";
  return crLf ? "\r\n" : "\n";
}

// The empty line written before a property block, ended as the one it stands for.
inline std::string_view propertyGapLine(const TDiffFileEntry& entry, char lineEnd) {
  return emptyLineEndedAs(entry.propertyGapCr, lineEnd);
}

// Where the written form stands after a section, for text written right after it.
struct TSectionTail {
  enum End { stOther, stGitHeader, stFileLines, stHunk } end = stOther;
  bool emptyLineGoes = false;  // an empty line after it is the section's own when read
};

inline TSectionTail tailOf(const TDiffFileEntry& entry) {
  if (isKeptAsBytes(entry) || !entry.propertyBlock.empty()) return {};
  if (!writesFileLines(entry)) {
    // A git section that ends in its header lines takes in the header lines after it.
    const bool gitHeader = isGitSection(entry) && (entry.header.size() == 1 ||
                                                   gitHeaderKind(entry.header.back()) != nullptr);
    return {gitHeader ? TSectionTail::stGitHeader : TSectionTail::stOther, false};
  }
  const bool emptyLineGoes = entry.form == sfIndex || entry.form == sfPlain;
  return {entry.diff.chunks.empty() ? TSectionTail::stFileLines : TSectionTail::stHunk,
          emptyLineGoes};
}

// The first two lines of text kept as stretches, without their line ends `lineEnd`.
inline std::pair<std::string_view, std::optional<std::string_view>> firstTextLines(
    const TVerbatimLines& stretches, char lineEnd) {
  std::optional<std::string_view> lines[2];
  size_t found = 0;
  for (const TLineText& stretch : stretches) {
    std::string_view rest = stretch.view();
    while (found < 2 && !rest.empty()) {
      size_t end = rest.find(lineEnd);
      lines[found++] = rest.substr(0, end);
      rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    }
    if (found == 2) break;
  }
  return {lines[0].value_or(std::string_view()), lines[1]};
}

// The last two lines of text written, their first bytes only, for the text or section that
// the output goes on with: where a section went between them, together they might read as
// the start of a section.
struct TTextTail {
  static constexpr size_t kept = 8;  // enough for every test of a section's start
  std::optional<std::string> beforeLast;
  std::optional<std::string> last;
  bool lastEndsInCr = false;
  // The section before the text ended in a hunk, and how many lines the text has (two for
  // two or more): one line after a hunk is judged with the line after it.
  bool afterHunk = false;
  size_t lines = 0;
};

// A tail for text that follows a section that ended so.
inline TTextTail textTailAfter(TSectionTail section) {
  TTextTail tail;
  tail.afterHunk = section.end == TSectionTail::stHunk;
  return tail;
}

// Notes the last lines of `text` after what `tail` holds (text written before it without a
// section between, or nothing). Where the text starts the input, a byte-order mark before its
// first line is no part of that line.
inline void noteTextLines(TTextTail& tail, const TVerbatimLines& text, char lineEnd,
                          bool startsInput = false) {
  std::optional<std::string> found[2];  // the last line, then the one before it
  size_t count = 0;
  // A stretch holds whole lines, each with its line end but for the input's very last one.
  for (auto stretch = text.rbegin(); stretch != text.rend() && count < 2; ++stretch) {
    std::string_view rest = stretch->view();
    if (rest.ends_with(lineEnd)) rest.remove_suffix(1);
    while (count < 2) {
      const size_t end = rest.rfind(lineEnd);
      std::string_view line = end == std::string_view::npos ? rest : rest.substr(end + 1);
      if (startsInput && end == std::string_view::npos && stretch + 1 == text.rend() &&
          line.starts_with(utf8ByteOrderMark)) {
        line.remove_prefix(utf8ByteOrderMark.size());
      }
      if (count == 0) tail.lastEndsInCr = line.ends_with('\r');
      found[count++] = std::string(line.substr(0, TTextTail::kept));
      if (end == std::string_view::npos) break;
      rest = rest.substr(0, end);
    }
  }
  if (count == 0) return;
  tail.lines = std::min<size_t>(tail.lines + count, 2);
  tail.beforeLast = count == 2 ? std::move(found[1]) : std::move(tail.last);
  tail.last = std::move(found[0]);
}

// Whether text holds nothing but line ends: where no section is written, such text is no
// description of anything, and nothing is written.
// A byte-order mark before the first line counts for nothing either.
inline bool holdsOnlyEmptyLines(const TVerbatimLines& text) {
  for (const TLineText& stretch : text) {
    std::string_view bytes = stretch.view();
    if (&stretch == &text.front() && bytes.starts_with(utf8ByteOrderMark)) {
      bytes.remove_prefix(utf8ByteOrderMark.size());
    }
    if (bytes.find_first_not_of("\r\n") != std::string_view::npos) return false;
  }
  return true;
}

// The first `size` bytes of text kept as stretches, as stretches that borrow them.
inline TVerbatimLines textBefore(const TVerbatimLines& text, size_t size) {
  TVerbatimLines before;
  for (const TLineText& stretch : text) {
    if (size == 0) break;
    const std::string_view part = stretch.view().substr(0, size);
    before.push_back(TLineText::borrowing(part));
    size -= part.size();
  }
  return before;
}

// The empty line that sets apart text written before a section from what follows, where a
// section went between them and together they would start a section; empty where none is
// needed. `first` and `second` are the lines that follow. The line ends as the text's last.
inline std::string_view separatorAfterText(const TTextTail& tail,
                                           std::optional<std::string_view> first,
                                           std::optional<std::string_view> second, char lineEnd) {
  const bool needed =
      startsSection(tail.last, first, second) ||
      (tail.last && isEmptyLine(*tail.last) && startsSection(tail.beforeLast, tail.last, first)) ||
      (tail.afterHunk && tail.lines == 1 && first && continuesHunk(*tail.last, first));
  return needed ? emptyLineEndedAs(tail.lastEndsInCr, lineEnd) : std::string_view();
}

// The same for text that follows text where a section went.
inline std::string_view separatorBetweenTexts(const TTextTail& tail, const TVerbatimLines& text,
                                              char lineEnd) {
  if (text.empty()) return {};
  auto [first, second] = firstTextLines(text, lineEnd);
  return separatorAfterText(tail, first, second, lineEnd);
}

// The same for a section that follows text: one that opens with its "--- " line may complete
// what the text ends with. (An Index section after text is written with its index header.)
inline std::string_view separatorBeforeSection(const TTextTail& tail, const TDiffFileEntry& entry,
                                               char lineEnd) {
  const bool opensWithFileLines =
      entry.form != sfIndex && entry.header.empty() && writesFileLines(entry);
  return opensWithFileLines ? separatorAfterText(tail, "--- ", std::nullopt, lineEnd)
                            : std::string_view();
}

// The empty line that sets text apart from the section written before it, where the text's
// first line would otherwise be read as part of that section; empty where none is needed.
// The line ends as the text's first line does.
inline std::string_view separatorBeforeText(TSectionTail tail, const TVerbatimLines& text,
                                            char lineEnd) {
  if (tail.end == TSectionTail::stOther || text.empty()) return {};
  auto [first, second] = firstTextLines(text, lineEnd);
  const bool needed = tail.end == TSectionTail::stGitHeader
                          ? continuesGitHeader(first)
                          : (tail.emptyLineGoes && isEmptyLine(first)) || first.starts_with('@') ||
                                (tail.end == TSectionTail::stHunk && continuesHunk(first, second));
  return needed ? emptyLineEndedAs(first.ends_with('\r'), lineEnd) : std::string_view();
}

}  // namespace diffscrub
