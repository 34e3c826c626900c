#include "conversions/number_text.h"

#include <locale.h>
#include <stdlib.h>

#include <bit>
#include <cerrno>
#include <charconv>
#include <cmath>

namespace diffscrub {

namespace {

constexpr size_t maximumNumberLength = 255;

// Everything from the first NUL byte on is ignored.
std::string_view beforeNul(std::string_view text) { return text.substr(0, text.find('\0')); }

int digitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 99;
}

bool isDecimalDigit(char c) { return c >= '0' && c <= '9'; }

[[noreturn]] void rejectInteger(std::string_view text) {
  throw EConvertError("\"" + std::string(text) + "\" is an invalid integer");
}

[[noreturn]] void rejectFloat(std::string_view text) {
  throw EConvertError("\"" + std::string(text) + "\" is an invalid float");
}

// True when `t` is: optional sign, digits with an optional "." part (at least one digit in
// all), an optional exponent with at least one digit, and nothing more.
bool isFloatText(std::string_view t) {
  size_t i = 0;
  auto digits = [&] {
    size_t from = i;
    while (i < t.size() && isDecimalDigit(t[i])) ++i;
    return i - from;
  };
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  size_t mantissaDigits = digits();
  if (i < t.size() && t[i] == '.') {
    ++i;
    mantissaDigits += digits();
  }
  if (mantissaDigits == 0) return false;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    if (digits() == 0) return false;
  }
  return i == t.size();
}

}  // namespace

int32_t textToInteger(std::string_view text) {
  // Nearly every number of a diff is a few plain decimal digits, which cannot overflow.
  if (!text.empty() && text.size() <= 9) {
    uint32_t value = 0;
    size_t i = 0;
    for (; i < text.size(); ++i) {
      unsigned digit = static_cast<unsigned char>(text[i]) - unsigned{'0'};
      if (digit > 9) break;
      value = value * 10 + digit;
    }
    if (i == text.size()) return static_cast<int32_t>(value);
  }
  if (text.size() > maximumNumberLength) rejectInteger(text);
  std::string_view t = beforeNul(text);
  size_t i = 0;
  while (i < t.size() && (t[i] == ' ' || t[i] == '\t')) ++i;
  bool negative = false;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
  int base = 10;
  if (i < t.size()) {
    if (t[i] == '$' || t[i] == 'x' || t[i] == 'X') {
      base = 16, i += 1;
    } else if (t[i] == '0' && i + 1 < t.size() && (t[i + 1] == 'x' || t[i + 1] == 'X')) {
      base = 16, i += 2;
    } else if (t[i] == '%') {
      base = 2, i += 1;
    } else if (t[i] == '&') {
      base = 8, i += 1;
    }
  }
  if (i == t.size()) rejectInteger(text);
  uint64_t value = 0;
  for (; i < t.size(); ++i) {
    int digit = digitValue(t[i]);
    if (digit >= base) rejectInteger(text);
    value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
    if (value > UINT32_MAX) rejectInteger(text);
  }
  if (base == 10) {
    // The whole signed range and nothing beyond it.
    if (value > (negative ? 2147483648u : 2147483647u)) rejectInteger(text);
    return static_cast<int32_t>(negative ? -static_cast<int64_t>(value)
                                         : static_cast<int64_t>(value));
  }
  // Other bases give 32 bits read as a signed number; a minus negates with wrap-around.
  uint32_t bits = static_cast<uint32_t>(value);
  if (negative) bits = 0u - bits;
  return std::bit_cast<int32_t>(bits);
}

long double textToFloat(std::string_view text) {
  std::string_view t = beforeNul(text);
  while (!t.empty() && static_cast<unsigned char>(t.front()) <= 32) t.remove_prefix(1);
  while (!t.empty() && static_cast<unsigned char>(t.back()) <= 32) t.remove_suffix(1);
  if (t.size() > maximumNumberLength || !isFloatText(t)) rejectFloat(text);

  // The text is validated, so the C library only has to round it, which it does correctly.
  // A fixed "C" locale keeps the decimal point a "." whatever the environment says.
  static locale_t const cLocale = newlocale(LC_ALL_MASK, "C", locale_t{});
  std::string terminated(t);
  errno = 0;
  long double value = strtold_l(terminated.c_str(), nullptr, cLocale);
  // Beyond the extended range: rejected rather than turned into an infinity. Results that
  // are too small for it round to zero or a denormal, which is the correct value.
  if (errno == ERANGE && std::isinf(value)) rejectFloat(text);
  return value;
}

std::string integerToText(int32_t value) {
  char digits[12];
  auto result = std::to_chars(digits, digits + sizeof digits, value);
  return std::string(digits, result.ptr);
}

}  // namespace diffscrub
