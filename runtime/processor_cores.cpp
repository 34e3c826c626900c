/*
 * Counts the cores in the calling thread's affinity mask on Linux, and otherwise falls back to the
 * standard library's count, then to 1.
 */
#include "runtime/processor_cores.h"

#include <sched.h>

#include <thread>

namespace diffscrub {

unsigned usableProcessorCores() noexcept {
#if defined(__linux__)
  cpu_set_t cores;
  CPU_ZERO(&cores);
  if (sched_getaffinity(0, sizeof(cores), &cores) == 0) {
    const int count = CPU_COUNT(&cores);
    if (count > 0) return static_cast<unsigned>(count);
  }
#endif
  const unsigned known = std::thread::hardware_concurrency();
  return known > 0 ? known : 1;
}

}  // namespace diffscrub
