/*
 * Hands every caller one shared table of the system's own descriptor calls.
 */
#include "runtime/system_calls.h"

#include <unistd.h>

namespace diffscrub {

const TSystemCalls& realSystemCalls() {
  static const TSystemCalls calls{::read, ::write, ::poll, ::isatty, ::writev};
  return calls;
}

}  // namespace diffscrub
