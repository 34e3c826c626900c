#pragma once

// Where input bytes come from: a file descriptor, or memory for tests.

#include <cstddef>
#include <string>
#include <string_view>

#include "runtime/system_calls.h"

namespace diffscrub {

// Where input bytes come from. read() fills at most `size` bytes and returns how many; it
// returns 0 only at the end of the input and raises EInOutError on a failed read.
class TByteSource {
 public:
  virtual ~TByteSource() = default;
  virtual size_t read(char* buffer, size_t size) = 0;
};

// Bytes from a file descriptor. Interrupted reads are repeated; a read that would block waits
// for input with poll() and is then repeated.
class TDescriptorSource : public TByteSource {
 public:
  TDescriptorSource(int fd, const TSystemCalls& calls) : fd_(fd), calls_(calls) {}
  size_t read(char* buffer, size_t size) override;

 private:
  int fd_;
  const TSystemCalls& calls_;
};

// Bytes from memory, handed out at most `pieceSize` bytes per read so that tests can split
// the input wherever they like.
class TMemorySource : public TByteSource {
 public:
  explicit TMemorySource(std::string data, size_t pieceSize = SIZE_MAX)
      : data_(std::move(data)), pieceSize_(pieceSize) {}
  size_t read(char* buffer, size_t size) override;

 private:
  std::string data_;
  size_t pieceSize_;
  size_t position_ = 0;
};

// The message of a failed read, chosen by the system error number.
std::string readFailureMessage(int error);

}  // namespace diffscrub
