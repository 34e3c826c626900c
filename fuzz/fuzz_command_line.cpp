// The program's option set parsing any text: it completes or raises one of its two errors,
// and a completed parse leaves the declarations as they were.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "commandline/command_line_reader.h"
#include "conversions/number_text.h"
#include "driver/option_set.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace diffscrub;
  if (size == 0) return 0;
  TCommandLineReader reader;
  reader.displayErrors = false;  // the error text would go to standard output
  reader.slashOptions = (data[0] & 1) != 0;
  declareProgramOptions(reader);
  const std::string help = reader.availableOptions();
  try {
    reader.parse(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
    fuzz::require(reader.parsed, "a completed parse is marked parsed");
  } catch (const ECommandLineParseException&) {
    fuzz::require(!reader.parsed, "a failed parse is not marked parsed");
  } catch (const EConvertError&) {
    fuzz::require(!reader.parsed, "a failed parse is not marked parsed");
  }
  fuzz::require(reader.availableOptions() == help, "parsing leaves the declarations");
  return 0;
}
