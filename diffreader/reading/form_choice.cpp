#include "diffreader/reading/form_choice.h"

#include "diffreader/reading/git_form.h"
#include "diffreader/reading/index_form.h"

namespace diffscrub {

void readDiffFiles(TextInput& input, TDiffFileSink& sink, TextOutput& progress) {
  std::string_view first = input.readLine();
  if (first.empty()) throw EParseException("No input");
  if (beginsGitForm(first)) {
    readGitForm(input, first, sink, progress);
  } else if (beginsWith(first, "---")) {
    readSingleFileForm(input, first, sink, progress);
  } else if (beginsWith(first, "Index:")) {
    readIndexForm(input, first, sink, progress);
  }
  // Any other first line opens none of the forms: the diff is empty.
}

namespace {

// Collects the sections into a whole diff.
class CollectingSink : public TDiffFileSink {
 public:
  explicit CollectingSink(TMultipleDiffFiles& files) : files_(files) {}
  TDiffFileEntry& start() override { return files_.emplace_back(); }
  void finish() override {}

 private:
  TMultipleDiffFiles& files_;
};

}  // namespace

void readMultipleDiffFiles(TextInput& input, TMultipleDiffFiles& result, TextOutput& progress) {
  result.clear();
  CollectingSink sink(result);
  readDiffFiles(input, sink, progress);
}

}  // namespace diffscrub
