/*
 * Pins down who owns a text's bytes by counting the blocks that are live in a memory resource
 * installed as the process-wide default. Both tests swap the resource in, work in an inner scope
 * and expect zero blocks once that scope has destroyed its texts. The old default must be restored
 * before the test returns, since the counting resource is a local that dies there.
 */
#include "diffreader/model/line_text.h"

#include <gtest/gtest.h>

#include <vector>

namespace diffscrub {
namespace {

// A heap resource that counts what it hands out and takes back.
class CountingResource : public std::pmr::memory_resource {
 public:
  int live = 0;

 private:
  void* do_allocate(size_t bytes, size_t alignment) override {
    ++live;
    // Goes to the new/delete resource by name: while a test runs, the default resource is this
    // object, and asking for the default here would call back into it without end.
    return std::pmr::new_delete_resource()->allocate(bytes, alignment);
  }
  void do_deallocate(void* p, size_t bytes, size_t alignment) override {
    --live;
    std::pmr::new_delete_resource()->deallocate(p, bytes, alignment);
  }
  bool do_is_equal(const memory_resource& other) const noexcept override { return this == &other; }
};

TEST(TLineTextTest, IsAValueWithItsOwnBytes) {
  CountingResource counting;
  std::pmr::memory_resource* previous = std::pmr::set_default_resource(&counting);
  {
    std::string source = "  some text\t";
    TLineText text(source);
    source[2] = 'S';
    EXPECT_EQ(text, "  some text\t");
    EXPECT_EQ(text.size(), 12u);

    TLineText copy = text;
    EXPECT_EQ(copy, text);
    EXPECT_NE(copy.data(), text.data());
    TLineText moved = std::move(copy);
    EXPECT_TRUE(copy.empty());  // NOLINT: the moved-from text is empty
    EXPECT_EQ(moved, text);
    // One block each for text and moved: the move handed over the block of copy instead of taking
    // a third.
    EXPECT_EQ(counting.live, 2);

    TLineText& same = moved;
    moved = same;  // assigning a text to itself keeps it
    EXPECT_EQ(moved, "  some text\t");
    moved = TLineText("other");
    EXPECT_EQ(moved, "other");
    text = moved;
    EXPECT_EQ(text, "other");
    EXPECT_EQ(counting.live, 2);

    TLineText none("");
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(none, std::string_view());
    EXPECT_EQ(counting.live, 2);  // an empty text takes no memory

    // The vector's own array comes from std::allocator and isn't counted. 1000 texts besides the
    // two above make 1002 blocks, and erasing 500 leaves 502.
    std::vector<TLineText> many(1000, TLineText("x"));
    many.erase(many.begin(), many.begin() + 500);
    EXPECT_EQ(counting.live, 502);
    EXPECT_TRUE(TLineText(std::string("a\0b", 3)) == std::string_view("a\0b", 3));
  }
  EXPECT_EQ(counting.live, 0);
  std::pmr::set_default_resource(previous);
}

TEST(TLineTextTest, BorrowedTextsUseTheirSourceAndCopyIntoOwnedOnes) {
  CountingResource counting;
  std::pmr::memory_resource* previous = std::pmr::set_default_resource(&counting);
  {
    const std::string source = "-\tkept in place";
    TLineText borrowed = TLineText::borrowing(std::string_view(source).substr(1));
    EXPECT_TRUE(borrowed.borrowed());
    EXPECT_EQ(borrowed.data(), source.data() + 1);
    EXPECT_EQ(borrowed, "\tkept in place");
    EXPECT_EQ(counting.live, 0);

    TLineText moved = std::move(borrowed);
    EXPECT_TRUE(moved.borrowed());
    EXPECT_EQ(moved.data(), source.data() + 1);

    TLineText copy = moved;
    EXPECT_FALSE(copy.borrowed());
    EXPECT_NE(copy.data(), moved.data());
    EXPECT_EQ(copy, moved);
    EXPECT_EQ(counting.live, 1);

    copy = TLineText::borrowing(source);  // the owned bytes go back
    EXPECT_EQ(counting.live, 0);
    // An empty text borrowed from a line still knows where it stands; one from nowhere is
    // simply empty.
    const std::string_view emptyAtEnd = std::string_view(source).substr(source.size());
    // A view at the end of source has size 0 but a non-null pointer, while a default string_view
    // has a null one; nothing else tells the two apart.
    EXPECT_TRUE(TLineText::borrowing(emptyAtEnd).borrowed());
    EXPECT_EQ(TLineText::borrowing(emptyAtEnd).data(), source.data() + source.size());
    EXPECT_FALSE(TLineText::borrowing(std::string_view()).borrowed());
    EXPECT_EQ(counting.live, 0);
  }
  EXPECT_EQ(counting.live, 0);
  std::pmr::set_default_resource(previous);
}

}  // namespace
}  // namespace diffscrub
