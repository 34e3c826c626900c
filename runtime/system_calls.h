#pragma once

#include <poll.h>
#include <sys/types.h>
#include <sys/uio.h>

namespace diffscrub {

// The descriptor calls the streams make, as a seam: tests put in calls that fail, get
// interrupted or deliver a few bytes at a time.
struct TSystemCalls {
  ssize_t (*read)(int fd, void* buffer, size_t size);
  ssize_t (*write)(int fd, const void* buffer, size_t size);
  int (*poll)(struct pollfd* fds, nfds_t count, int timeout);
  int (*isatty)(int fd);
  ssize_t (*writev)(int fd, const struct iovec* pieces, int count) = ::writev;
};

// The operating system's own calls.
const TSystemCalls& realSystemCalls();

}  // namespace diffscrub
