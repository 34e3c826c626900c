#include "driver/program.h"

#include <new>
#include <optional>

#include "commandline/command_line_reader.h"
#include "diffreader/diff_reading.h"
#include "diffreader/diff_writing.h"
#include "driver/fatal_report.h"
#include "driver/option_set.h"
#include "runtime/run_arena.h"
#include "runtime/standard_streams.h"

namespace diffscrub {

namespace {

// Taking millions of lines apart one by one costs more than writing them did, and the end of
// the process gives all of their memory back at once. So the diff moves to storage that is
// never destroyed, where it stays reachable and leak checkers do not count it as lost.
void releaseAtExit(TMultipleDiffFiles&& diff) noexcept {
  alignas(TMultipleDiffFiles) static unsigned char kept[sizeof(TMultipleDiffFiles)];
  new (kept) TMultipleDiffFiles(std::move(diff));
}

}  // namespace

int runProgram(int argc, char** argv) {
  reportExhaustionOnTermination();
  TextOutput* outputStream = nullptr;
  TextOutput* progressStream = nullptr;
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
  TextOutput& output = *outputStream;
  TextOutput& progress = *progressStream;
  try {
    setProcessArguments(argc, argv);
    TCommandLineReader reader;
    declareProgramOptions(reader);
    globalDiffReadFlags = readVerbosity(reader);

    // The diff's lines live in the arena and its texts in the input, so both outlive it.
    RunArena arena;
    StandardInput input(arena);
    std::optional<LostInputReport> lostInputReport;
    if (input.mapped()) lostInputReport.emplace();
    TMultipleDiffFiles diff;
    readMultipleDiffFiles(input.text(), diff, progress);
    input.leaveOffsetAfterReading();
    runSelectedFilters(reader, diff);
    writeMultipleDiffFiles(output, diff);
    // The final flushes are checked too: a diff sent to a full disk must not look written.
    output.flush();
    progress.flush();
    releaseAtExit(std::move(diff));
    return 0;
  } catch (...) {
    writeFatalReport(output, std::current_exception());
    try {
      progress.flush();
    } catch (...) {
      // Standard error is gone as well; the report has been tried on standard output.
    }
    return fatalExitStatus;
  }
}

}  // namespace diffscrub
