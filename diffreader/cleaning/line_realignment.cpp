// Re-alignment of a chunk's lines.
//
// The plain pass pairs a removed line only with the line at the same place after its run, so
// lines that a diff tool interleaved with lines that happen to be equal anyway (closing braces,
// blank lines) or shifted by one stay changed. Here the chunk's old side and new side are
// aligned afresh by a shortest edit script, whose matches become the unchanged lines.
//
// Each line is given a key first: a hash of the part that the comparison compares, and
// whether a marker follows it, so that the search compares two numbers for nearly every pair
// and looks at the texts only where the keys agree. The plain pass runs first, on a copy of
// the chunk that borrows its texts; its result is kept whenever it is as short as the best
// script (always so when it leaves only removed or only added lines), so a chunk that it
// already cleans comes out exactly as without re-alignment. The search has a budget of work
// for each line; past it the chunk keeps the plain pass's result too.

#include "diffreader/cleaning/line_realignment.h"

#include <cstring>
#include <vector>

#include "diffreader/cleaning/identical_lines.h"
#include "diffreader/cleaning/shortest_script.h"

namespace diffscrub {

namespace {

// Work the search may do for each line of a chunk's two sides, and for any chunk at least.
constexpr size_t workPerLine = 32;
constexpr size_t leastWork = 1 << 14;

// A line of one side, as the search sees it.
struct SideLine {
  uint64_t key;  // the hash of the compared part, shifted up; the lowest bit: a marker follows
  const TDiffLine* line;
};

uint64_t hashOf(std::string_view text) {
  uint64_t hash = 0x9E3779B97F4A7C15ULL ^ text.size();
  const char* at = text.data();
  size_t left = text.size();
  for (; left >= 8; at += 8, left -= 8) {
    uint64_t word;
    std::memcpy(&word, at, 8);
    hash = (hash ^ word) * 0xFF51AFD7ED558CCDULL;
    hash ^= hash >> 32;
  }
  uint64_t tail = 0;
  if (left != 0) std::memcpy(&tail, at, left);
  hash = (hash ^ tail) * 0xC4CEB9FE1A85EC53ULL;
  return hash ^ (hash >> 29);
}

// A copy of a text that costs nothing where the text is borrowed.
TLineText cheapCopy(const TLineText& text) {
  return text.borrowed() ? TLineText::borrowing(text.view()) : TLineText(text.view());
}

size_t changedLines(const TChunk& chunk) {
  size_t changed = 0;
  for (const TDiffLine& line : chunk.lines)
    changed += line.lineType == ltOld || line.lineType == ltNew;
  return changed;
}

class Realigner {
 public:
  Realigner(TChunk& chunk, TWhiteSpaceIgnore ignore) : chunk_(chunk), ignore_(ignore) {}

  void run() {
    if (!gatherSides()) {
      stripIdenticalLines(chunk_, ignore_);
      return;
    }
    // The plain pass on a copy whose texts borrow the chunk's: its result is often the answer.
    TChunk plain;
    plain.oldStart = chunk_.oldStart;
    plain.oldCount = chunk_.oldCount;
    plain.newStart = chunk_.newStart;
    plain.newCount = chunk_.newCount;
    plain.lines.reserve(chunk_.lines.size());
    bool allBorrowed = true;
    for (const TDiffLine& line : chunk_.lines) {
      allBorrowed = allBorrowed && (line.text.borrowed() || line.text.data() == nullptr);
      plain.lines.push_back({TLineText::borrowing(line.text.view()), line.lineType});
    }
    stripIdenticalLines(plain, ignore_);
    const size_t plainChanges = changedLines(plain);
    const size_t leastChanges =
        old_.size() > new_.size() ? old_.size() - new_.size() : new_.size() - old_.size();
    if (plainChanges == leastChanges || !findScript() || differences_ >= plainChanges) {
      takePlainResult(plain, allBorrowed);
      return;
    }
    rebuild();
  }

 private:
  // Fills the two sides; false when there is nothing to re-align (no removed or no added
  // line) or a marker stands where it follows no line, which leaves the chunk to the plain
  // pass.
  bool gatherSides() {
    const TDiffLines& lines = chunk_.lines;
    old_.clear();
    new_.clear();
    bool removed = false;
    bool added = false;
    for (size_t k = 0; k < lines.size(); ++k) {
      const TLineType type = lines[k].lineType;
      if (type == ltMissingNewLine) {
        if (k == 0 || lines[k - 1].lineType == ltMissingNewLine) return false;
        continue;
      }
      const bool marker = k + 1 < lines.size() && lines[k + 1].lineType == ltMissingNewLine;
      const SideLine side{(hashOf(comparedPart(lines[k].text, ignore_)) << 1) | (marker ? 1 : 0),
                          &lines[k]};
      if (isOldSide(type)) old_.push_back(side);
      if (isNewSide(type)) new_.push_back(side);
      removed = removed || type == ltOld;
      added = added || type == ltNew;
    }
    return removed && added;
  }

  bool equal(size_t x, size_t y) const {
    return old_[x].key == new_[y].key &&
           linesEqual(old_[x].line->text, new_[y].line->text, ignore_);
  }

  // The script between the two sides, less their common front and back, in steps_; false
  // past the budget.
  bool findScript() {
    size_t n = old_.size();
    size_t m = new_.size();
    front_ = 0;
    while (front_ < n && front_ < m && equal(front_, front_)) ++front_;
    back_ = 0;
    while (back_ < n - front_ && back_ < m - front_ && equal(n - 1 - back_, m - 1 - back_)) ++back_;
    n -= front_ + back_;
    m -= front_ + back_;
    auto inner = [this](size_t x, size_t y) { return equal(front_ + x, front_ + y); };
    if (!findShortestScript(n, m, inner, workPerLine * (n + m) + leastWork, steps_)) return false;
    differences_ = 0;
    for (TScriptStep step : steps_) differences_ += step != ssBoth;
    return true;
  }

  void takePlainResult(TChunk& plain, bool allBorrowed) {
    if (!allBorrowed) {
      // Texts of the chunk's own would be lost with it: the pass runs on the chunk itself.
      stripIdenticalLines(chunk_, ignore_);
      return;
    }
    chunk_.lines = std::move(plain.lines);
    chunk_.oldCount = plain.oldCount;
    chunk_.newCount = plain.newCount;
  }

  // Writes the lines in the script's order; each side keeps its lines, so the counters stay.
  void rebuild() {
    TDiffLines result(chunk_.lines.get_allocator());
    result.reserve(chunk_.lines.size() + 2);
    auto put = [&](const SideLine& side, TLineType type) {
      result.push_back({cheapCopy(side.line->text), type});
      if ((side.key & 1) != 0) result.push_back({TLineText(), ltMissingNewLine});
    };
    size_t x = 0;
    size_t y = 0;
    removed_.clear();
    added_.clear();
    auto flush = [&] {
      for (size_t k : removed_) put(old_[k], ltOld);
      for (size_t k : added_) put(new_[k], ltNew);
      removed_.clear();
      added_.clear();
    };
    auto match = [&] {
      flush();
      put(old_[x++], ltBoth);
      ++y;
    };
    for (size_t k = 0; k < front_; ++k) match();
    for (TScriptStep step : steps_) {
      if (step == ssBoth) {
        match();
      } else if (step == ssRemoved) {
        removed_.push_back(x++);
      } else {
        added_.push_back(y++);
      }
    }
    for (size_t k = 0; k < back_; ++k) match();
    flush();
    chunk_.lines = std::move(result);
  }

  TChunk& chunk_;
  const TWhiteSpaceIgnore ignore_;
  size_t front_ = 0;  // lines matched at the front before the search
  size_t back_ = 0;   // and at the back
  size_t differences_ = 0;
  // Working arrays kept from chunk to chunk, so that most chunks allocate nothing.
  static thread_local std::vector<SideLine> old_;
  static thread_local std::vector<SideLine> new_;
  static thread_local std::vector<TScriptStep> steps_;
  static thread_local std::vector<size_t> removed_;
  static thread_local std::vector<size_t> added_;
};

thread_local std::vector<SideLine> Realigner::old_;
thread_local std::vector<SideLine> Realigner::new_;
thread_local std::vector<TScriptStep> Realigner::steps_;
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
