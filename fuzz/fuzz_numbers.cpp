// Number conversions on any bytes: they succeed or raise their own error, and an integer
// read back from its written text is the same integer.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "conversions/number_text.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace diffscrub;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    int32_t value = textToInteger(text);
    fuzz::require(textToInteger(integerToText(value)) == value, "integers read back");
  } catch (const EConvertError&) {
  }
  try {
    textToFloat(text);
  } catch (const EConvertError&) {
  }
  return 0;
}
