/*
 * Keeps each block in one anonymous private mapping and enlarges it with mremap, which moves page
 * table entries rather than bytes. Sizes are rounded up to whole pages, and capacity_ holds the
 * rounded length because munmap and mremap need it later. A null data_ means that the block owns
 * no mapping, as after default construction or after being moved from.
 */
#include "runtime/growable_block.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <new>
#include <utility>

namespace diffscrub {

namespace {

size_t pageSize() {
  static const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  return page;
}

size_t roundedToPages(size_t size) {
  // Keeps the sum below from wrapping round to a small size. With 4096-byte pages, 1 becomes 4096
  // and 4097 becomes 8192.
  if (size > SIZE_MAX - pageSize()) throw std::bad_alloc();
  return (size + pageSize() - 1) / pageSize() * pageSize();
}

}  // namespace

TGrowableBlock::TGrowableBlock(size_t size) {
  // mmap refuses a length of zero, so an empty request still gets one page.
  size_t rounded = roundedToPages(size == 0 ? 1 : size);
  void* start = mmap(nullptr, rounded, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (start == MAP_FAILED) throw std::bad_alloc();
  data_ = static_cast<char*>(start);
  capacity_ = rounded;
}

TGrowableBlock::~TGrowableBlock() {
  if (data_ != nullptr) munmap(data_, capacity_);
}

TGrowableBlock::TGrowableBlock(TGrowableBlock&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), capacity_(std::exchange(other.capacity_, 0)) {}

TGrowableBlock& TGrowableBlock::operator=(TGrowableBlock&& other) noexcept {
  if (this != &other) {
    if (data_ != nullptr) munmap(data_, capacity_);
    data_ = std::exchange(other.data_, nullptr);
    capacity_ = std::exchange(other.capacity_, 0);
  }
  return *this;
}

void TGrowableBlock::grow(size_t size) {
  if (size <= capacity_) return;
  if (data_ == nullptr) {
    *this = TGrowableBlock(size);
    return;
  }
  size_t rounded = roundedToPages(size);
  void* moved = mremap(data_, capacity_, rounded, MREMAP_MAYMOVE);
  // A failed mremap leaves the old mapping as it was, and so both members still describe it.
  if (moved == MAP_FAILED) throw std::bad_alloc();
  data_ = static_cast<char*>(moved);
  capacity_ = rounded;
}

void TGrowableBlock::release(size_t offset) noexcept {
  // Rounded up to spare the bytes before `offset` on its own page: with 4096-byte pages, offset
  // 5000 releases from 8192 on.
  const size_t from = (offset + pageSize() - 1) / pageSize() * pageSize();
  if (data_ != nullptr && from < capacity_) madvise(data_ + from, capacity_ - from, MADV_DONTNEED);
}

}  // namespace diffscrub
