#pragma once

// Working arrays of the re-alignment are kept from chunk to chunk, so that most chunks
// allocate nothing; a large chunk's are given back when its step is done, so that one step's
// arrays are not held while the next step's are taken, nor for the rest of the run.

#include <cstddef>
#include <vector>

namespace diffscrub {

template <typename T>
void releaseLarge(std::vector<T>& array) {
  if (array.capacity() * sizeof(T) > (size_t{1} << 20)) std::vector<T>().swap(array);
}

}  // namespace diffscrub
