#include "diffreader/cleaning/shape_as_read.h"

#include <algorithm>
#include <string_view>

#include "diffreader/cleaning/context_trimming.h"
#include "diffreader/cleaning/line_comparison.h"
#include "diffreader/cleaning/pass_forms.h"

namespace diffscrub {

namespace {

// The unchanged lines before a chunk's first change and after its last, as context_trimming
// counts them in the chunk as read, also for a chunk kept as read (whose marker, where it had
// one, ended it).
size_t leadingContextOf(const TChunk& chunk) {
  return chunk.keptAsRead ? chunk.keptLeading : leadingContext(chunk.lines);
}
size_t trailingContextOf(const TChunk& chunk) {
  if (!chunk.keptAsRead) return trailingContext(chunk.lines);
  return chunk.keptMarkerDropped ? 0 : chunk.keptTrailing;
}

// Whether a heading as read names something, rather than being empty, blanks or the CR of
// its line end.
bool hasHeading(const TChunk& chunk) {
  const std::string_view heading = chunk.heading.view();
  return std::any_of(heading.begin(), heading.end(), [](char c) { return !isWhiteSpace(c); });
}

}  // namespace

void noteContextShape(TDiffFile& file, TContextSeen& seen) {
  // A chunk without context after its changes, in a diff made with context (not one made
  // without any, as diff -U0 makes them), reaches the end of its file: the appliers tie it
  // there too. What the diff was made with shows in its chunks, this file's or earlier ones.
  bool context = false;
  bool noneAfter = false;
  for (TChunk& chunk : file.chunks) {
    const size_t leading = leadingContextOf(chunk);
    // A chunk kept as read has a change.
    const bool change = chunk.keptAsRead || leading != chunk.lines.size();
    const size_t trailing = change ? trailingContextOf(chunk) : leading;
    chunk.tiedToEnd = trailing < leading;
    context = context || (change && (leading > 0 || trailing > 0));
    noneAfter = noneAfter || (change && trailing == 0);
  }
  if (noneAfter && !context && !seen.shownInPart) seen.dependedOnBefore = true;
  seen.shownInPart = seen.shownInPart || context;
  seen.any = seen.any || context;
  if (!seen.any || !noneAfter) return;
  for (TChunk& chunk : file.chunks)
    chunk.tiedToEnd = chunk.tiedToEnd || trailingContextOf(chunk) == 0;
}

void noteContextShape(TMultipleDiffFiles& files) {
  TContextSeen seen;
  onEachFile(files, [&](TDiffFile& file) { noteContextShape(file, seen); });
}

void noteHeadingStyle(TDiffFileEntry& entry) {
  THeadingStyle style = hsKept;
  if (isGitSection(entry)) {
    style = hsGit;
  } else {
    bool headings = false;
    for (const TChunk& chunk : entry.diff.chunks) headings = headings || hasHeading(chunk);
    // diff -r and hg sections are opened by their "diff" line, plain ones by "--- " alone;
    // both are made by diff or by a tool that cuts headings as it does.
    if (headings) style = entry.form == sfIndex ? hsSvn : hsDiff;
  }
  for (TChunk& chunk : entry.diff.chunks) chunk.headingStyle = style;
}

void noteHeadingStyle(TMultipleDiffFiles& files) {
  onEachEntry(files, [](TDiffFileEntry& entry) { noteHeadingStyle(entry); });
}

}  // namespace diffscrub
