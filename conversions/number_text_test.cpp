/*
 * Checks the text conversions against tables of inputs, each paired with its exact value or
 * expected to raise EConvertError. The integer and float readers each have a table of accepted and
 * one of rejected texts, and a rejected text must come back whole, in quotes, in the message. The
 * tests share no state.
 */
#include "conversions/number_text.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <vector>

#include "runtime/testing/expect_failure.h"

namespace diffscrub {
namespace {

using namespace std::string_literals;

TEST(TextToIntegerTest, AcceptedTexts) {
  // Digits after a base prefix may fill all 32 bits and wrap, so "$FFFFFFFF" is -1 and
  // "-$FFFFFFFF" is 1. A zero byte ends the number; the s suffix keeps the bytes after it in the
  // string.
  const std::vector<std::pair<std::string, int32_t>> cases = {
      {"42", 42},
      {"+42", 42},
      {"  42", 42},
      {"\t42", 42},
      {"-0", 0},
      {"007", 7},
      {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN},
      {"$1F", 31},
      {"x1F", 31},
      {"X1f", 31},
      {"0x1f", 31},
      {"0X1F", 31},
      {"%101", 5},
      {"&17", 15},
      {"-$10", -16},
      {"$FFFFFFFF", -1},
      {"$80000000", INT32_MIN},
      {"-$1", -1},
      {"-$FFFFFFFF", 1},
      {"$A", 10},
      {"0", 0},
      {"12\0abc"s, 12},
      {std::string(255, '0'), 0},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(textToInteger(text), value) << text;
}

TEST(TextToIntegerTest, RejectedTextsQuoteTheWholeText) {
  // "\0" and "12" are separate literals because "\012" would be one octal escape. The last text
  // has 254 + 2 = 256 bytes, so leading blanks count towards the refused length.
  const std::vector<std::string> cases = {
      "",
      " ",
      "42 ",
      "2147483648",
      "-2147483649",
      "$-10",
      "0b101",
      "1e3",
      "12abc",
      "-",
      "$",
      "0x",
      "%2",
      "&8",
      "$100000000",
      "\0"
      "12"s,
      "+-1",
      "4 2",
      std::string(256, '0'),
      std::string(254, ' ') + "42",
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(text);
    EXPECT_THROW_MSG(textToInteger(text), EConvertError, "\"" + text + "\" is an invalid integer");
  }
}

TEST(TextToFloatTest, AcceptedTexts) {
  const std::vector<std::pair<std::string, long double>> cases = {
      {"1.5", 1.5L},     {" 1.5 ", 1.5L},    {"+1.5", 1.5L},     {"-.5", -0.5L},
      {"5.", 5.0L},      {"1e3", 1000.0L},   {"1E+03", 1000.0L}, {"2.5e-1", 0.25L},
      {"\n\t7\r", 7.0L}, {"3\0junk"s, 3.0L}, {"0.1", 0.1L},      {"1e-99999", 0.0L},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(textToFloat(text), value) << text;
}

TEST(TextToFloatTest, IsCorrectlyRounded) {
  // These figures fit the 80-bit format, whose smallest denormal is near 3.6e-4951, so 4e-4951
  // rounds to it.
  EXPECT_EQ(textToFloat("1.18973149535723176502e+4932"), LDBL_MAX);
  EXPECT_EQ(textToFloat("0.1"), 0.1L);
  EXPECT_GT(textToFloat("4e-4951"), 0.0L);  // a denormal, not zero
}

TEST(TextToFloatTest, RejectedTexts) {
  // 1e5000 overflows and fails, though 1e-99999 above underflows to zero; 256 ones are a finite
  // value, refused for their length.
  const std::vector<std::string> cases = {
      "1,5", ".",  "e5",   "1e",   "1e+", "inf",    "nan",
      "",    "  ", "0x10", "1.5.", "--1", "1e5000", std::string(256, '1'),
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(text);
    EXPECT_THROW_MSG(textToFloat(text), EConvertError, "\"" + text + "\" is an invalid float");
  }
}

TEST(IntegerToTextTest, DecimalWithoutPadding) {
  EXPECT_EQ(integerToText(0), "0");
  EXPECT_EQ(integerToText(-1), "-1");
  EXPECT_EQ(integerToText(INT32_MAX), "2147483647");
  // INT32_MIN has no positive counterpart in 32 bits, so negating it as an int32_t would overflow.
  EXPECT_EQ(integerToText(INT32_MIN), "-2147483648");
}

}  // namespace
}  // namespace diffscrub
