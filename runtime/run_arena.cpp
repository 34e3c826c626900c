#include "runtime/run_arena.h"

#include <cstdint>
#include <new>

#include "runtime/huge_pages.h"

namespace diffscrub {

namespace {

constexpr size_t blockSize = 8 * hugePageSize;

size_t roundUp(size_t bytes, size_t unit) { return (bytes + unit - 1) / unit * unit; }

}  // namespace

TRunArena::TRunArena() : previous_(std::pmr::set_default_resource(this)) {}

TRunArena::~TRunArena() {
  std::pmr::set_default_resource(previous_);
  for (const Block& block : blocks_) unmapPages(block.start, block.size);
}

void TRunArena::addBlock(size_t bytes) {
  size_t size = roundUp(std::max(bytes, blockSize), hugePageSize);
  if (size < bytes) throw std::bad_alloc();
  char* aligned = static_cast<char*>(mapForHugePages(size));
  char* end = aligned + size;
  blocks_.reserve(blocks_.size() + 1);
  blocks_.push_back({aligned, size});
  current_ = blocks_.size() - 1;
  next_ = aligned;
  limit_ = end;
}

void TRunArena::nextBlock(size_t bytes) {
  while (current_ + 1 < blocks_.size()) {
    const Block& block = blocks_[++current_];
    if (block.size >= bytes) {
      next_ = static_cast<char*>(block.start);
      limit_ = next_ + block.size;
      return;
    }
  }
  addBlock(bytes);
}

TGrowableBlock& TRunArena::keepGrowableBlock(size_t size) {
  growable_.reserve(growable_.size() + 1);
  return *growable_.emplace_back(std::make_unique<TGrowableBlock>(size));
}

void TRunArena::rewind() noexcept {
  if (blocks_.empty()) return;
  current_ = 0;
  next_ = static_cast<char*>(blocks_.front().start);
  limit_ = next_ + blocks_.front().size;
}

void* TRunArena::do_allocate(size_t bytes, size_t alignment) {
  char* at = reinterpret_cast<char*>(roundUp(reinterpret_cast<uintptr_t>(next_), alignment));
  if (next_ == nullptr || at > limit_ || static_cast<size_t>(limit_ - at) < bytes) {
    nextBlock(bytes + alignment);
    at = reinterpret_cast<char*>(roundUp(reinterpret_cast<uintptr_t>(next_), alignment));
  }
  next_ = at + bytes;
  return at;
}

}  // namespace diffscrub
