#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/exception.h"

namespace diffscrub {

// A text that is not a number of the kind asked for.
class EConvertError : public Exception {
 public:
  explicit EConvertError(std::string message) : Exception("EConvertError", std::move(message)) {}
};

// Reads a signed 32-bit integer: blanks and tabs in front, an optional sign, an optional base
// prefix ("$", "x", "0x" for 16, "%" for 2, "&" for 8) and digits, nothing after them.
int32_t textToInteger(std::string_view text);

// Reads an extended-precision float: optional sign, digits with an optional "." part and an
// optional exponent, with whitespace (bytes 0 to 32) allowed around it. Correctly rounded.
long double textToFloat(std::string_view text);

// The decimal text of a value: "-" for negative values, no leading zeros.
std::string integerToText(int32_t value);

}  // namespace diffscrub
