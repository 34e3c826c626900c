// Memory for huge pages: it starts at a huge page's boundary and every byte asked for can be
// used, also where the size is not a whole number of huge pages.

#include "runtime/huge_pages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace diffscrub {
namespace {

TEST(HugePagesTest, MemoryStartsAtAHugePageAndHoldsWhatWasAskedFor) {
  for (size_t size : {systemPageSize(), hugePageSize, 3 * hugePageSize + 5 * systemPageSize()}) {
    char* memory = static_cast<char*>(mapForHugePages(size));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(memory) % hugePageSize, 0u);
    std::memset(memory, 0x5A, size);
    EXPECT_EQ(memory[size - 1], 0x5A);
    unmapPages(memory, size);
  }
}

}  // namespace
}  // namespace diffscrub
