#include "driver/section_pipeline.h"

#include <new>

namespace diffscrub {

TCleaningSink::~TCleaningSink() {
  if (live_) entry()->~TDiffFileEntry();
}

TDiffFileEntry& TCleaningSink::start() {
  // The last section's model is not taken apart: all of its memory is the arena's, which
  // gives nothing back one piece at a time, so its destructors would only spend time. Its
  // storage is simply used again.
  section_.rewind();
  live_ = true;
  return *new (storage_) TDiffFileEntry();
}

void TCleaningSink::finish() {
  TDiffFileEntry& read = *entry();
  if (!cleaner_.clean(read)) return;
  if (leading_ == nullptr || leading_->complete) {
    rendered_.append(read);
    return;
  }
  TDiffFileEntry* kept;
  {
    TThreadMemoryUse use(leading_->memory);
    kept = new (leading_->memory.allocate(sizeof(TDiffFileEntry), alignof(TDiffFileEntry)))
        TDiffFileEntry(read);
  }
  leading_->entries.push_back(kept);
  if (isSection(read)) {
    leading_->complete = true;
    rendered_.continueAfter(read);
  }
}

TDiffFileEntry* TCleaningSink::entry() {
  return std::launder(reinterpret_cast<TDiffFileEntry*>(storage_));
}

void readAndCleanSections(TTextInput& input, const TFilterSettings& settings,
                          TRenderedDiff& rendered, TTextOutput& progress) {
  TSectionCleaner cleaner(settings);  // one for the run, as the sections come in order
  TRunArena sectionMemory;
  TCleaningSink sink(cleaner, sectionMemory, rendered);
  readDiffFilesIn(input, sink, progress, {}, keptHunkRuleOf(settings));
}

}  // namespace diffscrub
