#pragma once

#include <memory_resource>
#include <optional>
#include <vector>

#include "diffreader/diff_reading.h"
#include "diffreader/diff_writing.h"
#include "driver/option_set.h"
#include "runtime/run_arena.h"
#include "runtime/text_input.h"
#include "runtime/text_output.h"

namespace diffscrub {

// Entries that a part of the diff begins with, up to and with its first section that stays:
// how they are written depends on what came before the part, so they are kept as they were
// read, in `memory` (an arena made current by none), for whoever writes what came before.
// What follows them is written by itself.
struct TLeadingEntries {
  explicit TLeadingEntries(TRunArena& memory) : memory(memory) {}
  TRunArena& memory;
  std::vector<const TDiffFileEntry*> entries;
  bool complete = false;  // a section that stays is among them
};

// Takes each section through the passes when the reader has finished it, keeps its written
// form and gives its memory, `sectionMemory`, to the next section. With `leading`, the
// entries up to the first section that stays go there instead of into `rendered`, which then
// goes on after that section. Each entry's memory is the calling thread's while it is read and
// cleaned, where memory is taken by thread.
class TCleaningSink : public TDiffFileSink {
 public:
  TCleaningSink(TSectionCleaner& cleaner, TRunArena& sectionMemory, TRenderedDiff& rendered,
                TLeadingEntries* leading = nullptr)
      : cleaner_(cleaner), section_(sectionMemory), rendered_(rendered), leading_(leading) {}
  ~TCleaningSink() override;
  TCleaningSink(const TCleaningSink&) = delete;
  TCleaningSink& operator=(const TCleaningSink&) = delete;

  TDiffFileEntry& start() override;
  void finish() override;

 private:
  TDiffFileEntry* inStorage();

  TSectionCleaner& cleaner_;  // one for the sections read in turn
  TRunArena& section_;        // the default memory resource, so that the model comes from it
  TRenderedDiff& rendered_;
  TLeadingEntries* leading_;
  std::optional<TThreadMemoryUse> use_;  // of the memory of the entry being read
  TDiffFileEntry* entry_ = nullptr;      // in storage_, or kept in the leading entries' memory
  alignas(TDiffFileEntry) unsigned char storage_[sizeof(TDiffFileEntry)];
  bool live_ = false;  // storage_ holds an entry
};

// Reads the whole diff and cleans it as the stages in turn would, but one file section at a
// time: each section goes through the selected passes as soon as it has been read, and only
// its written form is kept, in `rendered`; its model lives in memory that the next section
// uses again. Nothing is written: a malformed input raises before any output exists.
void readAndCleanSections(TTextInput& input, const TFilterSettings& settings,
                          TRenderedDiff& rendered, TTextOutput& progress);

}  // namespace diffscrub
