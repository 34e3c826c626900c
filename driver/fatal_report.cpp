#include "driver/fatal_report.h"

#include <signal.h>
#include <unistd.h>

#include <new>
#include <stdexcept>
#include <string>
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

// Written by the signal handler, so it is made before the signal can come.
std::string lostInputReport;
struct sigaction previousBusAction;

void reportLostInput(int) {
  const char* next = lostInputReport.data();
  size_t left = lostInputReport.size();
  while (left > 0) {
    ssize_t n = ::write(STDOUT_FILENO, next, left);
    if (n <= 0) break;
    next += n;
    left -= static_cast<size_t>(n);
  }
  _exit(fatalExitStatus);
}

}  // namespace

LostInputReport::LostInputReport() {
  StringSink sink;
  TextOutput text(sink, 256, false);
  writeReport(text, "EInOutError", "Read failed: the input file was cut short or could not be read");
  lostInputReport = sink.text();
  struct sigaction action = {};
  action.sa_handler = reportLostInput;
  sigemptyset(&action.sa_mask);
  sigaction(SIGBUS, &action, &previousBusAction);
}

LostInputReport::~LostInputReport() { sigaction(SIGBUS, &previousBusAction, nullptr); }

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
