#pragma once

namespace diffscrub {

// One run of the program over the process's standard streams: read the diff on standard
// input, clean it, write it to standard output. Returns the exit status.
int runProgram(int argc, char** argv);

}  // namespace diffscrub
