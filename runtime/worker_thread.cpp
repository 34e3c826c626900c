/*
 * Runs the callable stored in the object on a pthread, which the destructor joins unless detached.
 */
#include "runtime/worker_thread.h"

#include <system_error>
#include <utility>

namespace diffscrub {

namespace {

void* runWork(void* work) {
  (*static_cast<std::function<void()>*>(work))();
  return nullptr;
}

}  // namespace

TWorkerThread::TWorkerThread(std::function<void()> work) : work_(std::move(work)) {
  pthread_attr_t attributes;
  int failure = pthread_attr_init(&attributes);
  if (failure == 0) {
    failure = pthread_attr_setstacksize(&attributes, stackSize);
    // Passes work_ by address, so the object must outlive the work, even once detached.
    if (failure == 0) failure = pthread_create(&thread_, &attributes, runWork, &work_);
    pthread_attr_destroy(&attributes);
  }
  // Throwing from the constructor skips the destructor, so a thread that never started is not
  // joined.
  if (failure != 0) throw std::system_error(failure, std::generic_category(), "pthread_create");
}

TWorkerThread::~TWorkerThread() {
  if (!detached_) pthread_join(thread_, nullptr);
}

void TWorkerThread::detach() noexcept {
  pthread_detach(thread_);
  // Joining a detached thread is undefined, so the destructor tests this.
  detached_ = true;
}

}  // namespace diffscrub
