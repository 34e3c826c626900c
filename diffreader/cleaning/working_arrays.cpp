/*
 * Serves small blocks from the heap and larger ones from whole mapped pages; freeing repeats the
 * choice from `bytes`, so it needs the size that was allocated.
 */
#include "diffreader/cleaning/working_arrays.h"

namespace diffscrub {

namespace {

size_t mappedSize(size_t bytes) {
  const size_t page = systemPageSize();
  return (bytes + page - 1) / page * page;
}

}  // namespace

void* allocateWorkingMemory(size_t bytes) {
  if (bytes < hugePageSize) return ::operator new(bytes);
  return mapForHugePages(mappedSize(bytes));
}

void freeWorkingMemory(void* memory, size_t bytes) noexcept {
  if (bytes < hugePageSize) {
    ::operator delete(memory);
  } else {
    unmapPages(memory, mappedSize(bytes));
  }
}

}  // namespace diffscrub
