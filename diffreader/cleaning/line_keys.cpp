/*
 * Tells whether two groups of keys share one by putting the first into a linearly probed hash
 * table and looking up the second.
 */
#include "diffreader/cleaning/line_keys.h"

namespace diffscrub {

bool TKeyMeeting::meetInGroup(const uint64_t* first, size_t firstCount, const uint64_t* second,
                              size_t secondCount) {
  if (firstCount == 0 || secondCount == 0) return false;
  // At most half the slots fill (9 keys take 32), so a probe for an absent key always reaches an
  // empty one and ends.
  size_t slots = 16;
  while (slots < 2 * firstCount) slots *= 2;
  table_.assign(slots, 0);  // 0 marks an empty slot; no key is 0 with its bit 1 set
  for (size_t k = 0; k < firstCount; ++k) {
    // Bit 1 is set in every key, so the shift drops it from the slot number.
    size_t at = static_cast<size_t>(first[k] >> 2) & (slots - 1);
    while (table_[at] != 0 && table_[at] != first[k]) at = (at + 1) & (slots - 1);
    table_[at] = first[k];
  }
  for (size_t k = 0; k < secondCount; ++k) {
    for (size_t at = static_cast<size_t>(second[k] >> 2) & (slots - 1); table_[at] != 0;
         at = (at + 1) & (slots - 1)) {
      if (table_[at] == second[k]) return true;
    }
  }
  return false;
}

}  // namespace diffscrub
