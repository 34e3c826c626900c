// Loaded into the program by a test: right after standard input is mapped, the file is cut to
// the size that DIFFSCRUB_TEST_CUT_INPUT_TO gives, as another program might cut it while the
// run uses it. Its pages past that size can then no longer be read.

#include <dlfcn.h>
#include <sys/mman.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdlib>

extern "C" void* mmap(void* address, size_t size, int protection, int flags, int fd, off_t offset) {
  using TMap = void* (*)(void*, size_t, int, int, int, off_t);
  static const TMap mapped = reinterpret_cast<TMap>(dlsym(RTLD_NEXT, "mmap"));
  void* start = mapped(address, size, protection, flags, fd, offset);
  const char* cut = std::getenv("DIFFSCRUB_TEST_CUT_INPUT_TO");
  if (fd == 0 && start != MAP_FAILED && cut != nullptr) {
    if (ftruncate(0, std::atoll(cut)) != 0) _exit(126);
  }
  return start;
}
