#pragma once

#include <cstddef>

namespace diffscrub {

// A block of memory of its own mapping that can grow without being copied: the system moves
// its pages to a larger stretch of addresses (or extends it in place), so a block that holds
// one long line or a whole input never needs the old and the new block at once. Its pages
// cost memory only once they are written.
//
// Growing may move the block: nothing may point into it across grow().
class TGrowableBlock {
 public:
  TGrowableBlock() = default;
  // A block of at least `size` bytes; raises std::bad_alloc when the system has none.
  explicit TGrowableBlock(size_t size);
  ~TGrowableBlock();
  TGrowableBlock(TGrowableBlock&& other) noexcept;
  TGrowableBlock& operator=(TGrowableBlock&& other) noexcept;
  TGrowableBlock(const TGrowableBlock&) = delete;
  TGrowableBlock& operator=(const TGrowableBlock&) = delete;

  char* data() const noexcept { return data_; }
  size_t capacity() const noexcept { return capacity_; }

  // Makes the block at least `size` bytes long, keeping its bytes; raises std::bad_alloc when
  // it cannot.
  void grow(size_t size);

  // Gives the memory of the whole pages from `offset` on back to the system; they read as
  // zeros afterwards. For a block whose rest has been copied elsewhere.
  void release(size_t offset) noexcept;

 private:
  char* data_ = nullptr;
  size_t capacity_ = 0;
};

// Memory that can also keep growable blocks for as long as it keeps its other memory, for
// readers that hand out views of what they read into it.
class TGrowableBlockKeeper {
 public:
  virtual ~TGrowableBlockKeeper() = default;
  // A new block of at least `size` bytes, kept with the rest; it may grow until it is dropped
  // with the rest.
  virtual TGrowableBlock& keepGrowableBlock(size_t size) = 0;
};

}  // namespace diffscrub
