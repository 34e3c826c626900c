/*
 * Gives every caller the same constant table of the system's functions.
 */
#include "runtime/system_calls.h"

#include <unistd.h>

namespace diffscrub {

const SystemCalls& realSystemCalls() {
  static const SystemCalls calls{::read, ::write, ::poll, ::isatty, ::writev};
  return calls;
}

}  // namespace diffscrub
