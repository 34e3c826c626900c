/*
 * Takes anonymous private mappings straight from the system and raises std::bad_alloc when a
 * mapping fails. The caller keeps the size, since unmapPages() must be given the same length
 * again. For huge pages the surplus at both ends is unmapped at once, so that length covers all
 * that is left.
 */
#include "runtime/huge_pages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <new>

namespace diffscrub {

void* mapForHugePages(size_t size) {
  // Mapped one huge page larger, so that an aligned stretch can be kept and the rest given
  // back.
  const size_t mapped = size + hugePageSize;
  if (mapped < size) throw std::bad_alloc();
  void* raw = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) throw std::bad_alloc();
  char* start = static_cast<char*>(raw);
  const uintptr_t address = reinterpret_cast<uintptr_t>(start);
  // The outer remainder makes the step 0 for an address already on a boundary; one 0.5 MiB past a
  // boundary moves up by 1.5 MiB.
  char* aligned = start + ((hugePageSize - address % hugePageSize) % hugePageSize);
  if (aligned > start) munmap(start, static_cast<size_t>(aligned - start));
  char* end = aligned + size;
  if (start + mapped > end) munmap(end, static_cast<size_t>(start + mapped - end));
  madvise(aligned, size, MADV_HUGEPAGE);
  return aligned;
}

void* mapForSmallPages(size_t size) {
  void* start = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (start == MAP_FAILED) throw std::bad_alloc();
  return start;
}

void unmapPages(void* start, size_t size) noexcept { munmap(start, size); }

size_t systemPageSize() noexcept {
  static const size_t size = [] {
    const long page = sysconf(_SC_PAGESIZE);
    return page > 0 ? static_cast<size_t>(page) : size_t{4096};
  }();
  return size;
}

}  // namespace diffscrub
