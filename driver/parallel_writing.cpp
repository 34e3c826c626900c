#include "driver/parallel_writing.h"

#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "driver/fatal_report.h"
#include "runtime/exception.h"
#include "runtime/mapped_file.h"
#include "runtime/worker_thread.h"

namespace diffscrub {

namespace {

// Large enough that a stretch costs its threads little besides the copy, small enough that
// the copies in flight stay small beside the input.
constexpr size_t stretchSize = size_t{1} << 20;
constexpr size_t stretchesAheadPerThread = 2;

}  // namespace

void writeOnThreads(TRenderedDiff& rendered, TTextOutput& out, unsigned threads) {
  if (threads < 2) {
    rendered.write(out);
    return;
  }
  const std::vector<TRenderedDiff::TStretch> stretches = rendered.writtenStretches(stretchSize);
  size_t copiedBytes = 0;
  for (const TRenderedDiff::TStretch& stretch : stretches) copiedBytes += stretch.copied;
  // Long pieces go out from where they are in any case: threads only copy short ones.
  // Below some tens of megabytes, starting the threads costs what they save.
  if (stretches.size() < 2 || copiedBytes < 32 * stretchSize) {
    rendered.write(out);
    return;
  }
  struct Copy {
    std::unique_ptr<char[]> bytes;
    std::vector<std::string_view> pieces;
    std::exception_ptr failure;
    bool done = false;
  };
  std::vector<Copy> copies(stretches.size());
  std::mutex mutex;
  std::condition_variable wake;
  std::condition_variable copied;
  size_t next = 0;     // the next stretch to copy
  size_t writing = 0;  // the stretch being written
  bool stopping = false;
  const size_t ahead = stretchesAheadPerThread * threads;

  auto work = [&] {
    for (;;) {
      size_t index;
      {
        std::unique_lock lock(mutex);
        wake.wait(lock,
                  [&] { return stopping || (next < stretches.size() && next < writing + ahead); });
        if (stopping) return;
        index = next++;
      }
      Copy& copy = copies[index];
      try {
        copy.bytes.reset(new char[stretches[index].copied]);
        copy.pieces.reserve(16);
        struct Job {
          const TRenderedDiff& rendered;
          const TRenderedDiff::TStretch& stretch;
          char* to;
          std::vector<std::string_view>& pieces;
        } job{rendered, stretches[index], copy.bytes.get(), copy.pieces};
        auto run = [](void* context) {
          const Job& job = *static_cast<const Job*>(context);
          job.rendered.gatherStretch(job.stretch, job.to, job.pieces);
        };
        if (!TLostInputReport::copiesWhole(run, &job)) {
          copy.failure = std::make_exception_ptr(EInOutError(std::string(lostInputMessage)));
        }
      } catch (...) {
        copy.failure = std::current_exception();
      }
      {
        std::lock_guard lock(mutex);
        copy.done = true;
      }
      copied.notify_all();
    }
  };
  std::vector<std::unique_ptr<TWorkerThread>> copying;
  auto stop = [&] {
    {
      std::lock_guard lock(mutex);
      stopping = true;
    }
    wake.notify_all();
    copying.clear();  // each joined as it goes
  };
  try {
    // A thread for every 4 MiB to copy, as far as there are threads.
    const size_t count = std::min<size_t>(threads, copiedBytes / (4 * stretchSize) + 1);
    copying.reserve(count);
    try {
      for (size_t k = 0; k < count; ++k) copying.push_back(std::make_unique<TWorkerThread>(work));
    } catch (const std::system_error&) {
      // No more threads: those that started copy, and where none did, the pieces go out as
      // they are.
    }
    if (copying.empty()) {
      rendered.write(out);
      return;
    }
    for (size_t index = 0; index < stretches.size(); ++index) {
      {
        std::unique_lock lock(mutex);
        writing = index;
        wake.notify_all();
        copied.wait(lock, [&] { return copies[index].done; });
      }
      Copy& copy = copies[index];
      if (copy.failure) std::rethrow_exception(copy.failure);
      out.writeGathered(copy.pieces.data(), copy.pieces.size());
      copy.bytes.reset();
      copy.pieces = {};
    }
  } catch (...) {
    stop();
    throw;
  }
  stop();
}

}  // namespace diffscrub
