#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string_view>

namespace diffscrub {

// The message of the failure when a mapped input can no longer be read.
inline constexpr std::string_view lostInputMessage =
    "Read failed: the input file was cut short or could not be read";

// What is left to read of a regular file, mapped read-only instead of read, so that its bytes
// stay in the page cache rather than being copied into memory of the program's own. Anything
// that cannot be mapped (a pipe, a terminal, an empty file, a file system without mapping)
// leaves it unmapped, and the caller reads the descriptor as usual.
//
// A mapped page that can no longer be read (another program cut the file short, or the
// device failed) raises SIGBUS when it is touched; whoever maps a file handles that signal.
class TMappedFile {
 public:
  TMappedFile() = default;  // nothing mapped
  explicit TMappedFile(int fd);
  ~TMappedFile();
  TMappedFile(const TMappedFile&) = delete;
  TMappedFile& operator=(const TMappedFile&) = delete;

  bool mapped() const noexcept { return start_ != nullptr; }
  // The bytes from the descriptor's offset at the time of mapping to the end of the file.
  std::string_view bytes() const noexcept { return {start_ + skipped_, size_}; }
  // The descriptor's offset at the time of mapping, where bytes() begins in the file.
  off_t offset() const noexcept { return offset_; }

 private:
  char* start_ = nullptr;  // the mapping, from the page that holds the offset
  size_t skipped_ = 0;     // bytes of that page before the offset
  size_t size_ = 0;
  off_t offset_ = 0;
};

}  // namespace diffscrub
