#pragma once

// Hunks kept as read: most hunks of a diff come out of the passes exactly as they went in,
// and are then written as the bytes they stand in, without their lines ever being made
// records. Whether a hunk is so is told from one look at its body lines as they are read,
// by what the passes in force would do to it:
// - identical-line pairing: no removed run's first line equals the line after the run
//   (added or unchanged), and no second line of a run equals the second added line after it,
//   the only two comparisons the plain pass makes before it leaves a run as it is.
//   Re-alignment may pair any removed line with any added one, and most hunks have both: with
//   it, every hunk is read into lines;
// - markers: none in the hunk. The one that may follow it is dropped as it is read where
//   markers go first; elsewhere the hunk's lines are made records after all;
// - context: a change. Trimming cuts a kept hunk's body at its ends, which stays one stretch
//   of the input (context_trimming), and the balance does too; only where it would turn
//   unchanged lines into removed and added ones are the lines made records after all;
// - the written form: every line is the input's, a prefix and a text that end in the input's
//   line end (not the empty line that stands for an empty context line).
// Where in doubt the hunk is read into lines: keeping is only ever a shortcut.

#include <bit>
#include <cstdint>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "diffreader/cleaning/line_comparison.h"
#include "diffreader/diff_model.h"

#if defined(__GNUC__)
#define KEPT_HUNK_INLINE __attribute__((always_inline))
#else
#define KEPT_HUNK_INLINE
#endif

namespace diffscrub {

// What the passes that follow the reader do, as far as keeping a hunk as read depends on it.
struct TKeptHunkRule {
  bool keeps = false;         // whether hunks are kept as read at all
  bool pairs = false;         // identical lines are paired, by the plain pass
  bool dropsMarkers = false;  // markers go before any other pass looks at the lines
  TWhiteSpaceIgnore ignore;
};

// Looks at a hunk's body lines one by one, in order, and tells whether the passes of `rule`
// leave the hunk as it stands.
class TKeptHunkCheck {
 public:
  explicit TKeptHunkCheck(const TKeptHunkRule& rule) : pairs_(rule.pairs), ignore_(rule.ignore) {}

  // Takes the body line at `index` (no marker), the lines before it taken in order; false once
  // the hunk surely does not stay as read. Inline, as the reader asks it for most lines of a
  // diff: an unchanged or added line that no removed run waits for costs a few instructions.
  KEPT_HUNK_INLINE bool take(TLineType type, std::string_view text, uint32_t index) {
    if (type != ltBoth) {
      if (!changed_) leading_ = index;
      changed_ = true;
      changesEnd_ = index + 1;
    }
    if (!pairs_ || (waiting_ == 0 && type != ltOld)) return true;
    return mayStayUnpaired(type, text);
  }

  // After the last body line: whether the hunk stays as read.
  bool staysAsRead() const { return changed_; }

  // The unchanged lines before the first change, and after the last of `lines`.
  uint32_t leading() const { return leading_; }
  uint32_t trailing(uint32_t lines) const { return lines - changesEnd_; }

 private:
  // The plain pass compares a removed run's first line with the line after the run, and,
  // where the run has two lines or more and two added lines follow it, the run's second
  // line with the second added line; where neither pair is equal it leaves the run.
  KEPT_HUNK_INLINE bool mayStayUnpaired(TLineType type, std::string_view text) {
    if (waiting_ == secondAddedDue) {
      waiting_ = 0;
      if (type == ltNew && linesEqual(runSecond_, text, ignore_)) return false;
    }
    if (type == ltOld) {
      if (waiting_ == 0) runFront_ = text;
      if (waiting_ == 1) runSecond_ = text;
      if (waiting_ < 2) ++waiting_;
      return true;
    }
    if (waiting_ == 0) return true;
    const bool twoOrMore = waiting_ >= 2;
    waiting_ = 0;
    if (linesEqual(runFront_, text, ignore_)) return false;
    if (twoOrMore && type == ltNew) waiting_ = secondAddedDue;
    return true;
  }

  const bool pairs_;
  const TWhiteSpaceIgnore ignore_;
  bool changed_ = false;
  uint32_t leading_ = 0;
  uint32_t changesEnd_ = 0;  // the index after the last change
  // What the next line is looked at for: the lines of a removed run so far, up to two; or,
  // where the line after a run of two or more was added, the second added line.
  static constexpr uint8_t secondAddedDue = 3;
  uint8_t waiting_ = 0;
  std::string_view runFront_;
  std::string_view runSecond_;
};

// Hands each line of `bytes`, the body of a chunk kept as read or a part of it, to `take`
// as the reader does: its kind, the whole line and its text. Each line is " ", "-" or "+"
// and a text, ended by the body's last byte.
template <typename Take>
void forEachKeptLine(std::string_view bytes, Take take) {
  if (bytes.empty()) return;
  static constexpr TLineType kinds[] = {ltBoth, ltOld, ltNew};
  const char lineEnd = bytes.back();
  const char* begin = bytes.data();  // of the next line
  const char* scan = begin;
  const char* const end = begin + bytes.size();
  auto takeLine = [&](const char* at) {
    const std::string_view line(begin, static_cast<size_t>(at - begin));
    take(kinds[line.front() == ' ' ? 0 : line.front() == '-' ? 1 : 2], line, line.substr(1));
    begin = at + 1;
  };
#if defined(__SSE2__)
  // The line ends of sixteen bytes at a time: most lines are short.
  const __m128i ends = _mm_set1_epi8(lineEnd);
  for (; end - scan >= 16; scan += 16) {
    unsigned found = static_cast<unsigned>(_mm_movemask_epi8(
        _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(scan)), ends)));
    for (; found != 0; found &= found - 1) takeLine(scan + std::countr_zero(found));
  }
#endif
  for (; scan != end; ++scan) {
    if (*scan == lineEnd) takeLine(scan);
  }
}

// Makes a chunk kept as read one whose lines are records, as the reader would have made them.
void takeKeptBodyAsLines(TChunk& chunk);

}  // namespace diffscrub
