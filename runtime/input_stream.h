#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "runtime/system_calls.h"

namespace diffscrub {

// Where input bytes come from. read() fills at most `size` bytes and returns how many; it
// returns 0 only at the end of the input and raises EInOutError on a failed read.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual size_t read(char* buffer, size_t size) = 0;
};

// Bytes from a file descriptor. Interrupted reads are repeated; a read that would block waits
// for input with poll() and is then repeated.
class DescriptorSource : public ByteSource {
 public:
  DescriptorSource(int fd, const SystemCalls& calls) : fd_(fd), calls_(calls) {}
  size_t read(char* buffer, size_t size) override;

 private:
  int fd_;
  const SystemCalls& calls_;
};

// Bytes from memory, handed out at most `pieceSize` bytes per read so that tests can split
// the input wherever they like.
class MemorySource : public ByteSource {
 public:
  explicit MemorySource(std::string data, size_t pieceSize = SIZE_MAX)
      : data_(std::move(data)), pieceSize_(pieceSize) {}
  size_t read(char* buffer, size_t size) override;

 private:
  std::string data_;
  size_t pieceSize_;
  size_t position_ = 0;
};

// The message of a failed read, chosen by the system error number.
std::string readFailureMessage(int error);

// Text input split into lines. A line ends at LF, CR LF or a lone CR; the terminator is
// never part of the line, and a CR LF pair counts as one terminator also when the two bytes
// arrive in different reads. Lines are cut out of large blocks without a call per byte.
class TextInput {
 public:
  static constexpr size_t defaultBlockSize = 64 * 1024;

  explicit TextInput(ByteSource& source, size_t blockSize = defaultBlockSize);

  // The next line without its terminator; the empty line at the end of the input. The view
  // stays valid until the next call of readLine() or atEnd().
  std::string_view readLine();

  // True when no further byte can be read; waits for input on a pipe or terminal.
  bool atEnd();

 private:
  // Reads more bytes behind what is buffered, first moving the unread part to the front
  // (`scan` is moved with it). False at the end of the input.
  bool fill(size_t& scan);
  std::string_view takeLine(size_t stop, size_t terminatorLength);
  // The position of the first CR at or after `from`, or end_ when there is none.
  size_t findCr(size_t from) const;

  ByteSource& source_;
  std::unique_ptr<char[]> buffer_;
  size_t capacity_;
  size_t begin_ = 0;
  size_t end_ = 0;
  // The first CR at or after the last line taken, or end_ when the buffer holds none: CR is
  // rare, so it is looked for once per block rather than once per line.
  size_t firstCr_ = 0;
  bool exhausted_ = false;
};

}  // namespace diffscrub
