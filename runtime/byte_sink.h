#pragma once

// Where output bytes go: a file descriptor, or a string for tests.

#include <cstddef>
#include <string>
#include <string_view>

#include "runtime/system_calls.h"

namespace diffscrub {

// The most bytes one write call is given: larger calls make the kernel set up fresh page-cache
// pages in one go, which stalls a run now and then; this size costs nothing measurable else.
inline constexpr size_t largestWrite = 256 * 1024;

// Where output bytes go. write() takes all of them or raises EInOutError.
class TByteSink {
 public:
  virtual ~TByteSink() = default;
  virtual void write(const char* data, size_t size) = 0;
  // Writes the pieces one after the other, all of them or raising as write() does.
  virtual void writeGathered(const std::string_view* pieces, size_t count) {
    for (size_t k = 0; k < count; ++k) write(pieces[k].data(), pieces[k].size());
  }
};

// Bytes to a file descriptor. Interrupted and partial writes are continued, a write that
// would block waits with poll(); a write that fails or takes nothing is "Disk Full".
class TDescriptorSink : public TByteSink {
 public:
  TDescriptorSink(int fd, const TSystemCalls& calls) : fd_(fd), calls_(calls) {}
  void write(const char* data, size_t size) override;
  // Many pieces to a call, so that they go from where they are without a copy.
  void writeGathered(const std::string_view* pieces, size_t count) override;

 private:
  // Waits when the descriptor would block; raises for a write that failed or took nothing.
  void afterFailedWrite(ssize_t result);

  int fd_;
  const TSystemCalls& calls_;
};

// Bytes collected in memory, for tests. With a capacity it fails like a full disk once that
// many bytes have been taken.
class TStringSink : public TByteSink {
 public:
  explicit TStringSink(size_t capacity = SIZE_MAX) : capacity_(capacity) {}
  void write(const char* data, size_t size) override;
  const std::string& text() const { return text_; }

 private:
  std::string text_;
  size_t capacity_;
};

}  // namespace diffscrub
