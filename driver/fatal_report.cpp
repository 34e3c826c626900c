#include "driver/fatal_report.h"

#include <setjmp.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>

#include "runtime/exception.h"
#include "runtime/mapped_file.h"
#include "runtime/standard_streams.h"

namespace diffscrub {

namespace {

void writeReport(TTextOutput& out, std::string_view className, std::string_view message) {
  out.write("An unhandled exception occurred at $00000000 :\n");
  out.write(className);
  out.write(" : ");
  out.writeLine(message);
  out.write("  $00000000\n\n");
  out.flush();
}

constexpr std::string_view outOfMemoryReport =
    "An unhandled exception occurred at $00000000 :\nEOutOfMemory : Out of memory\n  $00000000\n\n";

// Straight to the descriptor, for the places where no stream can be used.
void writeUnbuffered(std::string_view text) noexcept {
  while (!text.empty()) {
    ssize_t n = ::write(STDOUT_FILENO, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.remove_prefix(static_cast<size_t>(n));
  }
}

// Written by the signal handler, so it is made before the signal can come.
std::string lostInputReport;
struct sigaction previousBusAction;

// Where a thread that copies from the input goes on when a page of it is lost.
thread_local sigjmp_buf* lostInputEscape = nullptr;
// For a thread that reads ahead: what to set once it is parked.
thread_local std::atomic<bool>* parkedFlag = nullptr;
std::atomic<bool> aThreadParked = false;
static_assert(std::atomic<bool>::is_always_lock_free, "set in a signal handler");

void reportLostInput(int) {
  if (lostInputEscape != nullptr) siglongjmp(*lostInputEscape, 1);
  if (parkedFlag != nullptr) {
    aThreadParked.store(true);
    parkedFlag->store(true);
    for (;;) pause();
  }
  writeUnbuffered(lostInputReport);
  _exit(fatalExitStatus);
}

std::terminate_handler previousTerminate;

void endOnTermination() {
  bool exhausted = false;
  if (std::current_exception()) {
    // Rethrown as it stands: a copy of it would need memory.
    try {
      throw;
    } catch (const std::bad_alloc&) {
      exhausted = true;
    } catch (...) {
    }
  } else {
    // The program never rethrows outside a handler, so giving up without an exception means
    // that the exception could not be made.
    exhausted = true;
  }
  if (!exhausted) previousTerminate();
  writeOutOfMemoryReport();
  endInputFileWhereOutputEnds();
  _exit(fatalExitStatus);
}

}  // namespace

TLostInputReport::TLostInputReport() {
  TStringSink sink;
  TTextOutput text(sink, 256, false);
  writeReport(text, "EInOutError", lostInputMessage);
  lostInputReport = sink.text();
  struct sigaction action = {};
  action.sa_handler = reportLostInput;
  sigemptyset(&action.sa_mask);
  sigaction(SIGBUS, &action, &previousBusAction);
}

TLostInputReport::~TLostInputReport() { sigaction(SIGBUS, &previousBusAction, nullptr); }

void TLostInputReport::parksThisThread(std::atomic<bool>& parked) noexcept { parkedFlag = &parked; }

bool TLostInputReport::parkedAThread() noexcept { return aThreadParked.load(); }

bool TLostInputReport::copiesWhole(void (*copy)(void*), void* context) {
  sigjmp_buf escape;
  if (sigsetjmp(escape, 1) != 0) {
    lostInputEscape = nullptr;
    return false;
  }
  lostInputEscape = &escape;
  copy(context);
  lostInputEscape = nullptr;
  return true;
}

void writeOutOfMemoryReport() noexcept { writeUnbuffered(outOfMemoryReport); }

void reportExhaustionOnTermination() noexcept {
  previousTerminate = std::set_terminate(endOnTermination);
}

void writeFatalReport(TTextOutput& out, const std::exception_ptr& failure) noexcept {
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
