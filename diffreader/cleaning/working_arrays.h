#pragma once

// The working arrays of the re-alignment. A chunk of millions of lines takes arrays of tens of
// megabytes, whose memory comes in huge pages (one page fault for 2 MiB instead of 512); the
// arrays are kept from chunk to chunk, so that most chunks allocate nothing, and a large
// chunk's are given back when its step is done, so that one step's arrays are not held while
// the next step's are taken, nor for the rest of the run.

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "runtime/huge_pages.h"

namespace diffscrub {

// Memory for working arrays: from the heap below a huge page, mapped for huge pages from one.
void* allocateWorkingMemory(size_t bytes);
void freeWorkingMemory(void* memory, size_t bytes) noexcept;

template <typename T>
struct TWorkingAllocator {
  using value_type = T;

  TWorkingAllocator() = default;
  template <typename U>
  TWorkingAllocator(const TWorkingAllocator<U>&) noexcept {}  // NOLINT: rebinds like std::allocator

  T* allocate(size_t count) {
    if (count > SIZE_MAX / sizeof(T)) throw std::bad_alloc();
    return static_cast<T*>(allocateWorkingMemory(count * sizeof(T)));
  }
  void deallocate(T* memory, size_t count) noexcept {
    freeWorkingMemory(memory, count * sizeof(T));
  }

  // Growing an array leaves its new elements as their type's default leaves them (numbers
  // unset): each step writes what it reads, and clearing tens of megabytes first would cost
  // as much as the step.
  template <typename U>
  void construct(U* place) noexcept(std::is_nothrow_default_constructible_v<U>) {
    ::new (static_cast<void*>(place)) U;
  }
  template <typename U, typename... Arguments>
  void construct(U* place, Arguments&&... arguments) {
    ::new (static_cast<void*>(place)) U(std::forward<Arguments>(arguments)...);
  }

  template <typename U>
  bool operator==(const TWorkingAllocator<U>&) const noexcept {
    return true;
  }
};

template <typename T>
using TWorkingArray = std::vector<T, TWorkingAllocator<T>>;

template <typename T, typename Allocator>
void releaseLarge(std::vector<T, Allocator>& array) {
  if (array.capacity() * sizeof(T) > (size_t{1} << 20)) std::vector<T, Allocator>().swap(array);
}

}  // namespace diffscrub
