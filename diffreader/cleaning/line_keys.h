#pragma once

// Keys of lines for the re-alignment: hashes of what the comparison compares (without a copy
// of a line where its inner whitespace is left out), and a test for a key that two sets of
// keys share.

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "diffreader/cleaning/line_comparison.h"
#include "diffreader/cleaning/working_arrays.h"

namespace diffscrub {

// The hash of a compared part of `size` bytes from the bytes that it looks at: `head` holds
// the part's first bytes, up to 24, and `tail` its last 16 where it is longer than 24.
inline uint64_t hashOfEnds(size_t size, const char* head, const char* tail) {
  auto word = [](const char* at, size_t left) {
    uint64_t value = 0;
    std::memcpy(&value, at, std::min<size_t>(8, left));
    return value;
  };
  auto mix = [](uint64_t hash, uint64_t value) {
    hash = (hash ^ value) * 0xFF51AFD7ED558CCDULL;
    return hash ^ (hash >> 32);
  };
  uint64_t hash = 0x9E3779B97F4A7C15ULL ^ size;
  if (size > 0) hash = mix(hash, word(head, size));
  if (size > 8) hash = mix(hash, word(head + 8, size - 8));
  if (size > 24) {
    hash = mix(hash, word(tail, 16));
    hash = mix(hash, word(tail + 8, 8));
  } else if (size > 16) {
    hash = mix(hash, word(head + 16, size - 16));
  }
  return hash;
}

// A hash of a compared part that looks at its size and at most its first and last sixteen
// bytes: lines that differ only in their middle share a key, which only costs a comparison of
// their texts where the keys agree.
inline uint64_t hashOfComparedPart(std::string_view text) {
  return hashOfEnds(text.size(), text.data(),
                    text.size() > 24 ? text.data() + text.size() - 16 : nullptr);
}

// The number of bytes from `begin` to `end` that are not whitespace, eight in one step.
inline size_t visibleBytes(const char* begin, const char* end) {
  constexpr uint64_t lowBits = 0x7F7F7F7F7F7F7F7FULL;
  constexpr uint64_t highBits = 0x8080808080808080ULL;
  constexpr uint64_t toAbove32 = 0x5F5F5F5F5F5F5F5FULL;  // as in skipLeadingWhiteSpace
  size_t count = 0;
  for (; end - begin >= 8; begin += 8) {
    uint64_t word;
    std::memcpy(&word, begin, 8);
    count += static_cast<size_t>(std::popcount((((word & lowBits) + toAbove32) | word) & highBits));
  }
  for (; begin != end; ++begin) count += !isWhiteSpace(*begin);
  return count;
}

// hashOfComparedPart of a compared part without its inner whitespace, from the part itself:
// its size, and the bytes that the hash looks at, gathered from both ends.
inline uint64_t hashWithoutInnerWhiteSpace(std::string_view part) {
  const char* begin = part.data();
  const char* end = begin + part.size();
  const char* inside = skipLeadingWhiteSpace(begin, end);
  if (inside == end) return hashOfComparedPart(part);  // whitespace alone has no inside
  const char* after = end;
  while (isWhiteSpace(after[-1])) --after;
  const size_t size =
      static_cast<size_t>((inside - begin) + (end - after)) + visibleBytes(inside, after);
  char head[24];
  size_t h = 0;
  for (const char* at = begin; at != inside && h < 24; ++at) head[h++] = *at;
  for (const char* at = inside; at != after && h < 24; ++at) {
    if (!isWhiteSpace(*at)) head[h++] = *at;
  }
  for (const char* at = after; at != end && h < 24; ++at) head[h++] = *at;
  if (size <= 24) return hashOfEnds(size, head, nullptr);
  char tail[16];
  size_t t = 16;
  for (const char* at = end; at != after && t > 0;) tail[--t] = *--at;
  for (const char* at = after; at != inside && t > 0;) {
    if (!isWhiteSpace(*--at)) tail[--t] = *at;
  }
  for (const char* at = inside; at != begin && t > 0;) tail[--t] = *--at;
  return hashOfEnds(size, head, tail);
}

// The hash of what the comparison under `ignore` compares of `text`: equal lines have equal
// hashes.
inline uint64_t hashOfComparedLine(std::string_view text, TWhiteSpaceIgnore ignore) {
  const std::string_view part = comparedPart(text, ignore);
  return ignore.contains(wsInner) ? hashWithoutInnerWhiteSpace(part) : hashOfComparedPart(part);
}

// Whether a key of one set equals a key of another. One table of all keys would be far larger
// than the cache and cost a miss for nearly every line, so the keys are first sorted into
// groups by their top byte, and each group of the first set goes into a small table that the
// same group of the second set looks up. The groups are gathered a quarter at a time, which
// walks the keys five times but holds only a quarter of them a second time: a chunk of
// millions of lines has its keys held already. Its arrays are kept from use to use.
class TKeyMeeting {
 public:
  // Whether the sets share a key: `keys` is called with a function that takes each key of
  // both sets and whether it is one of the second, once to count the groups and once for
  // each quarter of them, so that both sets are gathered from walks over their keys. Bit 1
  // of every key is taken as set, so keys that differ only there meet.
  template <typename Keys>
  bool meetSets(Keys keys) {
    firstCounts_.fill(0);
    secondCounts_.fill(0);
    keys([&](uint64_t key, bool second) { ++(second ? secondCounts_ : firstCounts_)[key >> 56]; });
    bool met = false;
    constexpr size_t parts = 4;
    constexpr size_t perPart = 256 / parts;
    for (size_t part = 0; part < parts && !met; ++part) {
      const size_t from = part * perPart;
      std::array<size_t, perPart + 1> firstStarts{};
      std::array<size_t, perPart + 1> secondStarts{};
      for (size_t g = 0; g < perPart; ++g) {
        firstStarts[g + 1] = firstStarts[g] + firstCounts_[from + g];
        secondStarts[g + 1] = secondStarts[g] + secondCounts_[from + g];
      }
      std::array<size_t, perPart> nextFirst;
      std::array<size_t, perPart> nextSecond;
      std::copy(firstStarts.begin(), firstStarts.end() - 1, nextFirst.begin());
      std::copy(secondStarts.begin(), secondStarts.end() - 1, nextSecond.begin());
      groupedFirst_.resize(firstStarts[perPart]);
      groupedSecond_.resize(secondStarts[perPart]);
      keys([&](uint64_t key, bool second) {
        const size_t g = static_cast<size_t>(key >> 56) - from;
        if (g >= perPart) return;
        if (second) {
          groupedSecond_[nextSecond[g]++] = key | 2;
        } else {
          groupedFirst_[nextFirst[g]++] = key | 2;
        }
      });
      for (size_t g = 0; g < perPart && !met; ++g) {
        met = meetInGroup(
            groupedFirst_.data() + firstStarts[g], firstStarts[g + 1] - firstStarts[g],
            groupedSecond_.data() + secondStarts[g], secondStarts[g + 1] - secondStarts[g]);
      }
    }
    diffscrub::releaseLarge(groupedFirst_);
    diffscrub::releaseLarge(groupedSecond_);
    return met;
  }

  // Gives back the arrays that large sets grew.
  void releaseLarge() {
    diffscrub::releaseLarge(groupedFirst_);
    diffscrub::releaseLarge(groupedSecond_);
    diffscrub::releaseLarge(table_);
  }

 private:
  bool meetInGroup(const uint64_t* first, size_t firstCount, const uint64_t* second,
                   size_t secondCount);

  TWorkingArray<uint64_t> groupedFirst_;
  TWorkingArray<uint64_t> groupedSecond_;
  std::array<size_t, 256> firstCounts_{};  // the keys of each group
  std::array<size_t, 256> secondCounts_{};
  TWorkingArray<uint64_t> table_;
};

}  // namespace diffscrub
