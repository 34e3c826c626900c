#pragma once

// Keys of lines for the re-alignment: hashes of what the comparison compares, and a test for a
// key that two sets of keys share.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "diffreader/cleaning/working_arrays.h"

namespace diffscrub {

// A hash of a compared part that looks at its size and at most its first and last sixteen
// bytes: lines that differ only in their middle share a key, which only costs a comparison of
// their texts where the keys agree.
inline uint64_t hashOfComparedPart(std::string_view text) {
  auto word = [&](size_t at) {
    uint64_t value = 0;
    std::memcpy(&value, text.data() + at, std::min<size_t>(8, text.size() - at));
    return value;
  };
  auto mix = [](uint64_t hash, uint64_t value) {
    hash = (hash ^ value) * 0xFF51AFD7ED558CCDULL;
    return hash ^ (hash >> 32);
  };
  uint64_t hash = 0x9E3779B97F4A7C15ULL ^ text.size();
  if (!text.empty()) hash = mix(hash, word(0));
  if (text.size() > 8) hash = mix(hash, word(8));
  if (text.size() > 16) hash = mix(hash, word(text.size() > 24 ? text.size() - 16 : 16));
  if (text.size() > 24) hash = mix(hash, word(text.size() - 8));
  return hash;
}

// Whether a key of one set equals a key of another. One table of all keys would be far larger
// than the cache for a large chunk and cost a miss for nearly every line, so the keys are first
// sorted into groups by their top byte, and each group of the first set goes into a small table
// that the same group of the second set looks up. Its arrays are kept from use to use.
class TKeyMeeting {
 public:
  // Whether the sets share a key: `keys` is called twice with a function that takes each key
  // of both sets and whether it is one of the second, so that both sets are gathered from one
  // walk over their keys. Bit 1 of every key is taken as set, so keys that differ only there
  // meet.
  template <typename Keys>
  bool meetSets(Keys keys) {
    firstStarts_.fill(0);
    secondStarts_.fill(0);
    keys([&](uint64_t key, bool second) {
      ++(second ? secondStarts_ : firstStarts_)[(key >> 56) + 1];
    });
    for (size_t g = 0; g < 256; ++g) {
      firstStarts_[g + 1] += firstStarts_[g];
      secondStarts_[g + 1] += secondStarts_[g];
    }
    std::array<size_t, 256> nextFirst;
    std::array<size_t, 256> nextSecond;
    std::copy(firstStarts_.begin(), firstStarts_.end() - 1, nextFirst.begin());
    std::copy(secondStarts_.begin(), secondStarts_.end() - 1, nextSecond.begin());
    groupedFirst_.resize(firstStarts_[256]);
    groupedSecond_.resize(secondStarts_[256]);
    keys([&](uint64_t key, bool second) {
      if (second) {
        groupedSecond_[nextSecond[key >> 56]++] = key | 2;
      } else {
        groupedFirst_[nextFirst[key >> 56]++] = key | 2;
      }
    });
    bool met = false;
    for (size_t g = 0; g < 256 && !met; ++g) {
      met = meetInGroup(
          groupedFirst_.data() + firstStarts_[g], firstStarts_[g + 1] - firstStarts_[g],
          groupedSecond_.data() + secondStarts_[g], secondStarts_[g + 1] - secondStarts_[g]);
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
  std::array<size_t, 257> firstStarts_{};
  std::array<size_t, 257> secondStarts_{};
  TWorkingArray<uint64_t> table_;
};

}  // namespace diffscrub
