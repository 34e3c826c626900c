#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "runtime/system_calls.h"

namespace diffscrub {

// Where output bytes go. write() takes all of them or raises EInOutError.
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  virtual void write(const char* data, size_t size) = 0;
  // Writes the pieces one after the other, all of them or raising as write() does.
  virtual void writeGathered(const std::string_view* pieces, size_t count) {
    for (size_t k = 0; k < count; ++k) write(pieces[k].data(), pieces[k].size());
  }
};

// Bytes to a file descriptor. Interrupted and partial writes are continued, a write that
// would block waits with poll(); a write that fails or takes nothing is "Disk Full".
class DescriptorSink : public ByteSink {
 public:
  DescriptorSink(int fd, const SystemCalls& calls) : fd_(fd), calls_(calls) {}
  void write(const char* data, size_t size) override;
  // Many pieces to a call, so that they go from where they are without a copy.
  void writeGathered(const std::string_view* pieces, size_t count) override;

 private:
  // Waits when the descriptor would block; raises for a write that failed or took nothing.
  void afterFailedWrite(ssize_t result);

  int fd_;
  const SystemCalls& calls_;
};

// Bytes collected in memory, for tests. With a capacity it fails like a full disk once that
// many bytes have been taken.
class StringSink : public ByteSink {
 public:
  explicit StringSink(size_t capacity = SIZE_MAX) : capacity_(capacity) {}
  void write(const char* data, size_t size) override;
  const std::string& text() const { return text_; }

 private:
  std::string text_;
  size_t capacity_;
};

// Buffered text output. The buffer goes to the sink when it is full, on flush(), and, when
// `flushAtLineEnd` is set (a terminal), after every write that holds a line end.
class TextOutput {
 public:
  TextOutput(ByteSink& sink, size_t bufferSize, bool flushAtLineEnd);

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

  // Writes many pieces after what is buffered, straight to the sink: the line-end rule holds,
  // since nothing of them stays in the buffer.
  void writeGathered(const std::string_view* pieces, size_t count) {
    flush();
    sink_.writeGathered(pieces, count);
  }

 private:
  void writeLarge(std::string_view text);

  ByteSink& sink_;
  std::unique_ptr<char[]> buffer_;
  size_t capacity_;
  size_t used_ = 0;
  bool flushAtLineEnd_;
};

}  // namespace diffscrub
