#include "runtime/output_stream.h"

#include <cerrno>

#include "runtime/exception.h"
#include "runtime/mapped_file.h"

namespace diffscrub {

namespace {
const char* const diskFull = "Disk Full";
}

void DescriptorSink::write(const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = calls_.write(fd_, data, size);
    if (n > 0) {
      data += n;
      size -= static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // Bytes written straight from a mapped input that another program has cut short.
    if (n < 0 && errno == EFAULT) throw EInOutError(std::string(lostInputMessage));
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      struct pollfd wanted = {fd_, POLLOUT, 0};
      if (calls_.poll(&wanted, 1, -1) < 0 && errno != EINTR) throw EInOutError(diskFull);
      continue;
    }
    throw EInOutError(diskFull);
  }
}

void StringSink::write(const char* data, size_t size) {
  if (size > capacity_ - text_.size()) {
    text_.append(data, capacity_ - text_.size());
    throw EInOutError(diskFull);
  }
  text_.append(data, size);
}

TextOutput::TextOutput(ByteSink& sink, size_t bufferSize, bool flushAtLineEnd)
    : sink_(sink), buffer_(std::make_unique_for_overwrite<char[]>(bufferSize)),
      capacity_(bufferSize), flushAtLineEnd_(flushAtLineEnd) {}

void TextOutput::flush() {
  if (used_ == 0) return;
  size_t size = used_;
  used_ = 0;
  sink_.write(buffer_.get(), size);
}

void TextOutput::writeLarge(std::string_view text) {
  size_t room = capacity_ - used_;
  std::memcpy(buffer_.get() + used_, text.data(), room);
  used_ = capacity_;
  text.remove_prefix(room);
  flush();
  // Whole buffers' worth go straight to the sink; only the tail is buffered. The line-end
  // rule still holds, since a line end in the direct part has been written out by then.
  if (text.size() >= capacity_) {
    size_t direct = text.size() - text.size() % capacity_;
    sink_.write(text.data(), direct);
    text.remove_prefix(direct);
  }
  write(text);
}

}  // namespace diffscrub
