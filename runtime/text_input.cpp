#include "runtime/text_input.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace diffscrub {

TTextInput::TTextInput(TByteSource& source, std::pmr::memory_resource& keepIn, size_t blockSize)
    : source_(&source),
      keepIn_(&keepIn),
      growableIn_(dynamic_cast<TGrowableBlockKeeper*>(&keepIn)),
      buffer_(static_cast<char*>(keepIn.allocate(blockSize, 1))),
      blockSize_(blockSize),
      capacity_(blockSize) {}

TTextInput::TTextInput(std::string_view bytes)
    : buffer_(const_cast<char*>(bytes.empty() ? "" : bytes.data())),
      blockSize_(bytes.size()),
      capacity_(bytes.size()),
      end_(bytes.size()),
      exhausted_(true) {}

void TTextInput::moveUnreadTo(char* target, size_t& scan) {
  dropWindow();
  const size_t from = keptFrom();
  size_t unread = end_ - from;
  if (unread > 0) std::memmove(target, buffer_ + from, unread);
  end_ = unread;
  scan -= from;
  begin_ -= from;
  if (holdFrom_ != notHolding) holdFrom_ -= from;
  buffer_ = target;
}

std::optional<std::string_view> TTextInput::peekSecondLine() {
  if (atEnd()) return std::nullopt;
  holdFrom_ = begin_;
  readLine();
  std::optional<std::string_view> second;
  if (!atEnd()) second = readLine();
  rewindTo(std::exchange(holdFrom_, notHolding));
  return second;
}

bool TTextInput::fill(size_t& scan) {
  if (exhausted_) return false;
  // Lines already taken may still be looked at, so the bytes stay where they are and the
  // unread rest moves to a fresh block once this one is nearly full. A line longer than
  // half a block doubles the next one, which keeps the copying linear; such a block then grows
  // in place while the line goes on.
  // One byte of every block stays free, so that the byte after the last line read into it
  // can always be looked at.
  if (capacity_ - end_ < std::max<size_t>(2, blockSize_ / 16)) {
    size_t size = std::max(blockSize_, 2 * (end_ - keptFrom()));
    if (keptFrom() == 0 && growing_ != nullptr && buffer_ == growing_->data()) {
      // The block holds nothing but the line being read, which outgrows it: no line lives
      // in it yet, so it grows where it is (or moves whole) instead of being copied into a
      // larger one while it stays. A long line so costs about its own size, not three.
      dropWindow();
      growing_->grow(size);
      buffer_ = growing_->data();
      capacity_ = growing_->capacity();
    } else if (size > blockSize_ && growableIn_ != nullptr) {
      // A grown block left behind keeps only the lines taken from it; the start of the line
      // being read moves on with it, and the pages that held nothing else go back.
      TGrowableBlock* left =
          growing_ != nullptr && buffer_ == growing_->data() ? growing_ : nullptr;
      size_t taken = keptFrom();
      growing_ = &growableIn_->keepGrowableBlock(size);
      moveUnreadTo(growing_->data(), scan);
      capacity_ = growing_->capacity();
      if (left != nullptr) left->release(taken + 1);
    } else {
      char* block = static_cast<char*>(keepIn_->allocate(size, 1));
      moveUnreadTo(block, scan);
      capacity_ = size;
    }
  }
  size_t n = source_->read(buffer_ + end_, capacity_ - end_ - 1);
  if (n == 0) {
    exhausted_ = true;
    return false;
  }
  end_ += n;
  return true;
}

std::string_view TTextInput::readLineSlowly(size_t scan) {
  for (;;) {
    if (scan == end_) {
      if (!fill(scan)) return begin_ == end_ ? std::string_view() : takeLine(end_, 0);
      scan = static_cast<size_t>(findLineEnd(buffer_ + scan, buffer_ + end_) - buffer_);
      if (scan == end_) continue;
      if (buffer_[scan] == '\n') return takeLine(scan, 1);
    }
    // A CR: whether an LF follows may be in the next read.
    if (scan + 1 == end_ && !exhausted_) fill(scan);
    return takeLine(scan, scan + 1 < end_ && buffer_[scan + 1] == '\n' ? 2 : 1);
  }
}

void TTextInput::chooseLineEndsByInput() {
  size_t scan = begin_;
  for (;;) {
    if (std::memchr(buffer_ + scan, '\n', end_ - scan) != nullptr) {
      setCrEndsLines(false);
      return;
    }
    scan = end_;
    if (!fill(scan)) break;
  }
  setCrEndsLines(true);
  // Without an LF anywhere, a CR that ends a line can only be a lone one; an input with no
  // line end at all has its one line ended by LF, as every other.
  if (std::memchr(buffer_ + begin_, '\r', end_ - begin_) != nullptr) lineEnd_ = '\r';
}

bool TTextInput::atEndOfSource() {
  size_t scan = begin_;
  return !fill(scan);
}

}  // namespace diffscrub
