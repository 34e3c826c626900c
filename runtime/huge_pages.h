#pragma once

#include <cstddef>

namespace diffscrub {

// The size of a huge page, where the system has them.
inline constexpr size_t hugePageSize = size_t{2} << 20;

// `size` bytes of fresh memory (a multiple of the system's page size) that start at a huge
// page's boundary and are marked for huge pages: filling hundreds of megabytes then costs a
// few hundred page faults instead of one for every 4 KiB. The mark is a hint only; without
// huge pages the memory still works. Throws std::bad_alloc where the system has no memory.
void* mapForHugePages(size_t size);

// The same without the mark: memory that is touched a little at a time.
void* mapForSmallPages(size_t size);

// Gives back memory of mapForHugePages.
void unmapPages(void* start, size_t size) noexcept;

// The system's page size.
size_t systemPageSize() noexcept;

}  // namespace diffscrub
