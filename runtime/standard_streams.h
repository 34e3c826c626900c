#pragma once

#include "runtime/input_stream.h"
#include "runtime/output_stream.h"

namespace diffscrub {

// The process's three text streams over descriptors 0, 1 and 2, opened at the first call.
// Standard output keeps a 64 KiB buffer, standard error one of 256 bytes; each flushes at
// every line end when its descriptor is a terminal.
TextInput& standardInput();
TextOutput& standardOutput();
TextOutput& standardError();

inline constexpr size_t standardOutputBufferSize = 64 * 1024;
inline constexpr size_t standardErrorBufferSize = 256;

}  // namespace diffscrub
