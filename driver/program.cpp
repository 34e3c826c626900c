#include "driver/program.h"

#include <unistd.h>

#include <exception>
#include <new>
#include <optional>

#include "commandline/command_line_reader.h"
#include "diffreader/diff_reading.h"
#include "diffreader/diff_writing.h"
#include "driver/fatal_report.h"
#include "driver/option_set.h"
#include "driver/parallel_sections.h"
#include "driver/parallel_writing.h"
#include "runtime/processor_cores.h"
#include "runtime/run_arena.h"
#include "runtime/standard_streams.h"

namespace diffscrub {

int runProgram(int argc, char** argv) {
  reportExhaustionOnTermination();
  TTextOutput* outputStream = nullptr;
  TTextOutput* progressStream = nullptr;
  try {
    // The streams need memory of their own, so even their setup can run out of it.
    outputStream = &standardOutput();
    progressStream = &standardError();
  } catch (...) {
    if (outputStream != nullptr) {
      writeFatalReport(*outputStream, std::current_exception());
    } else {
      writeOutOfMemoryReport();
    }
    return fatalExitStatus;
  }
  TTextOutput& output = *outputStream;
  TTextOutput& progress = *progressStream;
  try {
    setProcessArguments(argc, argv);
    TCommandLineReader reader;
    declareProgramOptions(reader);
    globalDiffReadFlags = readVerbosity(reader);

    // The filter stage's options cannot fail once the command line has been parsed, so they
    // are read now and each section is cleaned as soon as it has been read; what is written
    // stays the same as when the stages run one after the other.
    const TFilterSettings settings = readFilterSettings(reader);
    // Progress lines of chunks on a terminal, and an input typed there, come line by line as
    // the input is read, which only one thread does.
    const bool lineByLine =
        isatty(0) == 1 || (globalDiffReadFlags.contains(gfVerboseOutputChunks) && isatty(2) == 1);
    const unsigned threads = lineByLine ? 1 : readThreadCount(reader, usableProcessorCores());

    // The written form lives in the arena and points into the input, so both outlive it.
    TRunArena arena;
    TStandardInput input(arena);
    std::optional<TLostInputReport> lostInputReport;
    if (input.mapped()) lostInputReport.emplace();
    TRenderedDiff rendered(arena, input.text());
    readAndCleanSectionsOnThreads(input.text(), settings, rendered, progress, threads);
    input.leaveOffsetAfterReading();
    // A mapped file cut short inside its last page reads as zeros there instead of failing,
    // so its size is looked at before the output goes out and once it is all written.
    input.checkStillWhole();
    progress.flushAsIfBufferedBy(standardErrorBufferSize);
    writeOnThreads(rendered, output, threads);
    // The final flushes are checked too: a diff sent to a full disk must not look written.
    output.flush();
    input.checkStillWhole();
    progress.flush();
    endInputFileWhereOutputEnds();
    return 0;
  } catch (...) {
    const std::exception_ptr failure = std::current_exception();
    try {
      // The progress lines before the report stand where a 256-byte buffer would put them.
      progress.flushAsIfBufferedBy(standardErrorBufferSize);
    } catch (...) {
      // Standard error is gone; the report goes to standard output all the same.
    }
    writeFatalReport(output, failure);
    try {
      progress.flush();
    } catch (...) {
      // Standard error is gone as well; the report has been tried on standard output.
    }
    endInputFileWhereOutputEnds();
    return fatalExitStatus;
  }
}

}  // namespace diffscrub
