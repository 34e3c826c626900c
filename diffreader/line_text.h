#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory_resource>
#include <string>
#include <string_view>
#include <utility>

namespace diffscrub {

// The text of one chunk line: a byte string that owns its bytes, copied and compared by
// value like std::string. It is smaller than one, because a diff holds millions of them: no
// room for short texts inside, no terminating NUL, no spare capacity, a 32-bit size (longer
// texts keep theirs in front of their bytes), and tail padding that the line's kind can use.
// Its bytes come from the default memory resource in force when it is made, which the
// driver sets to one arena for the whole run, so that making and dropping a line costs next
// to nothing.
class TLineText {
 public:
  TLineText() noexcept = default;
  TLineText(std::string_view text) { assign(text); }  // NOLINT: converts like std::string
  TLineText(const char* text) : TLineText(std::string_view(text)) {}
  TLineText(const std::string& text) : TLineText(std::string_view(text)) {}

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
    if (size_ != longSize) return size_;
    uint64_t stored;
    std::memcpy(&stored, data_ - sizeof stored, sizeof stored);
    return static_cast<size_t>(stored);
  }
  bool empty() const noexcept { return size_ == 0; }

  friend bool operator==(const TLineText& a, const TLineText& b) noexcept { return a.view() == b.view(); }
  friend bool operator==(const TLineText& a, std::string_view b) noexcept { return a.view() == b; }
  friend bool operator==(const TLineText& a, const char* b) noexcept { return a.view() == b; }

 private:
  static constexpr uint32_t longSize = UINT32_MAX;  // the size is stored before the bytes

  void assign(std::string_view text) {
    if (text.empty()) return;
    resource_ = std::pmr::get_default_resource();
    if (text.size() < longSize) {
      data_ = static_cast<char*>(resource_->allocate(text.size(), 1));
      size_ = static_cast<uint32_t>(text.size());
    } else {
      uint64_t stored = text.size();
      char* block = static_cast<char*>(resource_->allocate(text.size() + sizeof stored, alignof(uint64_t)));
      std::memcpy(block, &stored, sizeof stored);
      data_ = block + sizeof stored;
      size_ = longSize;
    }
    std::memcpy(data_, text.data(), text.size());
  }
  void release() noexcept {
    if (!data_) return;
    if (size_ != longSize) {
      resource_->deallocate(data_, size_, 1);
    } else {
      resource_->deallocate(data_ - sizeof(uint64_t), size() + sizeof(uint64_t), alignof(uint64_t));
    }
  }
  void steal(TLineText& other) noexcept {
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    resource_ = std::exchange(other.resource_, nullptr);
  }

  char* data_ = nullptr;
  std::pmr::memory_resource* resource_ = nullptr;
  uint32_t size_ = 0;
};

}  // namespace diffscrub
