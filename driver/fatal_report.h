#pragma once

#include <exception>

#include "runtime/output_stream.h"

namespace diffscrub {

// Writes the report of the failure that ended the run and flushes it: the exception's class
// name and message between address lines. The addresses are always zero, so that the same
// run gives the same bytes and nothing of the process layout shows. A failure to write the
// report itself is swallowed; the run ends with its failure status all the same.
void writeFatalReport(TextOutput& out, const std::exception_ptr& failure) noexcept;

// The exit status of a run that ended with the report.
inline constexpr int fatalExitStatus = 217;

}  // namespace diffscrub
