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
// leaves it. Most chunks are settled without a search: a
// result that leaves only removed or only added lines is as short as any, and so is one whose
// removed lines equal none of its added lines (see sharingOfChanges). The chunk's lines are
// noted before the pass as views of their texts: where every text is borrowed from the input
// they stay valid whatever the pass does, and the pass runs on the chunk itself; otherwise it
// runs on a copy that borrows the chunk's texts.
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
// For the classes of equal lines each line gets a key: a hash of the part that the
// comparison compares, and whether a marker follows it, so that lines are compared by their
// texts only where their keys agree.
//
// Where the old side ends its file without a newline and its marker is out of the way
// (oeUnended), its last line may match only the new side's last line: it is keyed as if a
// marker followed it, which gives it a class of its own, and where it equals the new side's
// last line the common back matches the two first. A shortest script may always match two
// equal last lines, so the script stays a shortest one under that rule.

#include "diffreader/cleaning/line_realignment.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "diffreader/cleaning/cleaning_workspace.h"
#include "diffreader/cleaning/exact_script.h"
#include "diffreader/cleaning/identical_lines.h"
#include "diffreader/cleaning/line_keys.h"
#include "diffreader/cleaning/pass_forms.h"
#include "diffreader/cleaning/working_arrays.h"

namespace diffscrub {

namespace {

// What the search may keep, in 32-bit cells, for each line of a chunk's two sides and for any
// chunk: its table or trace, so that the pathological chunks stay within the memory that the
// input's lines cost, and take time in proportion to their size.
constexpr size_t roomPerLine = 2;
constexpr size_t leastRoom = size_t{1} << 17;
// The bit-parallel table also costs a word step a cell: at most this many steps a line.
constexpr size_t tableStepsPerLine = 48;

constexpr uint32_t noClass = UINT32_MAX;

// Chunks of more lines find their classes in groups of about this many lines (see
// classesByGroups).
constexpr size_t linesPerGroup = 4096;

// Asks for both ends of a text, which a comparison reads first.
inline void prefetchText(const char* data, uint32_t size) {
  __builtin_prefetch(data);
  __builtin_prefetch(data + size);
}

// From how many lines a chunk's keys are met before its lines are noted, to tell whether its
// changes share any (see inputChangesShareKeys).
constexpr size_t keyMeetingFrom = 4096;

class Realigner {
 public:
  Realigner(TChunk& chunk, TWhiteSpaceIgnore ignore, TOldEnding ending, TCleaningWorkspace& workspace)
      : chunk_(chunk), ignore_(ignore), ending_(ending), pairing_(workspace.pairing),
        noted_(workspace.lineClasses.noted), notedKeys_(workspace.lineClasses.keys),
        oldLines_(workspace.sides.oldLines), newLines_(workspace.sides.newLines),
        oldClasses_(workspace.sides.oldClasses), newClasses_(workspace.sides.newClasses),
        slots_(workspace.lineClasses.slots), classes_(workspace.lineClasses.classes),
        sidesOfClass_(workspace.script.sidesOfClass), symbolOfClass_(workspace.script.symbolOfClass),
        classAt_(workspace.lineClasses.classAt), keyedLines_(workspace.lineClasses.keyedLines),
        groupStarts_(workspace.lineClasses.groupStarts), groupNext_(workspace.lineClasses.groupNext),
        groupSlots_(workspace.lineClasses.groupSlots), groupClasses_(workspace.lineClasses.groupClasses),
        oldLeft_(workspace.script.oldLeft), newLeft_(workspace.script.newLeft), inner_(workspace.script.inner),
        matches_(workspace.script.matches), removedParts_(workspace.rebuild.removedParts),
        addedParts_(workspace.rebuild.addedParts), keyMeeting_(workspace.lineClasses.keyMeeting),
        anchoredSearch_(workspace.script.anchored), exactArrays_(workspace.script.exact),
        squeezed_(workspace.lineClasses.squeezed), rebuilt_(workspace.rebuild.rebuilt) {}

  void realign() {
    // A chunk without removed or without added lines has nothing to align, and costs nothing.
    bool removed = false;
    bool added = false;
    for (const TDiffLine& line : chunk_.lines) {
      removed = removed || line.lineType == ltOld;
      added = added || line.lineType == ltNew;
    }
    if (!removed || !added) {
      settleIdenticalLines(chunk_, ignore_, ending_, pairing_);
      return;
    }
    noteUnendedOld();
    // A large chunk that the plain pass surely cleans, or whose removed lines share no key with
    // its added ones, is left to it before its lines are noted: the pass only ever shortens the
    // input, so its result is as short as any.
    const bool large = chunk_.lines.size() > keyMeetingFrom;
    if (large && unendedOld_ == noLine && plainPassLeavesNoRemovedLine()) {
      settleIdenticalLines(chunk_, ignore_, ending_, pairing_);
      return;
    }
    if (large) {
      keyLines(chunk_.lines.size(), [&](size_t k) {
        return std::pair{chunk_.lines[k].text.view(), chunk_.lines[k].lineType};
      });
      if (!inputChangesShareKeys() && !lastLinesMayMatch()) {
        settleIdenticalLines(chunk_, ignore_, ending_, pairing_);
        return;
      }
    }
    if (!noteChunk()) {
      settleIdenticalLines(chunk_, ignore_, ending_, pairing_);
      return;
    }
    const int32_t oldCount = chunk_.oldCount;
    const int32_t newCount = chunk_.newCount;
    // Where every text is borrowed the pass runs on the chunk; otherwise it would free texts
    // that the noted lines point at, and it runs on a copy first.
    TChunk copy;
    TChunk& plain = allBorrowed_ ? chunk_ : copy;
    if (!allBorrowed_) {
      copy.oldCount = oldCount;
      copy.newCount = newCount;
      copy.lines.reserve(chunk_.lines.size());
      for (const TDiffLine& line : chunk_.lines) {
        copy.lines.push_back({TLineText::borrowing(line.text.view()), line.lineType});
      }
    }
    settleIdenticalLines(plain, ignore_, ending_, pairing_);
    const Sharing sharing = sharingOfChanges(plain);
    const size_t plainChanges = changes_;
    bool shorter = plainChanges != leastChanges_ && sharing != Sharing::none;
    if (shorter) {
      // A large chunk has its keys from before the pass.
      if (!large) {
        keyLines(noted_.size(), [&](size_t k) {
          return std::pair{textOf(static_cast<uint32_t>(k)), TLineType{noted_[k].type}};
        });
      }
      takeSides();
      shorter = findScript(plainChanges) && differences_ < plainChanges;
    }
    if (!shorter) {
      if (!allBorrowed_) settleIdenticalLines(chunk_, ignore_, ending_, pairing_);
      return;
    }
    rebuild();
    chunk_.oldCount = oldCount;
    chunk_.newCount = newCount;
    settleIdenticalLines(chunk_, ignore_, ending_, pairing_);
  }

  // With oeUnended, the position of the old side's last line.
  void noteUnendedOld() {
    unendedOld_ = noLine;
    if (ending_ != oeUnended) return;
    for (size_t k = chunk_.lines.size(); k-- > 0;) {
      if (isOldSide(chunk_.lines[k].lineType)) {
        unendedOld_ = k;
        return;
      }
    }
  }

  // Whether the old side's last line, where it ends without its newline, is a removed line
  // that equals the new side's last line, which its key alone does not tell.
  bool lastLinesMayMatch() const {
    if (unendedOld_ == noLine || chunk_.lines[unendedOld_].lineType != ltOld) return false;
    for (size_t k = chunk_.lines.size(); k-- > 0;) {
      if (isNewSide(chunk_.lines[k].lineType)) {
        return linesEqual(chunk_.lines[unendedOld_].text, chunk_.lines[k].text, ignore_);
      }
    }
    return false;
  }

  // Whether the plain pass is sure to leave no removed line: where every removed run is
  // followed at once by as many added lines or more whose texts equal the run's in order, and
  // no marker stands in the chunk, the pass pairs each removed line with its added one. A
  // result with only added lines is as short as any script (a re-indented block is so), and
  // is found without the lines noted or their keys taken.
  bool plainPassLeavesNoRemovedLine() const {
    const TDiffLines& lines = chunk_.lines;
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
            !linesEqual(lines[k + pair].text, lines[added].text, ignore_)) {
          return false;
        }
      }
      k = added;
    }
    return true;
  }

  // Notes the chunk's lines as they are before any pass; false where a marker stands where it
  // follows no line, or a text is too long, which leaves the chunk to the plain pass.
  bool noteChunk() {
    const TDiffLines& lines = chunk_.lines;
    noted_.resize(lines.size());
    TNotedLine* noted = noted_.data();
    size_t kinds[4] = {0, 0, 0, 0};
    bool allBorrowed = true;
    bool strayMarker = !lines.empty() && lines.front().lineType == ltMissingNewLine;
    bool tooLong = false;
    for (size_t k = 0; k < lines.size(); ++k) {
      const TLineType type = lines[k].lineType;
      const TLineText& text = lines[k].text;
      const bool borrowed = text.borrowed() || text.data() == nullptr;
      tooLong = tooLong || text.size() > UINT32_MAX;
      noted[k] = {text.data(), static_cast<uint32_t>(text.size()), type, borrowed};
      ++kinds[type & 3];
      allBorrowed = allBorrowed && borrowed;
      strayMarker = strayMarker || (k > 0 && type == ltMissingNewLine &&
                                    lines[k - 1].lineType == ltMissingNewLine);
    }
    allBorrowed_ = allBorrowed;
    const size_t oldLines = kinds[ltBoth] + kinds[ltOld];
    const size_t newLines = kinds[ltBoth] + kinds[ltNew];
    oldSideSize_ = oldLines;
    newSideSize_ = newLines;
    // No script has fewer changes than the difference of the sides' lengths.
    leastChanges_ = oldLines > newLines ? oldLines - newLines : newLines - oldLines;
    return !strayMarker && !tooLong;
  }

  // The key of each line, `lineAt(k)` giving its text and type: the hash of its compared
  // part, shifted up, and whether a marker follows it in the lowest bit. A marker's own key
  // is never used.
  template <typename LineAt>
  void keyLines(size_t count, LineAt lineAt) {
    notedKeys_.resize(count);
    for (size_t k = 0; k < count; ++k) {
      const bool marker = (k + 1 < count && lineAt(k + 1).second == ltMissingNewLine) || k == unendedOld_;
      notedKeys_[k] = (hashOfComparedPart(comparedBytes(lineAt(k).first, ignore_, squeezed_)) << 1) | (marker ? 1 : 0);
    }
  }

  // The two sides of the lines noted, as their positions there, and the class of equal lines
  // of each: lines of one class have equal keys and equal compared texts.
  void takeSides() {
    oldLines_.clear();
    newLines_.clear();
    oldClasses_.clear();
    newClasses_.clear();
    classes_.clear();
    // Taken at their largest at once, as growing would copy them and fault in fresh pages
    // for each copy; a mapped array's pages that are never written cost nothing.
    classes_.reserve(noted_.size());
    const bool grouped = noted_.size() > linesPerGroup;
    if (grouped) {
      classesByGroups();
      releaseLarge(notedKeys_);  // lines are compared by their classes from here on
    }
    if (!grouped) {
      size_t slots = 16;
      while (slots < 2 * noted_.size()) slots *= 2;
      slots_.assign(slots, noClass);
    }
    oldLines_.resize(oldSideSize_);
    oldClasses_.resize(oldSideSize_);
    newLines_.resize(newSideSize_);
    newClasses_.resize(newSideSize_);
    size_t x = 0;
    size_t y = 0;
    for (size_t k = 0; k < noted_.size(); ++k) {
      // A marker is on neither side.
      const TLineType type = noted_[k].type;
      if (type == ltMissingNewLine) continue;
      const uint32_t cls = grouped ? classAt_[k] : classOf(static_cast<uint32_t>(k));
      if (isOldSide(type)) oldLines_[x] = static_cast<uint32_t>(k), oldClasses_[x++] = cls;
      if (isNewSide(type)) newLines_[y] = static_cast<uint32_t>(k), newClasses_[y++] = cls;
    }
    if (grouped) releaseLarge(classAt_);
  }

  // The class of the line at `position`, found by its key and then by its text.
  uint32_t classOf(uint32_t position) {
    const uint64_t key = notedKeys_[position];
    const size_t mask = slots_.size() - 1;
    size_t at = static_cast<size_t>(key ^ (key >> 29)) & mask;
    while (slots_[at] != noClass && notedKeys_[classes_[slots_[at]].position] != key) at = (at + 1) & mask;
    if (slots_[at] == noClass) {
      slots_[at] = newClass(position);
      return slots_[at];
    }
    return classWithText(slots_[at], position);
  }

  // The class of the line at `position` among those of its key, the first being `cls`.
  uint32_t classWithText(uint32_t cls, uint32_t position) {
    for (;; cls = classes_[cls].next) {
      if (linesEqual(textOf(classes_[cls].position), textOf(position), ignore_)) return cls;
      if (classes_[cls].next == noClass) {
        const uint32_t added = newClass(position);
        classes_[cls].next = added;
        return added;
      }
    }
  }

  // The classes of a large chunk's lines, into classAt_ by their positions. One table of all
  // keys would be far larger than the cache and cost a chain of misses for every line, so the
  // lines are first put into groups by the top bits of their keys, with their keys and the
  // parts of their texts that are compared; each group then gets a table small enough to stay
  // in the cache, and the parts that a line is compared with are fetched a few lines ahead.
  void classesByGroups() {
    unsigned bits = 1;
    while ((noted_.size() >> bits) > linesPerGroup) ++bits;
    const size_t groups = size_t{1} << bits;
    auto groupOf = [bits](uint64_t key) { return static_cast<size_t>(key >> (64 - bits)); };
    groupStarts_.assign(groups + 1, 0);
    for (size_t k = 0; k < noted_.size(); ++k) {
      if (noted_[k].type != ltMissingNewLine) ++groupStarts_[groupOf(notedKeys_[k]) + 1];
    }
    for (size_t g = 0; g < groups; ++g) groupStarts_[g + 1] += groupStarts_[g];
    groupNext_.assign(groupStarts_.begin(), groupStarts_.end() - 1);
    keyedLines_.resize(groupStarts_[groups]);
    for (size_t k = 0; k < noted_.size(); ++k) {
      const TNotedLine& line = noted_[k];
      if (line.type == ltMissingNewLine) continue;
      const std::string_view part = comparedPart({line.data, line.size}, ignore_);
      keyedLines_[groupNext_[groupOf(notedKeys_[k])]++] = {notedKeys_[k], part.data(), static_cast<uint32_t>(part.size()),
                                                          static_cast<uint32_t>(k)};
    }
    classAt_.resize(noted_.size());
    constexpr size_t ahead = 8;
    for (size_t g = 0; g < groups; ++g) {
      const TKeyedLine* lines = keyedLines_.data() + groupStarts_[g];
      const size_t count = groupStarts_[g + 1] - groupStarts_[g];
      // A slot holds the group's first line of a key, by its place in the group.
      size_t slots = 16;
      while (slots < 2 * count) slots *= 2;
      const size_t mask = slots - 1;
      groupSlots_.assign(slots, noClass);
      groupClasses_.resize(count);
      auto slotOf = [&](uint64_t key) {
        size_t at = static_cast<size_t>(key >> 1) & mask;
        while (groupSlots_[at] != noClass && lines[groupSlots_[at]].key != key) at = (at + 1) & mask;
        return at;
      };
      for (size_t k = 0; k < count; ++k) {
        if (k + ahead < count) {
          const TKeyedLine& later = lines[k + ahead];
          prefetchText(later.data, later.size);
          const uint32_t first = groupSlots_[static_cast<size_t>(later.key >> 1) & mask];
          if (first != noClass) prefetchText(lines[first].data, lines[first].size);
        }
        const TKeyedLine& line = lines[k];
        uint32_t& first = groupSlots_[slotOf(line.key)];
        uint32_t cls;
        if (first == noClass) {
          cls = newClass(line.position);
          first = static_cast<uint32_t>(k);
        } else if (comparedPartsEqual({lines[first].data, lines[first].size}, {line.data, line.size}, ignore_)) {
          cls = groupClasses_[first];
        } else {
          cls = classWithText(groupClasses_[first], line.position);
        }
        groupClasses_[k] = cls;
        classAt_[line.position] = cls;
      }
    }
    releaseLarge(keyedLines_);
  }

  uint32_t newClass(uint32_t position) {
    classes_.push_back({position, noClass});
    return static_cast<uint32_t>(classes_.size() - 1);
  }

  std::string_view textOf(uint32_t position) const {
    return {noted_[position].data, noted_[position].size};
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
  Sharing sharingOfChanges(const TChunk& chunk) {
    size_t removed = 0;
    size_t added = 0;
    for (const TDiffLine& line : chunk.lines) {
      removed += line.lineType == ltOld;
      added += line.lineType == ltNew;
    }
    changes_ = removed + added;
    if (removed == 0 || added == 0) return Sharing::none;
    if (removed * added > 256) return Sharing::unknown;
    removedParts_.clear();
    addedParts_.clear();
    // The compared parts are taken once and compared as they stand, and where inner
    // whitespace is ignored too, also without it.
    for (const TDiffLine& line : chunk.lines) {
      if (line.lineType == ltOld) removedParts_.push_back(comparedPart(line.text, ignore_));
      if (line.lineType == ltNew) addedParts_.push_back(comparedPart(line.text, ignore_));
    }
    for (std::string_view removedPart : removedParts_) {
      for (std::string_view addedPart : addedParts_) {
        if (comparedPartsEqual(removedPart, addedPart, ignore_)) {
          return Sharing::some;
        }
      }
    }
    return Sharing::none;
  }

  // Whether a removed line of the chunk as read may match one of its added lines, by their
  // keys; the plain pass only ever shortens it, so without such a pair its result is as
  // short as any.
  bool inputChangesShareKeys() {
    return keyMeeting_.meetSets([this](auto give) {
      for (size_t k = 0; k < chunk_.lines.size(); ++k) {
        const TLineType type = chunk_.lines[k].lineType;
        if (type == ltOld || type == ltNew) give(notedKeys_[k], type == ltNew);
      }
    });
  }

  // Replaces the classes of one side from `from` to `to` by their symbols, at the front of
  // `classes`, leaving out the lines whose class has none; their number. `left` gets the place
  // of each line kept, or stays empty where none was left out (or none is kept).
  size_t keepSymbols(TWorkingArray<uint32_t>& classes, size_t from, size_t to, TWorkingArray<uint32_t>& left) {
    left.clear();
    size_t kept = 0;
    bool leftOut = false;
    for (size_t x = from; x < to; ++x) {
      const uint32_t symbol = symbolOfClass_[classes[x]];
      if (symbol == noClass) {
        if (!leftOut) {
          leftOut = true;
          left.reserve(to - from);
          for (size_t k = 0; k < kept; ++k) left.push_back(static_cast<uint32_t>(from + k));
        }
        continue;
      }
      if (leftOut) left.push_back(static_cast<uint32_t>(x));
      classes[kept++] = symbol;
    }
    return kept;
  }

  // The matches of the script between the two sides, in matches_ as positions on them; false
  // where no script can have fewer changes than `plainChanges`.
  bool findScript(size_t plainChanges) {
    const size_t n = oldClasses_.size();
    const size_t m = newClasses_.size();
    // Where the chunk ends with an unchanged line the front stops short of it, so that the
    // back keeps it unchanged: a hunk that ends in a change reads as one at the end of its
    // file. (Where it begins with one, the front keeps it.)
    size_t last = noted_.size();
    while (last > 0 && noted_[last - 1].type == ltMissingNewLine) --last;
    const bool endsUnchanged = last > 0 && noted_[last - 1].type == ltBoth;
    // The old side's last line, removed and without its newline, matches the new side's last
    // line by its text, its class being its own; the front stops short of the two as well.
    const bool lastLinesMatch = unendedOld_ != noLine && noted_[unendedOld_].type == ltOld &&
                                linesEqual(textOf(oldLines_[n - 1]), textOf(newLines_[m - 1]), ignore_);
    const size_t frontLimit = std::min(n, m) - (endsUnchanged || lastLinesMatch ? 1 : 0);
    size_t front = 0;
    while (front < frontLimit && oldClasses_[front] == newClasses_[front]) ++front;
    size_t back = lastLinesMatch ? 1 : 0;
    while (back < n - front && back < m - front &&
           oldClasses_[n - 1 - back] == newClasses_[m - 1 - back]) {
      ++back;
    }
    // What is left between the common ends, less the lines whose class the other side lacks.
    // A byte a class tells on which sides it stands there, so that a large chunk's classes
    // stay in the cache; the classes on both are numbered in their order.
    const size_t classCount = classes_.size();
    releaseLarge(classes_);
    sidesOfClass_.assign(classCount, 0);
    for (size_t x = front; x < n - back; ++x) sidesOfClass_[oldClasses_[x]] |= 1;
    for (size_t y = front; y < m - back; ++y) sidesOfClass_[newClasses_[y]] |= 2;
    symbolOfClass_.resize(classCount);
    uint32_t symbols = 0;
    for (size_t cls = 0; cls < classCount; ++cls) {
      symbolOfClass_[cls] = sidesOfClass_[cls] == 3 ? symbols++ : noClass;
    }
    releaseLarge(sidesOfClass_);
    // The symbols take the place of the classes, which are not needed after; where a line
    // is left out, the places of the lines kept are noted from there on.
    const size_t na = keepSymbols(oldClasses_, front, n - back, oldLeft_);
    const size_t nb = keepSymbols(newClasses_, front, m - back, newLeft_);
    releaseLarge(symbolOfClass_);
    const size_t lines = n + m;
    const size_t room = roomPerLine * lines + leastRoom;
    const uint32_t* a = oldClasses_.data();
    const uint32_t* b = newClasses_.data();
    // The table's word steps are bounded too: a table past them is left to the greedy search.
    const size_t tableSteps = na * ((nb + 63) / 64);
    if (tableSteps <= tableStepsPerLine * lines + leastRoom && bitTableCells(na, nb, b) <= room) {
      findExactMatches(a, na, b, nb, room, inner_, exactArrays_, TExactSearch::bitParallel);
    } else {
      // The anchors tell how few differences any script can have: a chunk that cannot get
      // below the plain pass's result is left to it, and the greedy search runs only where
      // its trace may fit. Past the room of both, the script anchored on the lines that stand
      // once on each side; it is taken only where it has fewer changes than the plain pass
      // leaves.
      anchoredSearch_.anchor(a, na, b, nb);
      const size_t common = front + back + (na + nb - anchoredSearch_.leastDifferences()) / 2;
      if (lines - 2 * common >= plainChanges) return false;
      if (!greedySearchMayFit(anchoredSearch_.leastDifferences(), room) ||
          !findExactMatches(a, na, b, nb, room, inner_, exactArrays_, TExactSearch::greedy)) {
        anchoredSearch_.findMatches(room, inner_, exactArrays_);
      }
    }
    matches_.clear();
    for (size_t k = 0; k < front; ++k) matches_.push_back({static_cast<uint32_t>(k), static_cast<uint32_t>(k)});
    auto placeOf = [front](const TWorkingArray<uint32_t>& left, uint32_t k) {
      return left.empty() ? static_cast<uint32_t>(front + k) : left[k];
    };
    for (const TMatch& match : inner_) matches_.push_back({placeOf(oldLeft_, match.x), placeOf(newLeft_, match.y)});
    for (size_t k = back; k > 0; --k) {
      matches_.push_back({static_cast<uint32_t>(n - k), static_cast<uint32_t>(m - k)});
    }
    differences_ = lines - 2 * matches_.size();
    return true;
  }

  // Replaces the chunk's lines by the sides in the script's order: between two matches the
  // removed lines, then the added ones. The result has fewer changes than the plain pass
  // leaves, so no more lines than the chunk has, and it takes the chunk's own array, which a
  // section's memory would otherwise hold twice. Where every text is the input's it is put
  // there at once; where the chunk owns texts that the noted lines point at, it is gathered
  // aside first.
  void rebuild() {
    if (allBorrowed_) {
      chunk_.lines.clear();
      rebuildInto(chunk_.lines);
      return;
    }
    rebuilt_.clear();
    rebuildInto(rebuilt_);
    chunk_.lines.assign(std::make_move_iterator(rebuilt_.begin()), std::make_move_iterator(rebuilt_.end()));
    rebuilt_.clear();
    releaseLarge(rebuilt_);
  }

  template <typename Lines>
  void rebuildInto(Lines& result) {
    auto put = [&](uint32_t position, TLineType type) {
      const std::string_view text = textOf(position);
      result.push_back(
          {noted_[position].borrowed ? TLineText::borrowing(text) : TLineText(text), type});
      if (position + 1 < noted_.size() && noted_[position + 1].type == ltMissingNewLine) {
        result.push_back({TLineText(), ltMissingNewLine});
      }
    };
    size_t x = 0;
    size_t y = 0;
    auto changesUpTo = [&](size_t toX, size_t toY) {
      for (; x < toX; ++x) put(oldLines_[x], ltOld);
      for (; y < toY; ++y) put(newLines_[y], ltNew);
    };
    for (const TMatch& match : matches_) {
      changesUpTo(match.x, match.y);
      put(oldLines_[x++], ltBoth);
      ++y;
    }
    changesUpTo(oldLines_.size(), newLines_.size());
  }

  TChunk& chunk_;
  const TWhiteSpaceIgnore ignore_;
  const TOldEnding ending_;
  static constexpr size_t noLine = SIZE_MAX;
  size_t unendedOld_ = noLine;  // with oeUnended, the old side's last line
  bool allBorrowed_ = true;
  size_t leastChanges_ = 0;  // the difference of the sides' lengths
  size_t oldSideSize_ = 0;   // the lines of each side
  size_t newSideSize_ = 0;
  size_t differences_ = 0;
  size_t changes_ = 0;  // the removed and added lines that sharingOfChanges counted
  TPairingArrays& pairing_;
  // The workspace's arrays, which the steps below fill and read in turn.
  TWorkingArray<TNotedLine>& noted_;
  TWorkingArray<uint64_t>& notedKeys_;
  TWorkingArray<uint32_t>& oldLines_;  // positions in noted_ of each side
  TWorkingArray<uint32_t>& newLines_;
  TWorkingArray<uint32_t>& oldClasses_;
  TWorkingArray<uint32_t>& newClasses_;
  TWorkingArray<uint32_t>& slots_;
  TWorkingArray<TLineClass>& classes_;
  TWorkingArray<uint8_t>& sidesOfClass_;
  TWorkingArray<uint32_t>& symbolOfClass_;
  TWorkingArray<uint32_t>& classAt_;
  TWorkingArray<TKeyedLine>& keyedLines_;
  TWorkingArray<size_t>& groupStarts_;
  TWorkingArray<size_t>& groupNext_;
  TWorkingArray<uint32_t>& groupSlots_;
  TWorkingArray<uint32_t>& groupClasses_;
  TWorkingArray<uint32_t>& oldLeft_;
  TWorkingArray<uint32_t>& newLeft_;
  std::vector<TMatch>& inner_;
  std::vector<TMatch>& matches_;
  std::vector<std::string_view>& removedParts_;
  std::vector<std::string_view>& addedParts_;
  TKeyMeeting& keyMeeting_;
  TAnchoredSearch& anchoredSearch_;
  TExactSearchArrays& exactArrays_;
  std::string& squeezed_;
  std::vector<TDiffLine>& rebuilt_;
};

}  // namespace

void TLineClassArrays::releaseLarge() {
  diffscrub::releaseLarge(noted);
  diffscrub::releaseLarge(keys);
  diffscrub::releaseLarge(slots);
  diffscrub::releaseLarge(classes);
  diffscrub::releaseLarge(classAt);
  diffscrub::releaseLarge(keyedLines);
  diffscrub::releaseLarge(groupStarts);
  diffscrub::releaseLarge(groupNext);
  diffscrub::releaseLarge(groupSlots);
  diffscrub::releaseLarge(groupClasses);
  keyMeeting.releaseLarge();
  if (squeezed.capacity() > (size_t{1} << 20)) std::string().swap(squeezed);
}

void TChunkSides::releaseLarge() {
  for (TWorkingArray<uint32_t>* array : {&oldLines, &newLines, &oldClasses, &newClasses}) diffscrub::releaseLarge(*array);
}

void TScriptArrays::releaseLarge() {
  diffscrub::releaseLarge(sidesOfClass);
  diffscrub::releaseLarge(symbolOfClass);
  diffscrub::releaseLarge(oldLeft);
  diffscrub::releaseLarge(newLeft);
  diffscrub::releaseLarge(inner);
  diffscrub::releaseLarge(matches);
  exact.releaseLarge();
  anchored.releaseLarge();
}

void TRebuildArrays::releaseLarge() {
  diffscrub::releaseLarge(removedParts);
  diffscrub::releaseLarge(addedParts);
  diffscrub::releaseLarge(rebuilt);
}

void realignLines(TChunk& chunk, TWhiteSpaceIgnore ignore, TOldEnding ending, TCleaningWorkspace& workspace) {
  Realigner(chunk, ignore, ending, workspace).realign();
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
