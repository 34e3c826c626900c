#include "driver/section_pipeline.h"

#include <new>

#include "diffreader/diff_reading.h"
#include "runtime/run_arena.h"

namespace diffscrub {

namespace {

// Takes each section through the passes when the reader has finished it, keeps its written
// form and gives its memory to the next section.
class TCleaningSink : public TDiffFileSink {
 public:
  TCleaningSink(const TFilterSettings& settings, TRenderedDiff& rendered)
      : cleaner_(settings), rendered_(rendered) {}

  ~TCleaningSink() override {
    if (live_) entry()->~TDiffFileEntry();
  }

  TDiffFileEntry& start() override {
    // The last section's model is not taken apart: all of its memory is the arena's, which
    // gives nothing back one piece at a time, so its destructors would only spend time. Its
    // storage is simply used again.
    section_.rewind();
    live_ = true;
    return *new (storage_) TDiffFileEntry();
  }

  void finish() override {
    if (cleaner_.clean(*entry())) rendered_.append(*entry());
  }

 private:
  TDiffFileEntry* entry() { return std::launder(reinterpret_cast<TDiffFileEntry*>(storage_)); }

  TSectionCleaner cleaner_;  // one for the run, as the sections come in order
  TRenderedDiff& rendered_;
  // The default memory resource while it lives, so that the section's model comes from it.
  TRunArena section_;
  alignas(TDiffFileEntry) unsigned char storage_[sizeof(TDiffFileEntry)];
  bool live_ = false;
};

}  // namespace

void readAndCleanSections(TTextInput& input, const TFilterSettings& settings,
                          TRenderedDiff& rendered, TTextOutput& progress) {
  TCleaningSink sink(settings, rendered);
  readDiffFiles(input, sink, progress);
}

}  // namespace diffscrub
