// Re-alignment of a chunk's lines.
//
// The plain pass pairs a removed line only with the line at the same place after its run, so
// lines that a diff tool interleaved with lines that happen to be equal anyway (closing braces,
// blank lines) or shifted by one stay changed. Here the chunk's old side and new side are
// aligned afresh by a shortest edit script, whose matches become the unchanged lines.
//
// The plain pass runs first, and its result is kept whenever it is as short as the best
// script, so a chunk that it already cleans comes out exactly as without re-alignment. Most
// chunks are settled without a search: a result that leaves only removed or only added lines
// is as short as any, and so is one whose removed lines equal none of its added lines (see
// sharingOfChanges). The chunk's lines are noted before the pass as views of their texts:
// where every text is borrowed from the input they stay valid whatever the pass does, and the
// pass runs on the chunk itself; otherwise it runs on a copy that borrows the chunk's texts.
//
// For the search each line gets a key: a hash of the part that the comparison compares, and
// whether a marker follows it, so that the search compares two numbers for nearly every pair
// and looks at the texts only where the keys agree. It has a budget of work for each line;
// past it the chunk keeps the plain pass's result too, so every chunk costs time in
// proportion to its size.

#include "diffreader/cleaning/line_realignment.h"

#include <algorithm>
#include <vector>

#include "diffreader/cleaning/identical_lines.h"
#include "diffreader/cleaning/line_keys.h"
#include "diffreader/cleaning/side_script.h"

namespace diffscrub {

namespace {

// Work the search may do for each line of a chunk's two sides, and for any chunk at least.
constexpr size_t workPerLine = 1;
constexpr size_t leastWork = 1 << 14;

// A line of the chunk as it was before any pass. Texts of 4 GiB or more leave the chunk to
// the plain pass, so the size fits in 32 bits.
struct NotedLine {
  const char* data;
  uint32_t size;
  TLineType type : 8;
  bool borrowed;
};

class Realigner {
 public:
  Realigner(TChunk& chunk, TWhiteSpaceIgnore ignore) : chunk_(chunk), ignore_(ignore) {}

  void run() {
    if (!noteChunk()) {
      stripIdenticalLines(chunk_, ignore_);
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
    stripIdenticalLines(plain, ignore_);
    const Sharing sharing = sharingOfChanges(plain);
    const size_t plainChanges = changes_;
    bool shorter = plainChanges != leastChanges_ && sharing != Sharing::none;
    if (shorter) {
      keyNotedLines();
      shorter = sharing == Sharing::some || inputChangesShareKeys();
    }
    if (shorter) {
      takeSides();
      shorter = findScript() && differences_ < plainChanges;
    }
    if (!shorter) {
      if (!allBorrowed_) stripIdenticalLines(chunk_, ignore_);
      return;
    }
    rebuild();
    chunk_.oldCount = oldCount;
    chunk_.newCount = newCount;
  }

 private:
  // Notes the chunk's lines as they are before any pass; false when there is nothing to
  // re-align (no removed or no added line) or a marker stands where it follows no line,
  // which leaves the chunk to the plain pass.
  bool noteChunk() {
    const TDiffLines& lines = chunk_.lines;
    noted_.resize(lines.size());
    NotedLine* noted = noted_.data();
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
    // No script has fewer changes than the difference of the sides' lengths.
    leastChanges_ = oldLines > newLines ? oldLines - newLines : newLines - oldLines;
    return kinds[ltOld] != 0 && kinds[ltNew] != 0 && !strayMarker && !tooLong;
  }

  // The key of each line noted: the hash of its compared part, shifted up, and whether a
  // marker follows it in the lowest bit. A marker's own key is never used.
  void keyNotedLines() {
    notedKeys_.resize(noted_.size());
    for (size_t k = 0; k < noted_.size(); ++k) {
      const NotedLine& line = noted_[k];
      const bool marker = k + 1 < noted_.size() && noted_[k + 1].type == ltMissingNewLine;
      notedKeys_[k] = (hashOfComparedPart(comparedPart({line.data, line.size}, ignore_)) << 1) |
                      (marker ? 1 : 0);
    }
  }

  // The two sides of the lines noted, as their positions there, and their keys.
  void takeSides() {
    oldLines_.clear();
    newLines_.clear();
    oldKeys_.clear();
    newKeys_.clear();
    oldLines_.reserve(noted_.size());
    newLines_.reserve(noted_.size());
    oldKeys_.reserve(noted_.size());
    newKeys_.reserve(noted_.size());
    for (size_t k = 0; k < noted_.size(); ++k) {
      // A marker is on neither side.
      const TLineType type = noted_[k].type;
      if (isOldSide(type))
        oldLines_.push_back(static_cast<uint32_t>(k)), oldKeys_.push_back(notedKeys_[k]);
      if (isNewSide(type))
        newLines_.push_back(static_cast<uint32_t>(k)), newKeys_.push_back(notedKeys_[k]);
    }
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
  // sizes mostly settle; for many the answer is left open, to be found from the input's
  // changes once the sides have their keys (see inputChangesShareKeys).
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
    for (const TDiffLine& line : chunk.lines) {
      if (line.lineType == ltOld) removedParts_.push_back(comparedPart(line.text, ignore_));
      if (line.lineType == ltNew) addedParts_.push_back(comparedPart(line.text, ignore_));
    }
    for (std::string_view removedPart : removedParts_) {
      for (std::string_view addedPart : addedParts_) {
        if (removedPart == addedPart) return Sharing::some;
      }
    }
    return Sharing::none;
  }

  // Whether a removed line of the input may match one of its added lines, by their keys; the
  // plain pass only ever shortens the input, so without such a pair its result is as short
  // as any.
  static bool inputChangesShareKeys() {
    auto keysOf = [](TLineType type) {
      return [type](auto give) {
        for (size_t k = 0; k < noted_.size(); ++k) {
          if (noted_[k].type == type) give(notedKeys_[k]);
        }
      };
    };
    return keyMeeting_.meet(keysOf(ltOld), keysOf(ltNew));
  }

  // The script between the two sides, in script_; false past the budget, or where it would
  // not keep the unchanged lines that the chunk begins and ends with.
  bool findScript() {
    size_t first = 0;
    while (first < noted_.size() && noted_[first].type == ltMissingNewLine) ++first;
    size_t last = noted_.size();
    while (last > first && noted_[last - 1].type == ltMissingNewLine) --last;
    const TKeptEnds kept{first < last && noted_[first].type == ltBoth,
                         first < last && noted_[last - 1].type == ltBoth};
    // The keys are compared first; the texts are looked at only where they agree.
    auto same = [this](size_t x, size_t y) {
      return linesEqual(textOf(oldLines_[x]), textOf(newLines_[y]), ignore_);
    };
    auto budget = [](size_t n, size_t m) { return workPerLine * (n + m) + leastWork; };
    if (!findSideScript(oldKeys_, newKeys_, same, budget, kept, script_)) return false;
    differences_ = script_.differences;
    return true;
  }

  // Replaces the chunk's lines by the sides in the script's order.
  void rebuild() {
    TDiffLines result(chunk_.lines.get_allocator());
    result.reserve(oldLines_.size() + newLines_.size() + 2);
    auto put = [&](uint32_t position, TLineType type) {
      const std::string_view text = textOf(position);
      result.push_back(
          {noted_[position].borrowed ? TLineText::borrowing(text) : TLineText(text), type});
      if ((notedKeys_[position] & 1) != 0) result.push_back({TLineText(), ltMissingNewLine});
    };
    size_t x = 0;
    size_t y = 0;
    removed_.clear();
    added_.clear();
    auto flush = [&] {
      for (size_t k : removed_) put(oldLines_[k], ltOld);
      for (size_t k : added_) put(newLines_[k], ltNew);
      removed_.clear();
      added_.clear();
    };
    auto match = [&] {
      flush();
      put(oldLines_[x++], ltBoth);
      ++y;
    };
    for (size_t k = 0; k < script_.front; ++k) match();
    for (TScriptStep step : script_.steps) {
      if (step == ssBoth) {
        match();
      } else if (step == ssRemoved) {
        removed_.push_back(x++);
      } else {
        added_.push_back(y++);
      }
    }
    for (size_t k = 0; k < script_.back; ++k) match();
    flush();
    chunk_.lines = std::move(result);
  }

  TChunk& chunk_;
  const TWhiteSpaceIgnore ignore_;
  bool allBorrowed_ = true;
  size_t leastChanges_ = 0;  // the difference of the sides' lengths
  size_t differences_ = 0;
  size_t changes_ = 0;  // the removed and added lines that sharingOfChanges counted
  // Working arrays kept from chunk to chunk, so that most chunks allocate nothing.
  static thread_local std::vector<NotedLine> noted_;
  static thread_local std::vector<uint64_t> notedKeys_;
  static thread_local std::vector<uint32_t> oldLines_;  // positions in noted_ of each side
  static thread_local std::vector<uint32_t> newLines_;
  static thread_local std::vector<uint64_t> oldKeys_;
  static thread_local std::vector<uint64_t> newKeys_;
  static thread_local std::vector<std::string_view> removedParts_;  // what is compared of them
  static thread_local std::vector<std::string_view> addedParts_;
  static thread_local TKeyMeeting keyMeeting_;
  static thread_local TSideScript script_;
  static thread_local std::vector<size_t> removed_;
  static thread_local std::vector<size_t> added_;
};

thread_local std::vector<NotedLine> Realigner::noted_;
thread_local std::vector<uint64_t> Realigner::notedKeys_;
thread_local std::vector<uint32_t> Realigner::oldLines_;
thread_local std::vector<uint32_t> Realigner::newLines_;
thread_local std::vector<uint64_t> Realigner::oldKeys_;
thread_local std::vector<uint64_t> Realigner::newKeys_;
thread_local std::vector<std::string_view> Realigner::removedParts_;
thread_local std::vector<std::string_view> Realigner::addedParts_;
thread_local TKeyMeeting Realigner::keyMeeting_;
thread_local TSideScript Realigner::script_;
thread_local std::vector<size_t> Realigner::removed_;
thread_local std::vector<size_t> Realigner::added_;

}  // namespace

void realignLines(TChunk& chunk, TWhiteSpaceIgnore ignore) { Realigner(chunk, ignore).run(); }

void realignLines(TDiffFile& file, TWhiteSpaceIgnore ignore) {
  for (TChunk& chunk : file.chunks) realignLines(chunk, ignore);
}

void realignLines(TMultipleDiffFiles& files, TWhiteSpaceIgnore ignore) {
  for (TDiffFileEntry& entry : files) realignLines(entry.diff, ignore);
}

}  // namespace diffscrub
