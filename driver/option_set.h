#pragma once

#include "commandline/command_line_reader.h"
#include "diffreader/diff_model.h"
#include "diffreader/diff_reading.h"

namespace diffscrub {

// Declares the program's nine options on `reader`, in the order the help list shows them.
void declareProgramOptions(TCommandLineReader& reader);

// The reader's progress lines that the two verbosity options select. The first read parses
// the command line, so a malformed one fails here, before any input is read.
TGlobalDiffReadFlags readVerbosity(TCommandLineReader& reader);

// Runs the clean-up passes that the options select, always in the same order: markers,
// identical lines, unchanged chunks, context, unchanged files.
void runSelectedFilters(TCommandLineReader& reader, TMultipleDiffFiles& diff);

}  // namespace diffscrub
