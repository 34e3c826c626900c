/*
 * Serves allocations by moving next_ through large mapped blocks, which are unmapped only when the
 * arena is destroyed. An arena may also become the default memory resource: for the whole process,
 * or just for its thread while a TMemoryByThread lives. In the second case the default is
 * threadMemoryResource, which passes each request on to the thread's threadMemory. Constructors
 * save the resource they replace and destructors put it back, so nested objects must end in
 * reverse order.
 */
#include "runtime/run_arena.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

#include "runtime/huge_pages.h"

namespace diffscrub {

namespace {

constexpr size_t blockSize = 8 * hugePageSize;

size_t roundUp(size_t bytes, size_t unit) { return (bytes + unit - 1) / unit * unit; }

// Whether a TMemoryByThread lives: set before the threads start and cleared after they end,
// so that every thread sees it as it was when the thread started.
bool memoryByThread = false;
// The innermost arena of the calling thread while memory is taken by thread.
thread_local std::pmr::memory_resource* threadMemory = nullptr;

// The default memory resource while memory is taken by thread. Each block keeps, in front of
// it, the resource that it came from, and goes back there on whichever thread lets it go.
class TThreadMemory final : public std::pmr::memory_resource {
 private:
  // At least `alignment`, so that the address behind the header is still aligned, and large enough
  // for the pointer kept there. Where max_align_t needs 16, alignment 8 gives 16 and alignment 64
  // gives 64.
  static size_t headerSize(size_t alignment) noexcept {
    return std::max(alignment, alignof(std::max_align_t));
  }
  void* do_allocate(size_t bytes, size_t alignment) override {
    std::pmr::memory_resource* from =
        threadMemory != nullptr ? threadMemory : std::pmr::new_delete_resource();
    const size_t header = headerSize(alignment);
    if (bytes > SIZE_MAX - header) throw std::bad_alloc();
    char* block = static_cast<char*>(from->allocate(bytes + header, header));
    // The pointer takes the last bytes before the returned address, where do_deallocate() finds it
    // by the same sum.
    std::memcpy(block + header - sizeof(from), &from, sizeof(from));
    return block + header;
  }
  void do_deallocate(void* at, size_t bytes, size_t alignment) override {
    // Recomputed rather than stored, so the caller must pass the size and alignment of the
    // allocation.
    const size_t header = headerSize(alignment);
    char* block = static_cast<char*>(at) - header;
    std::pmr::memory_resource* from;
    std::memcpy(&from, block + header - sizeof(from), sizeof(from));
    from->deallocate(block, bytes + header, header);
  }
  bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override {
    return this == &other;
  }
};

TThreadMemory threadMemoryResource;

}  // namespace

TMemoryByThread::TMemoryByThread()
    : previous_(std::pmr::set_default_resource(&threadMemoryResource)) {
  memoryByThread = true;
}

TMemoryByThread::~TMemoryByThread() {
  memoryByThread = false;
  std::pmr::set_default_resource(previous_);
}

// byThread_ records which of the two defaults was replaced, so that the destructor restores the
// same one.
TRunArena::TRunArena(bool hugePages, bool madeCurrent)
    : previous_(!madeCurrent     ? nullptr
                : memoryByThread ? std::exchange(threadMemory, this)
                                 : std::pmr::set_default_resource(this)),
      byThread_(memoryByThread),
      madeCurrent_(madeCurrent),
      hugePages_(hugePages) {}

// Outside a TMemoryByThread this changes nothing, and the destructor then has nothing to restore.
TThreadMemoryUse::TThreadMemoryUse(std::pmr::memory_resource& memory)
    : previous_(memoryByThread ? std::exchange(threadMemory, &memory) : nullptr),
      byThread_(memoryByThread) {}

TThreadMemoryUse::~TThreadMemoryUse() {
  if (byThread_) threadMemory = previous_;
}

TRunArena::~TRunArena() {
  if (!madeCurrent_) {
    // Nothing to put back.
  } else if (byThread_) {
    threadMemory = previous_;
  } else {
    std::pmr::set_default_resource(previous_);
  }
  // Unmapped only after the previous resource is back, so no new default allocation can land in
  // these blocks.
  for (const Block& block : blocks_) unmapPages(block.start, block.size);
}

void TRunArena::addBlock(size_t bytes) {
  // A request of 1 byte maps 16 MiB, one of 21 MiB maps 22 MiB. A size that wrapped round in the
  // rounding is caught below.
  size_t size = roundUp(std::max(bytes, blockSize), hugePageSize);
  if (size < bytes) throw std::bad_alloc();
  char* aligned = static_cast<char*>(hugePages_ ? mapForHugePages(size) : mapForSmallPages(size));
  char* end = aligned + size;
  blocks_.reserve(blocks_.size() + 1);
  blocks_.push_back({aligned, size});
  current_ = blocks_.size() - 1;
  next_ = aligned;
  limit_ = end;
}

// Reuses blocks kept by rewind() before mapping a new one. A block too small for the request is
// passed over and stays unused until the next rewind.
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
  // Each block is an object of its own on the heap, so references handed out earlier survive when
  // growable_ reallocates.
  return *growable_.emplace_back(std::make_unique<TGrowableBlock>(size));
}

// Keeps the blocks mapped and starts again at the first, so whatever was allocated before will be
// overwritten. Growable blocks are left alone.
void TRunArena::rewind() noexcept {
  if (blocks_.empty()) return;
  current_ = 0;
  next_ = static_cast<char*>(blocks_.front().start);
  limit_ = next_ + blocks_.front().size;
}

void* TRunArena::do_allocate(size_t bytes, size_t alignment) {
  char* at = reinterpret_cast<char*>(roundUp(reinterpret_cast<uintptr_t>(next_), alignment));
  // `at` is compared with limit_ first, because a negative difference would turn into a huge
  // size_t. With next_ at 0x1003 and alignment 8, `at` is 0x1008, and 10 bytes leave next_ at
  // 0x1012.
  if (next_ == nullptr || at > limit_ || static_cast<size_t>(limit_ - at) < bytes) {
    // The added alignment leaves room for the padding that rounding up in the new block may need.
    nextBlock(bytes + alignment);
    at = reinterpret_cast<char*>(roundUp(reinterpret_cast<uintptr_t>(next_), alignment));
  }
  next_ = at + bytes;
  return at;
}

}  // namespace diffscrub
