#include <gtest/gtest.h>

#include <vector>

#include "diffreader/diff_filtering.h"
#include "diffreader/diff_reading.h"
#include "diffreader/diff_writing.h"
#include "diffreader/testing/diff_dump.h"
#include "runtime/exception.h"

namespace diffscrub {
namespace {

// Holds no line end, so the expected texts add their own.
const std::string separator(67, '=');

std::string written(const TMultipleDiffFiles& files) { return writtenDiff(files); }

// One name serves as index name, old file and new file, so it appears in all three header lines.
TDiffFileEntry entry(std::string indexName, TChunks chunks = {}) {
  return {indexName, {indexName, indexName, std::move(chunks)}};
}

TEST(WriteMultipleDiffFilesTest, WritesTheCanonicalForm) {
  const TChunk first{
      1, 3, 1, 3, {{"one", ltBoth}, {"two", ltOld}, {"TWO", ltNew}, {"three", ltBoth}}};
  // A marker's text is what followed it on its line: the CR of a CR LF end, where kept.
  const TChunk second{
      4,
      1,
      4,
      1,
      {{"end", ltOld}, {"\r", ltMissingNewLine}, {"end", ltNew}, {"", ltMissingNewLine}}};
  const std::vector<std::pair<TMultipleDiffFiles, std::string>> cases = {
      {{}, ""},
      {{entry("a.txt", {first}), entry("b.txt", {second})},
       "Index: a.txt\n" + separator +
           "\n--- a.txt\n+++ a.txt\n@@ -1,3 +1,3 @@\n one\n-two\n+TWO\n three\n"
           "Index: b.txt\n" +
           separator +
           "\n--- b.txt\n+++ b.txt\n@@ -4,1 +4,1 @@\n-end\n"
           "\\ No newline at end of file\r\n+end\n\\ No newline at end of file\n"},
      {{entry("")}, "--- \n+++ \n"},
      {{entry("x")}, "Index: x\n" + separator + "\n--- x\n+++ x\n"},
      {{entry(""), entry("y")},
       "Index: \n" + separator + "\n--- \n+++ \nIndex: y\n" + separator + "\n--- y\n+++ y\n"},
      {{{"",
         {"a\t2020-01-01 00:00",
          "b\t(working copy)",
          {TChunk{0, 0, 1, 2, {}}, TChunk{3, -1, 3, 0, {{"", ltBoth}}}}}}},
       "--- a\t2020-01-01 00:00\n+++ b\t(working copy)\n@@ -0,0 +1,2 @@\n@@ -3,-1 +3,0 @@\n \n"},
      {{{"", {"a", "b", {TChunk{INT32_MIN, 1, INT32_MAX, 1, {{" \t x \t", ltNew}}}}}}},
       "--- a\n+++ b\n@@ --2147483648,1 +2147483647,1 @@\n+ \t x \t\n"},
  };
  for (const auto& [files, text] : cases) EXPECT_EQ(written(files), text);
}

TEST(WriteMultipleDiffFilesTest, ReadingTheWrittenFormGivesTheSameModel) {
  const std::string text =
      "Index: a\n" + separator +
      "\n--- a\n+++ a\n@@ -1,2 +1,2 @@\n-x\n\\ No newline at end of file\n+x\n y\n"
      "Index: b\n" +
      separator + "\n--- b\n+++ b\n@@ -1,1 +1,1 @@\n-q\n+r\n\\ No newline at end of file\n";
  TMemorySource source(text);
  std::pmr::monotonic_buffer_resource blocks;
  TTextInput input(source, blocks);
  TStringSink progressSink;
  TTextOutput progress(progressSink, 256, false);
  TMultipleDiffFiles files;
  readMultipleDiffFiles(input, files, progress);
  EXPECT_EQ(written(files), text);
}

// Text after a section is set apart from it by an empty line where it would otherwise read as
// part of the section; then the written form, read and written again, gives itself.
TEST(WriteMultipleDiffFilesTest, TextAfterASectionReadsBackAsText) {
  const std::string hunk = "@@ -1 +1 @@\n-x\n+y\n";
  const std::string spaces = "@@ -1 +1 @@\n-z\n+z \n";
  struct Case {
    const char* name;
    std::string input;
    std::string written;  // after the default passes
  };
  const std::vector<Case> cases = {
      {"the empty line a section takes, then an empty line of text",
       "Index: a\n===\n--- a\n+++ a\n" + hunk + "\n\nend\n",
       "Index: a\n" + separator + "\n--- a\n+++ a\n@@ -1,1 +1,1 @@\n-x\n+y\n\n\nend\n"},
      {"a line that would be a hunk header", "--- a\n+++ a\n" + hunk + "\n@text\n",
       "--- a\n+++ a\n@@ -1,1 +1,1 @@\n-x\n+y\n\n@text\n"},
      {"text that the section that went stood before",
       "--- a\n+++ a\n" + hunk + "--- b\n+++ b\n" + spaces + "\n+text\r\n",
       "--- a\n+++ a\n@@ -1,1 +1,1 @@\n-x\n+y\n\r\n+text\r\n"},
      {"after a git section, the empty line is text",
       "diff --git a/a b/a\n--- a/a\n+++ b/a\n" + hunk + "diff --git a/b b/b\n--- a/b\n+++ b/b\n" +
           spaces + "\n-- \n",
       "diff --git a/a b/a\n--- a/a\n+++ b/a\n" + hunk + "\n-- \n"},
      {"a git section left with its header lines alone, and a header line of text",
       "diff --git a/m b/m\nold mode 100644\nnew mode 100755\n--- a/m\n+++ b/m\n" + spaces +
           "similarity index 1%\n",
       "diff --git a/m b/m\nold mode 100644\nnew mode 100755\n\nsimilarity index 1%\n"},
      {"text that needs nothing", "--- a\n+++ a\n" + hunk + "-- \n",
       "--- a\n+++ a\n@@ -1,1 +1,1 @@\n-x\n+y\n-- \n"},
  };
  for (const Case& c : cases) {
    TMultipleDiffFiles files = readDiffText(c.input);
    stripIdenticalLines(files, {wsStart, wsEnd});
    stripUnmodifiedChunks(files);
    stripUnmodifiedFiles(files);
    EXPECT_EQ(written(files), c.written) << c.name;
    EXPECT_EQ(written(readDiffText(c.written)), c.written) << c.name << ", read again";
  }
}

// Text around a diff is part of it: it stays when every section goes, and a mail's diffstat
// goes with the sections it describes.
TEST(WriteMultipleDiffFilesTest, TextStaysWhenEverySectionGoes) {
  const std::pair<std::string, std::string> cases[] = {
      {"Description\n--- a\n+++ a\n@@ -1 +1 @@\n-x\n+x \n", "Description\n"},
      {"Subject: [PATCH] x\n\nWhy.\n---\n a | 2 +-\n 1 file changed\n\ndiff --git a/a b/a\n--- "
       "a/a\n"
       "+++ b/a\n@@ -1 +1 @@\n-x\n+x \n-- \n2.39.5\n",
       "Subject: [PATCH] x\n\nWhy.\n-- \n2.39.5\n"},
      // Text that would start a section where it meets other text is set apart.
      {"--- x\nIndex: f\n===\n--- f\n+++ f\n+++ y\n", "--- x\n\n+++ y\n"},
  };
  for (const auto& [input, output] : cases) {
    TMultipleDiffFiles files = readDiffText(input);
    stripIdenticalLines(files, {wsStart, wsEnd});
    stripUnmodifiedChunks(files);
    stripUnmodifiedFiles(files);
    EXPECT_EQ(written(files), output) << input;
  }
}

TEST(WriteMultipleDiffFilesTest, AFailedWriteRaisesDiskFull) {
  TStringSink sink(10);
  TTextOutput out(sink, 4, false);
  try {
    writeMultipleDiffFiles(out, {entry("a.txt")});
    out.flush();
    FAIL() << "no failure";
  } catch (const EInOutError& e) {
    EXPECT_EQ(e.message(), "Disk Full");
  }
  EXPECT_EQ(sink.text(), "Index: a.t");
}

}  // namespace
}  // namespace diffscrub

namespace diffscrub {
namespace {

// Blocks that are allocations of their own, so that the sanitizers see a read before or after
// one; all go back at the end.
class TSeparateBlocks : public std::pmr::memory_resource {
 public:
  ~TSeparateBlocks() override {
    for (void* block : blocks_) ::operator delete(block);
  }

 private:
  void* do_allocate(size_t bytes, size_t) override {
    return blocks_.emplace_back(::operator new(bytes));
  }
  void do_deallocate(void*, size_t, size_t) override {}
  bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override {
    return this == &other;
  }
  std::vector<void*> blocks_;
};

// Hands each section read straight to the written form.
class TRenderingSink : public TDiffFileSink {
 public:
  explicit TRenderingSink(TRenderedDiff& rendered) : rendered_(rendered) {}
  TDiffFileEntry& start() override { return entry_ = TDiffFileEntry(); }
  void finish() override { rendered_.append(entry_); }

 private:
  TRenderedDiff& rendered_;
  TDiffFileEntry entry_;
};

// The written form of lines read in small blocks, each its own allocation: every line stands
// at the start or the end of one somewhere, and nothing may be read beyond the lines (the
// empty line of a CR LF diff has no prefix byte before its text; it is written as a blank).
TEST(RenderedDiffTest, LinesReadInSeparateBlocksAreWrittenAsTheyStood) {
  const std::string text =
      "--- a\r\n+++ b\r\n@@ -1,6 +1,6 @@ f\r\n\r\n x\r\n\r\n-y\r\n+z\r\n\r\n\r\nnotes\r\n\r\nend";
  for (size_t piece = 1; piece <= 7; ++piece) {
    for (size_t blockSize = 16; blockSize <= 24; ++blockSize) {
      TMemorySource source(text, piece);
      TSeparateBlocks blocks;
      TTextInput input(source, blocks, blockSize);
      std::pmr::monotonic_buffer_resource store;
      TRenderedDiff rendered(store, input);
      TRenderingSink sink(rendered);
      TStringSink progressSink;
      TTextOutput progress(progressSink, 256, false);
      readDiffFiles(input, sink, progress);
      TStringSink outSink;
      TTextOutput out(outSink, 64, false);
      rendered.write(out);
      out.flush();
      EXPECT_EQ(outSink.text(),
                "--- a\r\n+++ b\r\n@@ -1,6 +1,6 @@ f\r\n \r\n x\r\n \r\n-y\r\n+z\r\n \r\n "
                "\r\nnotes\r\n\r\nend")
          << piece << " " << blockSize;
    }
  }
}

}  // namespace
}  // namespace diffscrub
