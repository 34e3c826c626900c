// Identical-line stripping.
//
// The pass is simplest to state as edits of the line sequence at a scan position i and a partner
// position j: turning a removed line into an unchanged one, deleting the added partner,
// turning an unchanged partner into a removed line, moving an added line up in front of a
// removed run. Done literally on a vector each deletion and move shifts everything behind
// it, which makes a reformatted file of many thousand lines quadratic.
//
// Nothing before i is ever touched again, the lines from i to j - 1 are always the removed
// run, and everything from j on is the untouched rest of the input except for its first
// line. So the pass builds the result in one sweep: the lines before i are settled, the run
// is a queue of positions into the input (lines join it at the back, from j, and leave it at
// the front, at i), and the rest is read through a cursor. Kinds change in place. Only when a
// line was deleted or moved does the order differ from the input's, and only then are the
// lines rearranged, once, at the end. While lines are only deleted, the settled lines are
// the input's less the deleted ones, so only the deletions are recorded and the rest closes
// up in place; once a line moves ahead, the positions of the settled lines are recorded in
// their order.
// Every edit changes the counters exactly as the step-by-step edit would.

#include "diffreader/cleaning/identical_lines.h"

#include <algorithm>

#include "diffreader/cleaning/line_comparison.h"
#include "diffreader/cleaning/pass_forms.h"
#include "diffreader/cleaning/working_arrays.h"
#include "runtime/wrapping.h"

namespace diffscrub {

namespace {

class IdenticalLineStripper {
 public:
  // `firstRemoved` is the position of the first removed line; nothing before it changes.
  IdenticalLineStripper(TChunk& chunk, TWhiteSpaceIgnore ignore, TOldEnding ending,
                        size_t firstRemoved, TPairingArrays& arrays)
      : chunk_(chunk),
        lines_(chunk.lines),
        count_(lines_.size()),
        ignore_(ignore),
        order_(arrays.order),
        deleted_(arrays.deleted),
        run_(arrays.run),
        settled_(arrays.settled),
        exchanges_(arrays.exchanges),
        next_(firstRemoved) {
    if (ending == oeUnended) noteSideEnds();
  }

  // Returns whether the pass run again on its result could change it. It could not when
  // nothing moved and no run was left standing right before another removed line: the runs
  // left are then followed by the partners they were compared with, and compare the same.
  bool run() {
    order_.clear();
    run_.clear();
    deleted_.clear();
    while (scanRun()) {
      if (!pairRun()) break;
      if (swapDifferingPair()) continue;
      // A run left before another removed line joins it when the pass runs again.
      if (!runEmpty() && lines_[next_].lineType == ltOld) mayChangeAgain_ = true;
      settleRun();  // the rest of the run stays removed; the scan goes on at j
    }
    settleRun();
    rearrange();
    return mayChangeAgain_;
  }

 private:
  // Settles lines up to the next removed line and extends the run over the removed lines at
  // j. False when the scan or the run has reached the end of the chunk.
  bool scanRun() {
    if (runEmpty()) {
      size_t from = next_;
      while (next_ < count_ && lines_[next_].lineType != ltOld) ++next_;
      if (edits_ == moved) {
        for (size_t position = from; position < next_; ++position) order_.push_back(position);
      }
    }
    while (next_ < count_ && lines_[next_].lineType == ltOld) run_.push_back(next_++);
    return next_ < count_;
  }

  // Pairs the run's front with the partner at j while their texts are equal. False when the
  // chunk is finished.
  bool pairRun() {
    exchanges_.clear();
    while (!runEmpty() && isPartnerKind(lines_[next_].lineType) && !followedByMarker(next_) &&
           mayPair(run_[runFront_], next_) &&
           linesEqual(front().text, lines_[next_].text, ignore_)) {
      front().lineType = ltBoth;  // removed -> unchanged: one more new-side line
      chunk_.newCount = wrappingAdd(chunk_.newCount, 1);
      settle(run_[runFront_++]);
      TDiffLine& partner = lines_[next_];
      // An added partner is deleted; an unchanged one turns removed and joins the run.
      chunk_.newCount = wrappingSubtract(chunk_.newCount, 1);
      if (partner.lineType == ltNew) {
        if (edits_ != moved) {
          if (edits_ == none) base_ = next_;
          edits_ = deleted;
          deleted_.push_back(next_);
        }
        ++next_;
        exchanges_.clear();
      } else {
        partner.lineType = ltOld;
        exchanges_.push_back({run_[runFront_ - 1], next_});
        while (next_ < count_ && lines_[next_].lineType == ltOld) run_.push_back(next_++);
        if (next_ == count_) {
          undoExchanges();
          return false;
        }
      }
      if (next_ == count_) return false;
    }
    // Exchanges that were not taken back stay, and move lines.
    mayChangeAgain_ = mayChangeAgain_ || !exchanges_.empty();
    return true;
  }

  // A chain of exchanges that runs off the end of the chunk has only carried a removed line
  // to the chunk's last line, and a hunk that ends in a change reads as one at the end of its
  // file. So the exchanges since the run last paired with an added line are taken back, which
  // leaves the counters as they were and moves no line.
  void undoExchanges() {
    for (auto exchange = exchanges_.rbegin(); exchange != exchanges_.rend(); ++exchange) {
      lines_[exchange->partner].lineType = ltBoth;
      lines_[exchange->front].lineType = ltOld;
    }
  }

  // Where the run's front differs from the added partner but the run's second line equals
  // the added line after it, the differing pair is settled as a change and pairing goes on.
  // Called right after pairRun() stopped: with a run of two or more and an added line after
  // the partner, the partner is not followed by a marker, so pairRun() stopped only because
  // the front and the partner differ, and that comparison is not made again.
  bool swapDifferingPair() {
    size_t j = next_;
    if (run_.size() - runFront_ < 2 || lines_[j].lineType != ltNew || j + 1 >= count_ ||
        lines_[j + 1].lineType != ltNew || followedByMarker(j + 1) ||
        !mayPair(run_[runFront_ + 1], j + 1) ||
        !linesEqual(lines_[run_[runFront_ + 1]].text, lines_[j + 1].text, ignore_)) {
      return false;
    }
    if (edits_ != moved) startMoving();
    settle(run_[runFront_++]);
    settle(next_++);
    mayChangeAgain_ = true;
    return true;
  }

  void settleRun() {
    if (edits_ == moved)
      order_.insert(order_.end(), run_.begin() + static_cast<ptrdiff_t>(runFront_), run_.end());
    run_.clear();
    runFront_ = 0;
  }

  // Until a line moves, the settled lines are the input's in its order, less the deleted
  // ones, so nothing but the deletions is recorded.
  void settle(size_t position) {
    if (edits_ == moved) order_.push_back(position);
  }

  // Once a line moves, every settled position is recorded, from the run's front or the first
  // deleted line, whichever comes first: the lines settled since then are the ones before j
  // that are neither deleted nor waiting in the run.
  void startMoving() {
    size_t from = edits_ == none ? run_[runFront_] : std::min(base_, run_[runFront_]);
    size_t nextDeleted = 0;
    size_t nextWaiting = runFront_;
    for (size_t position = from; position < next_; ++position) {
      if (nextDeleted < deleted_.size() && deleted_[nextDeleted] == position) {
        ++nextDeleted;
      } else if (nextWaiting < run_.size() && run_[nextWaiting] == position) {
        ++nextWaiting;
      } else {
        order_.push_back(position);
      }
    }
    base_ = from;
    edits_ = moved;
  }

  // Puts the settled lines in their order from base_ on; the result is never longer than the
  // input, so it fits in the chunk's own array.
  void rearrange() {
    if (edits_ == none) return;
    size_t to = base_;
    if (edits_ == deleted) {
      // Lines only close up over the deleted ones, so none is overwritten unread.
      size_t nextDeleted = 0;
      for (size_t position = base_; position < count_; ++position) {
        if (nextDeleted < deleted_.size() && deleted_[nextDeleted] == position) {
          ++nextDeleted;
          continue;
        }
        lines_[to++] = std::move(lines_[position]);
      }
    } else {
      settled_.clear();
      settled_.reserve(order_.size());
      for (size_t position : order_) settled_.push_back(std::move(lines_[position]));
      std::move(settled_.begin(), settled_.end(), lines_.begin() + static_cast<ptrdiff_t>(to));
      to += settled_.size();
      settled_.clear();
    }
    lines_.erase(lines_.begin() + static_cast<ptrdiff_t>(to), lines_.end());
  }

  static bool isPartnerKind(TLineType type) { return type == ltNew || type == ltBoth; }

  // A line right before a marker has no newline at the end of its file, while a line of a
  // removed run always has one then, so the two can never be identical.
  bool followedByMarker(size_t k) const {
    return k + 1 < count_ && lines_[k + 1].lineType == ltMissingNewLine;
  }

  // Where the old side ends without its newline, its last line and the new side's last. Only
  // the lines at i and j ever change kind, a line on the old side stays on it, and the lines
  // after j are the input's, so the positions in the input tell them throughout.
  void noteSideEnds() {
    const TSideEnds ends = sideEndsOf(lines_);
    lastOld_ = ends.lastOld;
    lastNew_ = ends.lastNew;
  }

  // Whether the removed line at `removed` may pair with the partner at `partner`: the old
  // side's last line, where it ends without its newline, only with the new side's last line.
  bool mayPair(size_t removed, size_t partner) const {
    return removed != lastOld_ || partner == lastNew_;
  }

  bool runEmpty() const { return runFront_ == run_.size(); }
  TDiffLine& front() { return lines_[run_[runFront_]]; }

  TChunk& chunk_;
  TDiffLines& lines_;
  const size_t count_;
  const TWhiteSpaceIgnore ignore_;
  std::vector<size_t>& order_;  // settled positions from base_ on
  std::vector<size_t>& deleted_;
  std::vector<size_t>& run_;
  std::vector<TDiffLine>& settled_;
  std::vector<TPairingArrays::TExchange>& exchanges_;
  size_t runFront_ = 0;  // the run's front, at i
  size_t next_;          // position in lines_ of the line at j
  // What the chunk's order has seen: nothing yet, deletions only, or a line moved ahead.
  enum Edits { none, deleted, moved } edits_ = none;
  size_t base_ = 0;  // lines before it stay where they are
  bool mayChangeAgain_ = false;
  static constexpr size_t none_ = SIZE_MAX;
  size_t lastOld_ = none_;  // set only where the old side ends without its newline
  size_t lastNew_ = none_;
};

}  // namespace

namespace {

bool stripIdenticalLinesOnce(TChunk& chunk, TWhiteSpaceIgnore ignore, TOldEnding ending,
                             TPairingArrays& arrays) {
  // A chunk where no removed line is followed by another kind has nothing to pair.
  const TDiffLines& lines = chunk.lines;
  size_t first = 0;
  while (first < lines.size() && lines[first].lineType != ltOld) ++first;
  for (size_t k = first; k + 1 < lines.size(); ++k) {
    if (lines[k].lineType == ltOld && lines[k + 1].lineType != ltOld) {
      return IdenticalLineStripper(chunk, ignore, ending, first, arrays).run();
    }
  }
  return false;
}

}  // namespace

void TPairingArrays::releaseLarge() {
  diffscrub::releaseLarge(order);
  diffscrub::releaseLarge(deleted);
  diffscrub::releaseLarge(run);
  diffscrub::releaseLarge(settled);
  diffscrub::releaseLarge(exchanges);
}

void stripIdenticalLines(TChunk& chunk, TWhiteSpaceIgnore ignore, TOldEnding ending,
                         TPairingArrays& arrays) {
  stripIdenticalLinesOnce(chunk, ignore, ending, arrays);
}

void stripIdenticalLines(TChunk& chunk, TWhiteSpaceIgnore ignore, TOldEnding ending) {
  TPairingArrays arrays;
  stripIdenticalLines(chunk, ignore, ending, arrays);
}

void settleIdenticalLines(TChunk& chunk, TWhiteSpaceIgnore ignore, TOldEnding ending) {
  TPairingArrays arrays;
  settleIdenticalLines(chunk, ignore, ending, arrays);
}

void settleIdenticalLines(TChunk& chunk, TWhiteSpaceIgnore ignore, TOldEnding ending,
                          TPairingArrays& arrays) {
  for (int round = 0;
       round < settleRounds && stripIdenticalLinesOnce(chunk, ignore, ending, arrays); ++round) {
  }
}

namespace {

void stripIdenticalLines(TDiffFile& file, TWhiteSpaceIgnore ignore, TPairingArrays& arrays) {
  onEachChunk(file,
              [&](TChunk& chunk) { stripIdenticalLines(chunk, ignore, oeAsWritten, arrays); });
}

}  // namespace

void stripIdenticalLines(TDiffFile& file, TWhiteSpaceIgnore ignore) {
  TPairingArrays arrays;
  stripIdenticalLines(file, ignore, arrays);
}

void stripIdenticalLines(TMultipleDiffFiles& files, TWhiteSpaceIgnore ignore) {
  TPairingArrays arrays;
  onEachFile(files, [&](TDiffFile& file) { stripIdenticalLines(file, ignore, arrays); });
}

}  // namespace diffscrub
