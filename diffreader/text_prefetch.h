#pragma once

#include "diffreader/diff_model.h"

namespace diffscrub {

// Asks the processor to start fetching the texts of a file that is worked on next, so that
// they are in the cache by then. Texts read from the input lie in one stretch in input
// order, so the stretch from the first line's text to the last one's covers them; a file
// whose texts lie elsewhere, or far apart, is left alone. Only a hint: nothing is read.
inline void prefetchTexts(const TDiffFile& file) {
#if defined(__GNUC__)
  if (file.chunks.empty() || file.chunks.front().lines.empty() || file.chunks.back().lines.empty())
    return;
  const char* from = file.chunks.front().lines.front().text.data();
  const char* to = file.chunks.back().lines.back().text.data();
  if (from == nullptr || to == nullptr || to < from || to - from > 65536) return;
  for (const char* at = from; at <= to; at += 64) __builtin_prefetch(at);
#else
  (void)file;
#endif
}

}  // namespace diffscrub
