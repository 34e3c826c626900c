#pragma once

// The comparison of two lines that identical-line stripping makes.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "runtime/enum_set.h"

namespace diffscrub {

// Which whitespace (bytes 0 to 32) the comparison of two lines ignores: at the line's start,
// at its end, and between its first and last byte that is not whitespace.
enum TWhiteSpaceIgnoreMember { wsStart, wsEnd, wsInner };
using TWhiteSpaceIgnore = TEnumSet<TWhiteSpaceIgnoreMember>;

// The first byte of `text` at or after `begin` that is not whitespace, or `end`. Indented
// code starts with many blanks, so eight bytes are looked at in one step while that many
// are left.
inline const char* skipLeadingWhiteSpace(const char* begin, const char* end) {
  constexpr uint64_t lowBits = 0x7F7F7F7F7F7F7F7FULL;
  constexpr uint64_t highBits = 0x8080808080808080ULL;
  constexpr uint64_t toAbove32 = 0x5F5F5F5F5F5F5F5FULL;  // 33 + 0x5F sets a byte's high bit
  while (end - begin >= 8) {
    uint64_t word;
    std::memcpy(&word, begin, 8);
    // High bit set in each byte above 32: bytes from 128 have it already.
    uint64_t visible = (((word & lowBits) + toAbove32) | word) & highBits;
    if (visible != 0) {
      int bit = std::endian::native == std::endian::little ? std::countr_zero(visible)
                                                           : std::countl_zero(visible);
      return begin + bit / 8;
    }
    begin += 8;
  }
  while (begin != end && static_cast<unsigned char>(*begin) <= 32) ++begin;
  return begin;
}

// `text` without the whitespace that `ignore` names at its ends: what the comparison of two
// lines compares (less its inner whitespace, where that is ignored too).
inline std::string_view comparedPart(std::string_view text, TWhiteSpaceIgnore ignore) {
  const char* begin = text.data();
  const char* end = begin + text.size();
  if (ignore.contains(wsStart)) begin = skipLeadingWhiteSpace(begin, end);
  if (ignore.contains(wsEnd)) {
    while (end != begin && static_cast<unsigned char>(end[-1]) <= 32) --end;
  }
  return std::string_view(begin, static_cast<size_t>(end - begin));
}

inline bool isWhiteSpace(char c) { return static_cast<unsigned char>(c) <= 32; }

// Whether two compared parts are equal once the whitespace between the first and the last
// byte of each that is not whitespace is left out of both.
bool equalWithoutInnerWhiteSpace(std::string_view a, std::string_view b);

// Whether two compared parts (of comparedPart) are equal under `ignore`. Parts that are equal
// as they stand are equal without their inner whitespace too.
inline bool comparedPartsEqual(std::string_view x, std::string_view y, TWhiteSpaceIgnore ignore) {
  return x == y || (ignore.contains(wsInner) && equalWithoutInnerWhiteSpace(x, y));
}

// Whether two texts are equal once the whitespace that `ignore` names is taken off both.
// Inline, because identical-line stripping asks this for most changed lines of a diff.
inline bool linesEqual(std::string_view a, std::string_view b, TWhiteSpaceIgnore ignore) {
  return comparedPartsEqual(comparedPart(a, ignore), comparedPart(b, ignore), ignore);
}

// A compared part with a mark that parts equal under the comparison share: its size, or
// where inner whitespace is ignored, whether it is empty and its first and last byte (parts
// equal without their inner whitespace have the same whitespace before and after what is
// inside, and the same first and last byte inside).
struct TMarkedPart {
  std::string_view part;
  uint64_t mark;
};

inline TMarkedPart markedPart(std::string_view text, TWhiteSpaceIgnore ignore) {
  const std::string_view part = comparedPart(text, ignore);
  if (!ignore.contains(wsInner)) return {part, part.size()};
  if (part.empty()) return {part, 0};
  return {part, 1 | uint64_t{static_cast<unsigned char>(part.front())} << 8 |
                    uint64_t{static_cast<unsigned char>(part.back())} << 16};
}

}  // namespace diffscrub
