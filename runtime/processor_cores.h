#pragma once

namespace diffscrub {

// How many cores the process may run on (its affinity mask); at least 1.
unsigned usableProcessorCores() noexcept;

}  // namespace diffscrub
