#include "runtime/byte_sink.h"

#include <algorithm>
#include <cerrno>

#include "runtime/exception.h"
#include "runtime/mapped_file.h"

namespace diffscrub {

namespace {
const char* const diskFull = "Disk Full";
}

void TDescriptorSink::afterFailedWrite(ssize_t result) {
  if (result < 0 && errno == EINTR) return;
  // Bytes written straight from a mapped input that another program has cut short.
  if (result < 0 && errno == EFAULT) throw EInOutError(std::string(lostInputMessage));
  if (result < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
    struct pollfd wanted = {fd_, POLLOUT, 0};
    if (calls_.poll(&wanted, 1, -1) < 0 && errno != EINTR) throw EInOutError(diskFull);
    return;
  }
  throw EInOutError(diskFull);
}

void TDescriptorSink::write(const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = calls_.write(fd_, data, std::min(size, largestWrite));
    if (n > 0) {
      data += n;
      size -= static_cast<size_t>(n);
      continue;
    }
    afterFailedWrite(n);
  }
}

void TDescriptorSink::writeGathered(const std::string_view* pieces, size_t count) {
  constexpr size_t batch = 1024;  // IOV_MAX on Linux
  struct iovec vectors[batch];
  size_t offset = 0;  // into pieces[0], where a call left it
  while (count > 0) {
    // At most `largestWrite` bytes a call: a large piece goes out over several.
    size_t used = 0;
    size_t bytes = 0;
    for (size_t k = 0; used < batch && k < count && bytes < largestWrite; ++k) {
      const size_t from = k == 0 ? offset : 0;
      const size_t size = std::min(pieces[k].size() - from, largestWrite - bytes);
      vectors[used++] = {const_cast<char*>(pieces[k].data() + from), size};
      bytes += size;
    }
    ssize_t n = calls_.writev(fd_, vectors, static_cast<int>(used));
    if (n <= 0) {
      if (n == 0 && bytes == 0) {
        // Empty pieces alone: nothing is left to write of them.
        pieces += used;
        count -= used;
        offset = 0;
        continue;
      }
      afterFailedWrite(n);
      continue;
    }
    // What the call took, from where the pieces stood; the next call goes on from there.
    size_t done = static_cast<size_t>(n);
    while (count > 0 && done >= pieces[0].size() - offset) {
      done -= pieces[0].size() - offset;
      offset = 0;
      ++pieces;
      --count;
    }
    offset += done;
  }
}

void TStringSink::write(const char* data, size_t size) {
  if (size > capacity_ - text_.size()) {
    text_.append(data, capacity_ - text_.size());
    throw EInOutError(diskFull);
  }
  text_.append(data, size);
}

}  // namespace diffscrub
