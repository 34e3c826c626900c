#pragma once

#include <string>
#include <string_view>

namespace diffscrub {

// Case folding for byte strings: only the ASCII letters fold, whatever the locale says.
constexpr char toLowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
}

inline std::string lowerAscii(std::string_view text) {
  std::string lowered(text);
  for (char& c : lowered) c = toLowerAscii(c);
  return lowered;
}

// Whether `text` begins with `prefix`, ASCII letters compared regardless of case.
constexpr bool beginsWithIgnoringAsciiCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (toLowerAscii(text[i]) != toLowerAscii(prefix[i])) return false;
  }
  return true;
}

constexpr bool equalIgnoringAsciiCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && beginsWithIgnoringAsciiCase(a, b);
}

}  // namespace diffscrub
