#pragma once

#include <cstdint>
#include <initializer_list>

namespace diffscrub {

// A set over the members of a small enumeration (ordinals 0 to 31).
template <typename Member>
class TEnumSet {
 public:
  constexpr TEnumSet() = default;
  constexpr TEnumSet(std::initializer_list<Member> members) {
    for (Member m : members) insert(m);
  }

  constexpr bool contains(Member m) const { return (bits_ & bit(m)) != 0; }
  constexpr void insert(Member m) { bits_ |= bit(m); }
  constexpr bool operator==(const TEnumSet&) const = default;

 private:
  static constexpr uint32_t bit(Member m) { return uint32_t{1} << static_cast<unsigned>(m); }
  uint32_t bits_ = 0;
};

}  // namespace diffscrub
