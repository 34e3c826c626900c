// Re-alignment of a chunk's lines.
//
// The plain pass pairs a removed line only with the line at the same place after its run, so
// lines that a diff tool interleaved with lines that happen to be equal anyway (closing braces,
// blank lines) or shifted by one stay changed. Here the chunk's old side and new side are
// aligned afresh by a shortest edit script, whose matches become the unchanged lines.
//
// The plain pass runs first, again on its own result until that no longer changes (up to
// settleRounds times, identical_lines.h), and the result is kept whenever it is as short as
// the best script, so a chunk that it already cleans comes out as the settled plain pass
// leaves it. Most chunks are settled without a search: a result that leaves only removed or
// only added lines is as short as any, and so is one whose removed lines equal none of its
// added lines (see changesLeft). A small chunk's lines are noted before the pass as views of
// their texts, by a walk that does nothing else, since nearly every chunk is then settled by
// the pass alone: where every text is borrowed from the input they stay valid whatever the
// pass does, and the pass runs on the chunk itself; otherwise it runs on a copy that borrows
// the chunk's texts. A large chunk is not noted where all its texts are borrowed: the search
// reads the chunk as it is before the pass, and a script that may beat the pass waits aside
// (see alignAsRead).
//
// The script, and the tie rule among shortest ones: the common front of the sides (short of
// the last line, where the chunk ends with an unchanged one) and then their common back are
// matched; in what is left, lines whose compared text (with whether a marker follows) no
// line of the other side has are changes; among the shortest scripts of the rest, the one of
// exact_script.h: from the front, equal lines are matched, and otherwise a removal comes
// before an addition where both lead to a shortest script. Those steps never change the
// number of changes, and they keep the unchanged lines that a chunk begins and ends with. The
// search is exact: a bit-parallel table or the greedy search, within room for a few cells a
// line; for a chunk that neither fits, a script anchored on the lines that stand once on each
// side is taken where it has fewer changes than the plain result. The search's result then goes
// through the plain pass until settled as well, so an output read again gives itself (but
// for chunks built to need more than settleRounds runs).
//
// The steps, each in a file of its own: the lines noted, keyed and numbered by classes of
// equal lines (line_classes.h); the script between the sides (edit_script.h); here, whether
// a chunk is aligned at all, whether the script beats the plain pass, and the rebuilding.
//
// Where the old side ends its file without a newline and its marker is out of the way
// (oeUnended), its last line may match only the new side's last line: it is keyed as if a
// marker followed it, which gives it a class of its own, and where it equals the new side's
// last line the common back matches the two first. A shortest script may always match two
// equal last lines, so the script stays a shortest one under that rule.

#include "diffreader/cleaning/line_realignment.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <utility>

#include "diffreader/cleaning/cleaning_workspace.h"
#include "diffreader/cleaning/pass_forms.h"

namespace diffscrub {

namespace {

// From how many lines a chunk's keys are met before its lines are noted, to tell whether its
// changes share any (see inputChangesShareKeys).
constexpr size_t keyMeetingFrom = 4096;

// Whether the old side's last line, where it ends without its newline, is a removed line
// that equals the new side's last line, which its key alone does not tell.
bool lastLinesMayMatch(const TDiffLines& lines, TSideEnds unended, TWhiteSpaceIgnore ignore) {
  if (unended.lastOld == noSideEnd || unended.lastNew == noSideEnd ||
      lines[unended.lastOld].lineType != ltOld) {
    return false;
  }
  return linesEqual(lines[unended.lastOld].text, lines[unended.lastNew].text, ignore);
}

// Whether the plain pass is sure to leave no removed line: where every removed run is
// followed at once by as many added lines or more whose texts equal the run's in order, and
// no marker stands in the chunk, the pass pairs each removed line with its added one. A
// result with only added lines is as short as any script (a re-indented block is so), and
// is found without the lines noted or their keys taken.
bool plainPassLeavesNoRemovedLine(const TDiffLines& lines, TWhiteSpaceIgnore ignore) {
  const size_t count = lines.size();
  for (size_t k = 0; k < count;) {
    if (lines[k].lineType == ltMissingNewLine) return false;
    if (lines[k].lineType != ltOld) {
      ++k;
      continue;
    }
    size_t added = k;
    while (added < count && lines[added].lineType == ltOld) ++added;
    const size_t removed = added - k;
    for (size_t pair = 0; pair < removed; ++pair, ++added) {
      if (added == count || lines[added].lineType != ltNew ||
          !linesEqual(lines[k + pair].text, lines[added].text, ignore)) {
        return false;
      }
    }
    k = added;
  }
  return true;
}

// Whether a removed line of the chunk as read may match one of its added lines, by their
// keys; the plain pass only ever shortens it, so without such a pair its result is as
// short as any.
bool inputChangesShareKeys(const TDiffLines& lines, TLineClassArrays& arrays) {
  return arrays.keyMeeting.meetSets([&](auto give) {
    for (size_t k = 0; k < lines.size(); ++k) {
      const TLineType type = lines[k].lineType;
      if (type == ltOld || type == ltNew) give(arrays.keys[k], type == ltNew);
    }
  });
}

// A chunk to align: whether its lines are noted (or left as they are, see alignAsRead),
// whether some text is its own, and its old side's last line where that ends without its
// newline.
struct TChunkToAlign {
  bool noted;
  bool textsOwned;
  size_t unendedOld;
};

// The chunk noted for aligning, or none where the settled plain pass gives the result without
// a search. A large chunk has its keys taken here, from its lines as read.
std::optional<TChunkToAlign> chunkToAlign(const TChunk& chunk, TWhiteSpaceIgnore ignore,
                                          TOldEnding ending, TLineClassArrays& arrays) {
  const TDiffLines& lines = chunk.lines;
  // With oeUnended, where each side ends; the old side's last line is then noted.
  static_assert(noSideEnd == noNotedLine);
  auto unendedOf = [&] { return ending == oeUnended ? sideEndsOf(lines) : TSideEnds{}; };
  // A small chunk is noted at once, whatever it holds: the plain pass's result tells whether
  // a search is worth more than a look at the kinds of its lines.
  if (lines.size() <= keyMeetingFrom)
    return TChunkToAlign{true, noteChunk(lines, arrays.noted), unendedOf().lastOld};
  // A large chunk without removed or without added lines has nothing to align, and costs
  // nothing.
  bool removed = false;
  bool added = false;
  for (const TDiffLine& line : lines) {
    removed = removed || line.lineType == ltOld;
    added = added || line.lineType == ltNew;
  }
  if (!removed || !added) return std::nullopt;
  const TSideEnds unended = unendedOf();
  const size_t unendedOld = unended.lastOld;
  // A large chunk that the plain pass surely cleans, or whose removed lines share no key with
  // its added ones, is left to it before its lines are noted: the pass only ever shortens the
  // input, so its result is as short as any.
  if (unendedOld == noNotedLine && plainPassLeavesNoRemovedLine(lines, ignore)) return std::nullopt;
  keyLines(
      lines.size(),
      [&](size_t k) {
        return std::pair{lines[k].text.view(), lines[k].lineType};
      },
      unendedOld, ignore, arrays);
  if (!inputChangesShareKeys(lines, arrays) && !lastLinesMayMatch(lines, unended, ignore)) {
    releaseLarge(arrays.keys);  // not held while the plain pass runs
    return std::nullopt;
  }
  // Its lines are noted only where it owns a text, which the pass would free.
  if (std::all_of(lines.begin(), lines.end(),
                  [](const TDiffLine& line) { return isBorrowed(line); }))
    return TChunkToAlign{false, false, unendedOld};
  return TChunkToAlign{true, noteChunk(lines, arrays.noted), unendedOld};
}

// Whether a removed line of a chunk may equal one of its added lines. Without such a pair
// no script is shorter: the chunk's unchanged lines pair equal lines of the two sides, so
// what the sides have in common is those lines and what its removed and added lines share,
// and no script matches more than the sides have in common.
//
// Of the plain pass's result, a few changed lines are compared pair by pair, which their
// sizes mostly settle; for many the answer is left open, and the search tells (a large
// chunk has had its input's changes met by their keys already).
enum class Sharing { none, some, unknown };
struct TChangesLeft {
  size_t changes;  // removed and added lines
  Sharing sharing;
};
TChangesLeft changesLeft(const TChunk& chunk, TWhiteSpaceIgnore ignore, TRebuildArrays& arrays) {
  // The compared parts are taken once, in the walk that counts, while they are few, each
  // with a mark that equal parts share, so that most pairs are told apart by their marks.
  constexpr size_t mostParts = 256;
  arrays.removedParts.clear();
  arrays.addedParts.clear();
  size_t removed = 0;
  size_t added = 0;
  for (const TDiffLine& line : chunk.lines) {
    if (line.lineType == ltOld) {
      if (++removed <= mostParts) arrays.removedParts.push_back(markedPart(line.text, ignore));
    } else if (line.lineType == ltNew) {
      if (++added <= mostParts) arrays.addedParts.push_back(markedPart(line.text, ignore));
    }
  }
  const size_t changes = removed + added;
  if (removed == 0 || added == 0) return {changes, Sharing::none};
  if (removed * added > mostParts) return {changes, Sharing::unknown};
  for (const TMarkedPart& removedPart : arrays.removedParts) {
    for (const TMarkedPart& addedPart : arrays.addedParts) {
      if (removedPart.mark == addedPart.mark &&
          comparedPartsEqual(removedPart.part, addedPart.part, ignore)) {
        return {changes, Sharing::some};
      }
    }
  }
  return {changes, Sharing::none};
}

// The sides in the script's order, into `result`: between two matches the removed lines,
// then the added ones.
template <typename Source, typename Lines>
void rebuildInto(const Source& noted, const TChunkSides& sides, const std::vector<TMatch>& matches,
                 Lines& result) {
  auto put = [&](uint32_t position, TLineType type) {
    const std::string_view text = textOf(noted[position]);
    result.push_back(
        {isBorrowed(noted[position]) ? TLineText::borrowing(text) : TLineText(text), type});
    if (position + 1 < noted.size() && typeOf(noted[position + 1]) == ltMissingNewLine) {
      result.push_back({TLineText(), ltMissingNewLine});
    }
  };
  size_t x = 0;
  size_t y = 0;
  auto changesUpTo = [&](size_t toX, size_t toY) {
    for (; x < toX; ++x) put(sides.oldLines[x], ltOld);
    for (; y < toY; ++y) put(sides.newLines[y], ltNew);
  };
  for (const TMatch& match : matches) {
    changesUpTo(match.x, match.y);
    put(sides.oldLines[x++], ltBoth);
    ++y;
  }
  changesUpTo(sides.oldLines.size(), sides.newLines.size());
}

// Replaces the chunk's lines by the sides in the script's order. The result has fewer
// changes than the plain pass leaves, so no more lines than the chunk has, and it takes the
// chunk's own array, which a section's memory would otherwise hold twice. Where every text is
// the input's it is put there at once; where the chunk owns texts that the noted lines point
// at, it is gathered aside first.
void rebuild(TChunk& chunk, bool textsOwned, TCleaningWorkspace& workspace) {
  const TWorkingArray<TNotedLine>& noted = workspace.lineClasses.noted;
  if (!textsOwned) {
    chunk.lines.clear();
    rebuildInto(noted, workspace.sides, workspace.script.matches, chunk.lines);
    return;
  }
  TWorkingArray<TDiffLine>& rebuilt = workspace.rebuild.rebuilt;
  rebuilt.clear();
  rebuilt.reserve(chunk.lines.size());
  rebuildInto(noted, workspace.sides, workspace.script.matches, rebuilt);
  chunk.lines.assign(std::make_move_iterator(rebuilt.begin()),
                     std::make_move_iterator(rebuilt.end()));
  rebuilt.clear();
  releaseLarge(rebuilt);
}

// Aligns a chunk noted for it: the settled plain pass, and where a script is shorter, the
// chunk rebuilt by the script and settled.
void alignNoted(TChunk& chunk, const TChunkToAlign& toAlign, TWhiteSpaceIgnore ignore,
                TOldEnding ending, TCleaningWorkspace& workspace) {
  const bool textsOwned = toAlign.textsOwned;
  const TWorkingArray<TNotedLine>& lines = workspace.lineClasses.noted;
  const int32_t oldCount = chunk.oldCount;
  const int32_t newCount = chunk.newCount;
  // Where every text is borrowed the pass runs on the chunk; otherwise it would free texts
  // that the noted lines point at, and it runs on a copy first.
  TChunk copy;
  TChunk& plain = textsOwned ? copy : chunk;
  if (textsOwned) {
    copy.oldCount = oldCount;
    copy.newCount = newCount;
    copy.lines.reserve(chunk.lines.size());
    for (const TDiffLine& line : chunk.lines)
      copy.lines.push_back({TLineText::borrowing(line.text.view()), line.lineType});
  }
  settleIdenticalLines(plain, ignore, ending, workspace.pairing);
  const TChangesLeft left = changesLeft(plain, ignore, workspace.rebuild);
  std::optional<size_t> differences;
  // A result with both removed and added lines left, some of which may be equal: the sides
  // of the lines noted tell whether a search may shorten it. (The pass keeps both sides'
  // lines, so such a result has more changes than the sides' difference.)
  const TNotedChunk noted = left.sharing == Sharing::none
                                ? TNotedChunk{false, 0, 0, 0}
                                : sidesOfNoted(chunk.lines, lines, textsOwned);
  if (noted.ok && left.changes != noted.leastChanges) {
    // A large chunk has its keys from before the pass.
    if (lines.size() <= keyMeetingFrom) {
      keyLines(
          lines.size(),
          [&](size_t k) {
            return std::pair{textOf(lines[k]), TLineType{lines[k].type}};
          },
          toAlign.unendedOld, ignore, workspace.lineClasses);
    }
    const size_t classCount =
        takeSides(lines, noted, ignore, workspace.lineClasses, workspace.sides);
    differences = findEditScript(lines, workspace.sides, classCount, toAlign.unendedOld, ignore,
                                 left.changes, workspace.script);
  }
  if (!differences || *differences >= left.changes) {
    if (textsOwned) settleIdenticalLines(chunk, ignore, ending, workspace.pairing);
    return;
  }
  rebuild(chunk, textsOwned, workspace);
  chunk.oldCount = oldCount;
  chunk.newCount = newCount;
  settleIdenticalLines(chunk, ignore, ending, workspace.pairing);
}

// Aligns a large chunk whose texts are all borrowed as the chunk holds it, without a copy of
// its lines: the search reads the chunk's own lines (their keys taken already) before the
// plain pass changes them, with the input's changes as the bound that the pass can only
// lower, and a script that may beat the pass is rebuilt aside; then the pass runs, and the
// script takes the chunk's place where it has fewer changes than the pass left.
void alignAsRead(TChunk& chunk, size_t unendedOld, TWhiteSpaceIgnore ignore, TOldEnding ending,
                 TCleaningWorkspace& workspace) {
  const TDiffLines& lines = chunk.lines;
  const TNotedChunk sides = sidesOfNoted(lines, lines, false);
  size_t inputChanges = 0;
  for (const TDiffLine& line : lines)
    inputChanges += line.lineType == ltOld || line.lineType == ltNew;
  // Where no script can have fewer changes than the sides' difference, none beats the pass.
  std::optional<size_t> differences;
  if (sides.ok && inputChanges != sides.leastChanges) {
    const size_t classCount =
        takeSides(lines, sides, ignore, workspace.lineClasses, workspace.sides);
    differences = findEditScript(lines, workspace.sides, classCount, unendedOld, ignore,
                                 inputChanges, workspace.script);
  }
  workspace.lineClasses.releaseLarge();
  // Each step's arrays are given back before the next one's are taken.
  TWorkingArray<TDiffLine>& rebuilt = workspace.rebuild.rebuilt;
  rebuilt.clear();
  const bool mayBeat = differences && *differences < inputChanges;
  // A script with fewer changes than the input has more matches than it has unchanged lines,
  // so no more lines.
  if (mayBeat) rebuilt.reserve(lines.size());
  if (mayBeat) rebuildInto(lines, workspace.sides, workspace.script.matches, rebuilt);
  workspace.sides.releaseLarge();
  workspace.script.releaseLarge();
  const int32_t oldCount = chunk.oldCount;
  const int32_t newCount = chunk.newCount;
  settleIdenticalLines(chunk, ignore, ending, workspace.pairing);
  if (mayBeat) {
    size_t plainChanges = 0;
    for (const TDiffLine& line : chunk.lines)
      plainChanges += line.lineType == ltOld || line.lineType == ltNew;
    if (*differences < plainChanges) {
      chunk.lines.assign(std::make_move_iterator(rebuilt.begin()),
                         std::make_move_iterator(rebuilt.end()));
      chunk.oldCount = oldCount;
      chunk.newCount = newCount;
      settleIdenticalLines(chunk, ignore, ending, workspace.pairing);
    }
  }
  rebuilt.clear();
  releaseLarge(rebuilt);
}

}  // namespace

void TRebuildArrays::releaseLarge() {
  diffscrub::releaseLarge(removedParts);
  diffscrub::releaseLarge(addedParts);
  diffscrub::releaseLarge(rebuilt);
}

void realignLines(TChunk& chunk, TWhiteSpaceIgnore ignore, TOldEnding ending,
                  TCleaningWorkspace& workspace) {
  const std::optional<TChunkToAlign> toAlign =
      chunkToAlign(chunk, ignore, ending, workspace.lineClasses);
  if (!toAlign) {
    settleIdenticalLines(chunk, ignore, ending, workspace.pairing);
    return;
  }
  if (!toAlign->noted) {
    alignAsRead(chunk, toAlign->unendedOld, ignore, ending, workspace);
    return;
  }
  alignNoted(chunk, *toAlign, ignore, ending, workspace);
}

void realignLines(TChunk& chunk, TWhiteSpaceIgnore ignore, TOldEnding ending) {
  TCleaningWorkspace workspace;
  realignLines(chunk, ignore, ending, workspace);
}

namespace {

void realignLines(TDiffFile& file, TWhiteSpaceIgnore ignore, TCleaningWorkspace& workspace) {
  onEachChunk(file, [&](TChunk& chunk) {
    const size_t lines = chunk.lines.size();
    realignLines(chunk, ignore, oeAsWritten, workspace);
    workspace.afterChunk(lines);
  });
}

}  // namespace

void realignLines(TDiffFile& file, TWhiteSpaceIgnore ignore) {
  TCleaningWorkspace workspace;
  realignLines(file, ignore, workspace);
}

void realignLines(TMultipleDiffFiles& files, TWhiteSpaceIgnore ignore) {
  TCleaningWorkspace workspace;
  onEachFile(files, [&](TDiffFile& file) { realignLines(file, ignore, workspace); });
}

}  // namespace diffscrub
