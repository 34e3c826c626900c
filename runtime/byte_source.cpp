#include "runtime/byte_source.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "runtime/exception.h"

namespace diffscrub {

size_t TDescriptorSource::read(char* buffer, size_t size) {
  for (;;) {
    ssize_t n = calls_.read(fd_, buffer, size);
    if (n >= 0) return static_cast<size_t>(n);
    int error = errno;
    if (error == EINTR) continue;
    if (error == EAGAIN || error == EWOULDBLOCK) {
      // A non-blocking descriptor: sleep until there is something to read instead of spinning.
      struct pollfd wanted = {fd_, POLLIN, 0};
      if (calls_.poll(&wanted, 1, -1) < 0 && errno != EINTR)
        throw EInOutError(readFailureMessage(errno));
      continue;
    }
    throw EInOutError(readFailureMessage(error));
  }
}

size_t TMemorySource::read(char* buffer, size_t size) {
  size_t n = std::min({size, pieceSize_, data_.size() - position_});
  std::memcpy(buffer, data_.data() + position_, n);
  position_ += n;
  return n;
}

std::string readFailureMessage(int error) {
  switch (error) {
    case EACCES:
    case EISDIR:
    case EROFS:
    case EEXIST:
    case ENOTEMPTY:
      return "Access denied";
    case EBADF:
      return "Invalid file handle";
    case EIO:
    case ENOSPC:
    case EPIPE:
      return "Disk Full";
    case ENFILE:
    case EMFILE:
      return "Too many open files";
    case ENOENT:
      return "File not found";
    case ENAMETOOLONG:
      return "Invalid filename";
    default:
      // The program never sets a locale, so this is the C library's English text.
      return std::string("Read failed: ") + std::strerror(error);
  }
}

}  // namespace diffscrub
