#include "driver/section_pipeline.h"

#include <optional>

#include "diffreader/diff_reading.h"
#include "runtime/run_arena.h"

namespace diffscrub {

namespace {

// Takes each section through the passes when the reader has finished it, keeps its written
// form and gives its memory to the next section.
class CleaningSink : public TDiffFileSink {
 public:
  CleaningSink(const TFilterSettings& settings, TRenderedDiff& rendered) : settings_(settings), rendered_(rendered) {}

  TDiffFileEntry& start() override {
    section_.rewind();
    return entry_.emplace();
  }

  void finish() override {
    if (filterSection(settings_, *entry_)) rendered_.append(*entry_);
    entry_.reset();
  }

 private:
  const TFilterSettings& settings_;
  TRenderedDiff& rendered_;
  // The default memory resource while it lives, so that the section's model comes from it.
  RunArena section_;
  std::optional<TDiffFileEntry> entry_;
};

}  // namespace

void readAndCleanSections(TextInput& input, const TFilterSettings& settings, TRenderedDiff& rendered,
                          TextOutput& progress) {
  CleaningSink sink(settings, rendered);
  readDiffFiles(input, sink, progress);
}

}  // namespace diffscrub
