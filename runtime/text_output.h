#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "runtime/byte_sink.h"

namespace diffscrub {
// Buffered text output. The buffer goes to the sink when it is full, on flush(), and, when
// `flushAtLineEnd` is set (a terminal), after every write that holds a line end.
class TTextOutput {
 public:
  TTextOutput(TByteSink& sink, size_t bufferSize, bool flushAtLineEnd);

  void write(std::string_view text) {
    if (text.size() <= capacity_ - used_) {
      // The common case: a short piece that fits. Kept inline because the writer makes
      // several of these calls per line.
      if (!text.empty()) std::memcpy(buffer_.get() + used_, text.data(), text.size());
      used_ += text.size();
      if (flushAtLineEnd_ && text.find('\n') != std::string_view::npos) flush();
    } else {
      writeLarge(text);
    }
  }
  void write(char c) { write(std::string_view(&c, 1)); }
  void writeLine(std::string_view text) {
    write(text);
    write('\n');
  }
  // A line of one prefix byte and a text, in one step when it fits the buffer.
  void writeLine(char prefix, std::string_view text) {
    // The members are read once, before the copy, which might otherwise make the compiler
    // read them again after it.
    size_t used = used_;
    size_t free = capacity_ - used;
    bool eachLine = flushAtLineEnd_;
    if (free >= 2 && text.size() <= free - 2) {
      char* at = buffer_.get() + used;
      at[0] = prefix;
      if (!text.empty()) std::memcpy(at + 1, text.data(), text.size());
      at[1 + text.size()] = '\n';
      used_ = used + text.size() + 2;
      if (eachLine) flush();
    } else {
      write(prefix);
      writeLine(text);
    }
  }

  // Hands everything buffered to the sink. On failure the buffered bytes are dropped, so a
  // later write (the fatal error report) does not repeat them.
  void flush();

  // Hands the sink what a buffer of `block` bytes would have handed it by now: the buffered
  // bytes up to the last multiple of `block` written in all. A larger buffer so gives another
  // stream's bytes the same place among its own. The buffer's size must be a multiple of
  // `block`.
  void flushAsIfBufferedBy(size_t block);

  // Writes many pieces after what is buffered, straight to the sink: the line-end rule holds,
  // since nothing of them stays in the buffer.
  void writeGathered(const std::string_view* pieces, size_t count) {
    flush();
    sink_.writeGathered(pieces, count);
  }

 private:
  void writeLarge(std::string_view text);

  TByteSink& sink_;
  std::unique_ptr<char[]> buffer_;
  size_t capacity_;
  size_t used_ = 0;
  bool flushAtLineEnd_;
};

}  // namespace diffscrub
