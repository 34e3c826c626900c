#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory_resource>
#include <string>
#include <string_view>
#include <utility>

namespace diffscrub {

// The text of one chunk line: a byte string compared and copied by value like std::string,
// but two words instead of four, because a diff holds millions of them. It has no room for
// short texts inside, no terminating NUL and no spare capacity, and the line's kind fits in
// its tail padding.
//
// A text either owns its bytes or borrows them. Owned bytes come from the default memory
// resource in force when the text is made, with a small header in front that remembers the
// resource and, for texts of 2 GiB and more, the size. A borrowed text points into memory
// that the one who made it guarantees to outlive it: the reader borrows from an input that
// stays in memory for the whole run, so that reading a line copies nothing. Copying any text
// gives an owned copy, so a copy never depends on where the original's bytes are.
class TLineText {
 public:
  TLineText() noexcept = default;
  TLineText(std::string_view text) { assign(text); }  // NOLINT: converts like std::string
  TLineText(const char* text) : TLineText(std::string_view(text)) {}
  TLineText(const std::string& text) : TLineText(std::string_view(text)) {}

  // A text whose bytes stay where they are; they must outlive the text and every text it is
  // moved into. A text too long for the short size field is copied instead.
  static TLineText borrowing(std::string_view text) {
    TLineText result;
    result.borrow(text);
    return result;
  }

  // Makes an empty text borrow `text` as borrowing() does, without a temporary to move. An
  // empty text borrowed from a line keeps where it stands too, so that the written form can
  // join the line to its neighbours instead of making two pieces of its prefix and its end.
  void borrow(std::string_view text) {
    if (text.size() >= longSize) {
      assign(text);
    } else {
      data_ = text.data();
      size_ = static_cast<uint32_t>(text.size());
    }
  }

  // Makes a borrowed text take the `by` bytes that follow it as well, which must stay as long
  // as it does; false (and nothing changes) where it is not borrowed or would grow too long.
  bool lengthenBorrowed(size_t by) noexcept {
    if (!borrowed() || by >= longSize - size_) return false;
    size_ += static_cast<uint32_t>(by);
    return true;
  }

  TLineText(const TLineText& other) { assign(other.view()); }
  TLineText(TLineText&& other) noexcept { steal(other); }
  TLineText& operator=(const TLineText& other) {
    if (this != &other) {
      TLineText copy(other);
      release();
      steal(copy);
    }
    return *this;
  }
  TLineText& operator=(TLineText&& other) noexcept {
    if (this != &other) {
      release();
      steal(other);
    }
    return *this;
  }
  ~TLineText() { release(); }

  std::string_view view() const noexcept { return {data_, size()}; }
  operator std::string_view() const noexcept { return view(); }  // NOLINT: reads like a string
  const char* data() const noexcept { return data_; }
  size_t size() const noexcept {
    uint32_t size = size_ & sizeMask;
    return size != longSize ? size : static_cast<size_t>(header()->size);
  }
  bool empty() const noexcept { return (size_ & sizeMask) == 0; }
  bool borrowed() const noexcept { return data_ != nullptr && (size_ & ownedFlag) == 0; }

  friend bool operator==(const TLineText& a, const TLineText& b) noexcept {
    return a.view() == b.view();
  }
  friend bool operator==(const TLineText& a, std::string_view b) noexcept { return a.view() == b; }
  friend bool operator==(const TLineText& a, const char* b) noexcept { return a.view() == b; }

 private:
  struct Header {
    std::pmr::memory_resource* resource;
    uint64_t size;  // only read for long texts
  };
  static constexpr uint32_t ownedFlag = UINT32_C(1) << 31;
  static constexpr uint32_t sizeMask = ownedFlag - 1;
  static constexpr uint32_t longSize = sizeMask;  // the size is in the header

  const Header* header() const noexcept { return reinterpret_cast<const Header*>(data_) - 1; }

  void assign(std::string_view text) {
    if (text.empty()) return;
    std::pmr::memory_resource* resource = std::pmr::get_default_resource();
    auto* header =
        static_cast<Header*>(resource->allocate(sizeof(Header) + text.size(), alignof(Header)));
    *header = {resource, text.size()};
    char* bytes = reinterpret_cast<char*>(header + 1);
    std::memcpy(bytes, text.data(), text.size());
    data_ = bytes;
    size_ = ownedFlag | static_cast<uint32_t>(text.size() < longSize ? text.size() : longSize);
  }
  void release() noexcept {
    if (data_ == nullptr || (size_ & ownedFlag) == 0) return;
    const Header* owned = header();
    owned->resource->deallocate(const_cast<Header*>(owned), sizeof(Header) + size(),
                                alignof(Header));
  }
  void steal(TLineText& other) noexcept {
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
  }

  const char* data_ = nullptr;
  uint32_t size_ = 0;  // the owned flag and the size, or longSize
};

}  // namespace diffscrub
