#include "runtime/text_output.h"

#include <algorithm>
#include <cstring>

#include "runtime/exception.h"

namespace diffscrub {

TTextOutput::TTextOutput(TByteSink& sink, size_t bufferSize, bool flushAtLineEnd)
    : sink_(sink),
      buffer_(std::make_unique_for_overwrite<char[]>(bufferSize)),
      capacity_(bufferSize),
      flushAtLineEnd_(flushAtLineEnd) {}

void TTextOutput::flush() {
  if (used_ == 0) return;
  size_t size = used_;
  used_ = 0;
  sink_.write(buffer_.get(), size);
}

void TTextOutput::flushAsIfBufferedBy(size_t block) {
  // Everything handed over so far ends at a multiple of the buffer's size, and so of `block`.
  const size_t whole = used_ - used_ % block;
  if (whole == 0) return;
  const size_t rest = used_ - whole;
  used_ = 0;
  sink_.write(buffer_.get(), whole);
  std::memmove(buffer_.get(), buffer_.get() + whole, rest);
  used_ = rest;
}

void TTextOutput::writeLarge(std::string_view text) {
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
