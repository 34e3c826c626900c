#pragma once

#include <atomic>
#include <exception>

#include "runtime/text_output.h"

namespace diffscrub {

// Writes the report of the failure that ended the run and flushes it: the exception's class
// name and message between address lines. The addresses are always zero, so that the same
// run gives the same bytes and nothing of the process layout shows. A failure to write the
// report itself is swallowed; the run ends with its failure status all the same.
void writeFatalReport(TTextOutput& out, const std::exception_ptr& failure) noexcept;

// While it lives, a page of the mapped input that can no longer be read (the file was cut
// short by another program while the run used it, or the device failed) ends the run with the
// report of an EInOutError instead of a crash. What standard output still held in its buffer
// at that moment is lost; what was written before stays written.
class TLostInputReport {
 public:
  TLostInputReport();
  ~TLostInputReport();

  // Runs `copy(context)`, which only reads and copies bytes (nothing in it may need to be
  // taken apart), so that a page of the mapped input that can no longer be read makes it stop
  // and return false instead of ending the run: for threads that copy from the input while
  // another writes, whose writes the report must come after. True when it ran to its end.
  static bool copiesWhole(void (*copy)(void*), void* context);

  // For threads that read the input ahead of one that writes what they read: a page lost while
  // the calling thread reads parks it for good instead of ending the run, and sets `parked`;
  // the thread that writes then reads on itself, in turn, and meets the loss where one thread
  // would, with what one thread would have written before it.
  static void parksThisThread(std::atomic<bool>& parked) noexcept;
  // Whether a thread was parked so.
  static bool parkedAThread() noexcept;

  TLostInputReport(const TLostInputReport&) = delete;
  TLostInputReport& operator=(const TLostInputReport&) = delete;
};

// The exit status of a run that ended with the report.
inline constexpr int fatalExitStatus = 217;

// Writes the report of memory exhaustion straight to standard output, with no buffer and no
// allocation: for when even the output stream could not be set up.
void writeOutOfMemoryReport() noexcept;

// Makes the end of a run that cannot even raise its failure (there was no memory left for the
// exception itself, so the runtime gives up) the report of memory exhaustion and the failure
// status, rather than an abort. Any other reason to give up keeps the usual abort.
void reportExhaustionOnTermination() noexcept;

}  // namespace diffscrub
