#pragma once

#include <pthread.h>

#include <cstddef>
#include <functional>

namespace diffscrub {

// A thread that runs `work` with a stack of its own size, joined when it goes: the threads of a
// run need little stack, and the system's default of 8 MiB a thread costs that much address
// space for each, which a run under a limit of its address space cannot spare.
class TWorkerThread {
 public:
  static constexpr size_t stackSize = size_t{1} << 20;

  // Raises std::system_error where the system gives no thread.
  explicit TWorkerThread(std::function<void()> work);
  ~TWorkerThread();
  // Lets the thread go without waiting for it, for one that never ends: it goes with the
  // process.
  void detach() noexcept;
  TWorkerThread(const TWorkerThread&) = delete;
  TWorkerThread& operator=(const TWorkerThread&) = delete;

 private:
  pthread_t thread_;
  bool detached_ = false;
  std::function<void()> work_;
};

}  // namespace diffscrub
