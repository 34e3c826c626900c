#pragma once

#include <poll.h>
#include <sys/types.h>

namespace diffscrub {

// The descriptor calls the streams make, as a seam: tests put in calls that fail, get
// interrupted or deliver a few bytes at a time.
struct SystemCalls {
  ssize_t (*read)(int fd, void* buffer, size_t size);
  ssize_t (*write)(int fd, const void* buffer, size_t size);
  int (*poll)(struct pollfd* fds, nfds_t count, int timeout);
  int (*isatty)(int fd);
};

// The operating system's own calls.
const SystemCalls& realSystemCalls();

}  // namespace diffscrub
