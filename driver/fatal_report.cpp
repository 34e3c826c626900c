#include "driver/fatal_report.h"

#include <new>
#include <stdexcept>
#include <string_view>

#include "runtime/exception.h"

namespace diffscrub {

namespace {

void writeReport(TextOutput& out, std::string_view className, std::string_view message) {
  out.write("An unhandled exception occurred at $00000000 :\n");
  out.write(className);
  out.write(" : ");
  out.writeLine(message);
  out.write("  $00000000\n\n");
  out.flush();
}

}  // namespace

void writeFatalReport(TextOutput& out, const std::exception_ptr& failure) noexcept {
  try {
    try {
      std::rethrow_exception(failure);
    } catch (const Exception& e) {
      writeReport(out, e.className(), e.message());
    } catch (const std::bad_alloc&) {
      writeReport(out, "EOutOfMemory", "Out of memory");
    } catch (const std::length_error&) {
      // A container asked for more than it can ever hold: memory exhaustion as well.
      writeReport(out, "EOutOfMemory", "Out of memory");
    } catch (const std::exception& e) {
      writeReport(out, "Exception", e.what());
    }
  } catch (...) {
    // The report cannot be written (standard output is full or closed).
  }
}

}  // namespace diffscrub
