#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <memory_resource>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/byte_source.h"
#include "runtime/growable_block.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace diffscrub {
// Text input split into lines. A line ends at LF, CR LF or a lone CR (or, when asked, at LF
// alone); the terminator is never part of the line, and a CR LF pair counts as one terminator
// also when the two bytes arrive in different reads. Lines are cut out of large blocks without
// a call per byte.
//
// Lines stay: a line's view is valid for as long as the bytes are held, so a whole run can
// keep pointing at its input. They are held
// - in blocks of a memory resource that are never used again, for bytes read from a source:
//   as long as the resource's memory;
// - where they are, for bytes that are already in memory (a mapped file).
class TTextInput {
 public:
  static constexpr size_t keptBlockSize = 1024 * 1024;

  TTextInput(TByteSource& source, std::pmr::memory_resource& keepIn,
             size_t blockSize = keptBlockSize);
  explicit TTextInput(std::string_view bytes);

  // The next line without its terminator; at the end of the input an empty line with no
  // data at all, which tells it from an empty line of the input.
  std::string_view readLine() {
    // Nearly always the whole line and its terminator are buffered; that case stays inline.
    // Line ends are looked for 64 bytes at a time, and the ends found are kept for the lines
    // that follow, so that most lines cost a few bit operations and no loop that the
    // processor mispredicts at its end. Only a CR that is the last byte buffered needs the
    // next read to tell CR LF from CR.
    // A line just looked at ahead is taken as it was found.
    if (begin_ == peekedBegin_) {
      begin_ = peekedNext_;
      return peekedLine_;
    }
    // The window keeps every line end in it, also those before begin_, so that a line looked
    // at ahead again is found at once.
    size_t window = windowStart_;
    uint64_t all = windowEnds_;
    if (begin_ - window >= windowSize) {  // also when no window is kept (it is then past the end)
      if (end_ - begin_ < windowSize) return readLineNearTheEnd(begin_);
      window = begin_;
      all = lineEndsIn(buffer_ + window);
    }
    uint64_t ends = all & (~uint64_t{0} << (begin_ - window));
    while (ends == 0) {
      window += windowSize;
      if (end_ - window < windowSize) {
        dropWindow();
        return readLineNearTheEnd(window);
      }
      all = ends = lineEndsIn(buffer_ + window);
    }
    windowStart_ = window;
    windowEnds_ = all;
    size_t at = window + static_cast<size_t>(std::countr_zero(ends));
    if (buffer_[at] == '\n') return takeLine(at, 1);
    if (at + 1 != end_) return takeLine(at, buffer_[at + 1] == '\n' ? 2 : 1);
    dropWindow();
    return readLineSlowly(at);
  }

  // True when no further byte can be read; waits for input on a pipe or terminal.
  bool atEnd() { return begin_ >= end_ && atEndOfSource(); }

  // Whether a CR ends a line (alone, or as the first byte of CR LF), as by default; without,
  // only LF does, and a CR right before the LF is the last byte of the line.
  void setCrEndsLines(bool ends) noexcept {
    secondLineEnd_ = ends ? '\r' : '\n';
#if defined(__SSE2__)
    secondLineEnds_ = _mm_set1_epi8(secondLineEnd_);
#endif
    dropWindow();
  }

  // Chooses the line ends by the input itself, before any line is read: where the input holds
  // an LF anywhere, only LF ends a line and a CR right before it is the line's last byte;
  // where it holds none, a CR ends lines. Looks ahead as far as the first LF, which for an
  // input without one means buffering all of it.
  void chooseLineEndsByInput();

  // The byte that ends lines: LF, or CR when CRs end them.
  char lineEnd() const noexcept { return lineEnd_; }

  // Ends lines as `other` does, for a part of the bytes that it chose its line ends for.
  void useLineEndsOf(const TTextInput& other) noexcept {
    setCrEndsLines(other.secondLineEnd_ == '\r');
    lineEnd_ = other.lineEnd_;
  }

  // For bytes already in memory: all of them, read or not.
  std::string_view bytesInMemory() const noexcept {
    return source_ == nullptr ? std::string_view(buffer_, end_) : std::string_view();
  }

  // For bytes already in memory: goes on after the first `taken` bytes, which a reader of a
  // part of them took.
  void skipTo(size_t taken) noexcept {
    begin_ = std::min(taken, end_);
    dropWindow();
  }
  // Whether every line end but a missing last one is the one byte lineEnd(), as once the
  // input has chosen them: a line that begins right after another then ends that one so.
  bool endsLinesByOneByte() const noexcept { return secondLineEnd_ == lineEnd_; }

  // The one way to look ahead: the next line, or the one after it, left to be read again;
  // nothing at the end of the input. A view looked at is for deciding what to do before the
  // next read: reading on may move a line not yet taken, or grow the block it stands in, so
  // a line to keep is the one readLine() gives.
  std::optional<std::string_view> peekLine() {
    if (atEnd()) return std::nullopt;
    const std::string_view line = readLine();
    // Reading it may have moved it to another block, whole.
    peekedNext_ = begin_;
    peekedLine_ = line;
    rewindTo(static_cast<size_t>(line.data() - buffer_));
    peekedBegin_ = begin_;
    return line;
  }
  std::optional<std::string_view> peekSecondLine();

  // For bytes already in memory: how many of them the lines read so far took, terminators
  // included.
  size_t bytesTaken() const noexcept { return begin_; }

  // Whether the byte right after a line that this input gave (where its terminator is, if
  // it has one) may be looked at: bytes in memory end somewhere, while kept blocks always have
  // a byte to spare after what was read into them.
  bool mayReadByteAfter(std::string_view line) const noexcept {
    return source_ != nullptr || line.data() + line.size() < buffer_ + end_;
  }

  // Whether `line`, which this input gave, is the last line of the input and has no
  // terminator: it ends right where the bytes read end.
  bool endsWithoutTerminator(std::string_view line) const noexcept {
    return line.data() != nullptr && line.data() + line.size() == buffer_ + end_;
  }

  // Whether the `size` bytes from `from` on lie within bytes that stay: those already in
  // memory, or the block that lines are read from now when blocks are kept. Anything else,
  // other blocks included, is taken for outside. Addresses are compared as numbers, since
  // `from` may point anywhere.
  bool holds(const char* from, size_t size) const noexcept {
    uintptr_t start = reinterpret_cast<uintptr_t>(from);
    uintptr_t begin = reinterpret_cast<uintptr_t>(buffer_);
    return start >= begin && start - begin <= end_ && size <= end_ - (start - begin);
  }

  // For bytes already in memory, how many are left after the lines read so far; otherwise
  // SIZE_MAX, as nothing is known.
  size_t bytesLeftInMemory() const noexcept {
    return source_ == nullptr ? end_ - begin_ : SIZE_MAX;
  }

 private:
  // atEnd() once every buffered byte is taken.
  bool atEndOfSource();
  // Goes back to `from`, where a line began that has been read since. The window of line
  // ends stays: it holds every end in it, and one that starts after `from` is looked at anew.
  void rewindTo(size_t from) noexcept { begin_ = from; }
  // Where the bytes that must stay in the buffer begin: the next line's, or, while a second
  // line is looked at, the first one's.
  size_t keptFrom() const noexcept { return std::min(holdFrom_, begin_); }
  // Reads more bytes behind what is buffered, first making room for them (`scan` is moved
  // with the unread bytes). False at the end of the input.
  bool fill(size_t& scan);
  void moveUnreadTo(char* target, size_t& scan);
  // Goes on from `scan`, where the search for the line's end stopped: at the end of what is
  // buffered, or at a CR that is the last byte buffered.
  std::string_view readLineSlowly(size_t scan);

  // The line that starts at begin_ when fewer than 64 bytes from `scan` on are buffered;
  // there is no line end between begin_ and `scan`.
  std::string_view readLineNearTheEnd(size_t scan) {
    const char* end = buffer_ + end_;
    const char* stop = findLineEnd(buffer_ + scan, end);
    if (stop != end) {
      size_t at = static_cast<size_t>(stop - buffer_);
      if (*stop == '\n') return takeLine(at, 1);
      if (stop + 1 != end) return takeLine(at, stop[1] == '\n' ? 2 : 1);
    }
    return readLineSlowly(static_cast<size_t>(stop - buffer_));
  }

  static constexpr size_t windowSize = 64;
  // Forgets the line ends kept, and the line looked at ahead, as when the buffered bytes move.
  void dropWindow() noexcept {
    windowStart_ = SIZE_MAX / 2;
    windowEnds_ = 0;
    peekedBegin_ = SIZE_MAX;
  }

  // A bit for every LF and CR among the 64 bytes at `from`, the lowest for the first byte.
  uint64_t lineEndsIn(const char* from) const {
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_load_si128(&secondLineEnds_);
    uint64_t ends = 0;
    for (int part = 0; part < 4; ++part) {
      __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 16 * part));
      uint64_t found = static_cast<uint16_t>(
          _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, lf), _mm_cmpeq_epi8(bytes, cr))));
      ends |= found << (16 * part);
    }
    return ends;
#else
    uint64_t ends = 0;
    for (size_t k = 0; k < windowSize; ++k) {
      if (from[k] == '\n' || from[k] == secondLineEnd_) ends |= uint64_t{1} << k;
    }
    return ends;
#endif
  }

  // The first LF or CR at or after `from`, or `end`. Lines are short, so where SSE2 is there
  // sixteen bytes are looked at in one step rather than calling out for each line.
  const char* findLineEnd(const char* from, const char* end) const {
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_load_si128(&secondLineEnds_);
    while (end - from >= 16) {
      __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
      unsigned found = static_cast<unsigned>(
          _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, lf), _mm_cmpeq_epi8(bytes, cr))));
      if (found != 0) return from + std::countr_zero(found);
      from += 16;
    }
    while (from != end && *from != '\n' && *from != secondLineEnd_) ++from;
    return from;
#else
    // CR is rare: it is looked for only up to the LF.
    const char* lf =
        static_cast<const char*>(std::memchr(from, '\n', static_cast<size_t>(end - from)));
    const char* limit = lf != nullptr ? lf : end;
    const char* cr = static_cast<const char*>(
        std::memchr(from, secondLineEnd_, static_cast<size_t>(limit - from)));
    return cr != nullptr ? cr : limit;
#endif
  }
  std::string_view takeLine(size_t stop, size_t terminatorLength) {
    std::string_view line(buffer_ + begin_, stop - begin_);
    begin_ = stop + terminatorLength;
    return line;
  }

  TByteSource* source_ = nullptr;                // none for bytes already in memory
  std::pmr::memory_resource* keepIn_ = nullptr;  // where kept blocks come from
  TGrowableBlockKeeper* growableIn_ = nullptr;   // where kept blocks may also grow, if anywhere
  TGrowableBlock* growing_ = nullptr;            // the last block that growableIn_ gave
  char* buffer_;  // only written by fill(), never for bytes in memory
  size_t blockSize_;
  size_t capacity_;
  size_t begin_ = 0;
  size_t end_ = 0;
  bool exhausted_ = false;
  // While the line after the next one is looked at: where the next one begins; else none.
  static constexpr size_t notHolding = SIZE_MAX;
  size_t holdFrom_ = notHolding;
  // The line that peekLine() looked at last, where it begins and where the next begins; none
  // once the bytes moved.
  size_t peekedBegin_ = SIZE_MAX;
  size_t peekedNext_ = 0;
  std::string_view peekedLine_;
  // The 64 buffered bytes from windowStart_ on and the line ends among them; the start is
  // far past any buffer while none is kept.
  size_t windowStart_ = SIZE_MAX / 2;
  uint64_t windowEnds_ = 0;
  // The byte besides LF that ends a line: CR, or LF again when only LF ends lines; where SSE2
  // is there, also sixteen times over, ready for the comparisons.
  char secondLineEnd_ = '\r';
  // What chooseLineEndsByInput() found lines to end with; LF until then.
  char lineEnd_ = '\n';
#if defined(__SSE2__)
  __m128i secondLineEnds_ = _mm_set1_epi8('\r');
#endif
};

}  // namespace diffscrub
