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
    ssize_t n = calls_.write(fd_, data, size);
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
  while (count > 0) {
    size_t used = 0;
    for (; used < batch && used < count; ++used) {
      vectors[used] = {const_cast<char*>(pieces[used].data()), pieces[used].size()};
    }
    pieces += used;
    count -= used;
    // What one call leaves over is written by the next, from where it stopped.
    struct iovec* next = vectors;
    while (used > 0) {
      ssize_t n = calls_.writev(fd_, next, static_cast<int>(used));
      if (n <= 0) {
        bool nothingLeft =
            n == 0 && std::all_of(next, next + used, [](const iovec& v) { return v.iov_len == 0; });
        if (nothingLeft) break;
        afterFailedWrite(n);
        continue;
      }
      size_t done = static_cast<size_t>(n);
      while (used > 0 && done >= next->iov_len) {
        done -= next->iov_len;
        ++next;
        --used;
      }
      if (used > 0) {
        next->iov_base = static_cast<char*>(next->iov_base) + done;
        next->iov_len -= done;
      }
    }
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
