#include "driver/section_pipeline.h"

#include <new>

namespace diffscrub {

TCleaningSink::~TCleaningSink() {
  // (The leading entries stay for the join: their memory goes with their arena.)
  if (live_) inStorage()->~TDiffFileEntry();
}

TDiffFileEntry& TCleaningSink::start() {
  if (leading_ != nullptr && !leading_->complete) {
    // Read into memory where it may stay, as it is, until the join writes it.
    use_.emplace(leading_->memory);
    entry_ = new (leading_->memory.allocate(sizeof(TDiffFileEntry), alignof(TDiffFileEntry)))
        TDiffFileEntry();
    return *entry_;
  }
  // The last section's model is not taken apart: all of its memory is the arena's, which
  // gives nothing back one piece at a time, so its destructors would only spend time. Its
  // storage is simply used again.
  section_.rewind();
  use_.emplace(section_);
  live_ = true;
  entry_ = new (storage_) TDiffFileEntry();
  return *entry_;
}

void TCleaningSink::finish() {
  TDiffFileEntry& read = *entry_;
  const bool stays = cleaner_.clean(read);
  use_.reset();
  if (!stays) return;
  if (entry_ == inStorage()) {
    rendered_.append(read);
    return;
  }
  leading_->entries.push_back(entry_);
  if (isSection(read)) {
    leading_->complete = true;
    rendered_.continueAfter(read);
  }
}

TDiffFileEntry* TCleaningSink::inStorage() {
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
