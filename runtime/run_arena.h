#pragma once

#include <cstddef>
#include <memory>
#include <memory_resource>
#include <vector>

#include "runtime/growable_block.h"

namespace diffscrub {

// The memory of one run's model: allocation is a pointer bump, nothing is freed until the
// arena goes, and the memory comes in large blocks backed by huge pages where the system
// has them, so that filling hundreds of megabytes costs few page faults. While it lives it
// is the default memory resource, so every pmr container made meanwhile takes from it; while
// a TMemoryByThread lives, only for the containers that the thread that made it makes.
class TRunArena : public std::pmr::memory_resource, public TGrowableBlockKeeper {
 public:
  TRunArena() : TRunArena(true) {}
  // Without `hugePages`, for memory of which a run touches only a little, such as that of
  // each thread that reads sections: a huge page costs its whole size once touched.
  explicit TRunArena(bool hugePages) : TRunArena(hugePages, true) {}
  // Without `madeCurrent`, an arena that is the default memory of no thread until a
  // TThreadMemoryUse makes it so, while memory is taken by thread: for an arena that one
  // thread fills and another lets go.
  TRunArena(bool hugePages, bool madeCurrent);
  ~TRunArena() override;
  TRunArena(const TRunArena&) = delete;
  TRunArena& operator=(const TRunArena&) = delete;

  // Makes all of the arena's memory free again, for memory that is used over and over, such
  // as that of one file section after another. What was allocated before must no longer be
  // used; its blocks are kept, so no page needs to be cleared again.
  // Growable blocks are not made free again: they stay until the arena goes.
  void rewind() noexcept;

  TGrowableBlock& keepGrowableBlock(size_t size) override;

 private:
  struct Block {
    void* start;
    size_t size;
  };

  void* do_allocate(size_t bytes, size_t alignment) override;
  void do_deallocate(void*, size_t, size_t) override {}
  bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override {
    return this == &other;
  }

  // A fresh block of at least `bytes`, aligned to a huge page.
  void addBlock(size_t bytes);

  // Takes the next kept block that has room for `bytes`, or a new one.
  void nextBlock(size_t bytes);

  std::vector<Block> blocks_;
  std::vector<std::unique_ptr<TGrowableBlock>> growable_;
  size_t current_ = 0;  // the block that next_ points into
  char* next_ = nullptr;
  char* limit_ = nullptr;
  std::pmr::memory_resource* previous_;  // the memory before this arena, where it was made so
  bool byThread_;                        // previous_ is the thread's, not the process's
  bool madeCurrent_;
  bool hugePages_;
};

// Makes `memory` the calling thread's while it lives, where memory is taken by thread (see
// TMemoryByThread); nothing otherwise.
class TThreadMemoryUse {
 public:
  explicit TThreadMemoryUse(std::pmr::memory_resource& memory);
  ~TThreadMemoryUse();
  TThreadMemoryUse(const TThreadMemoryUse&) = delete;
  TThreadMemoryUse& operator=(const TThreadMemoryUse&) = delete;

 private:
  std::pmr::memory_resource* previous_;
  bool byThread_;
};

// While it lives, each thread's pmr containers take their memory from the innermost arena that
// the thread made, or from the heap while it has made none: the process has one default memory
// resource, which hands each call on to the memory of the thread that makes it, so that threads
// that read sections into arenas of their own never share one. A container takes its memory
// when it grows, not where it was made: what one thread makes while an arena of its own lives
// must take its memory from nothing else that outlives that arena. A container may be let go on
// another thread than the one that grew it.
// Made before the threads start and gone after they end; one at a time.
class TMemoryByThread {
 public:
  TMemoryByThread();
  ~TMemoryByThread();
  TMemoryByThread(const TMemoryByThread&) = delete;
  TMemoryByThread& operator=(const TMemoryByThread&) = delete;

 private:
  std::pmr::memory_resource* previous_;
};

}  // namespace diffscrub
