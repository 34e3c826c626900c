#include "driver/parallel_sections.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

#include "bench/diff_generator.h"
#include "driver/section_pipeline.h"
#include "runtime/byte_sink.h"
#include "runtime/exception.h"
#include "runtime/run_arena.h"

namespace diffscrub {
namespace {

// All that a run shows: what it writes, its progress lines, its failure, and where the input
// stands after it.
struct TRunResult {
  std::string output;
  std::string progress;
  std::string failure;
  size_t taken = 0;
  bool operator==(const TRunResult&) const = default;
};

std::ostream& operator<<(std::ostream& out, const TRunResult& result) {
  return out << "output [" << result.output << "]\nprogress [" << result.progress << "]\nfailure ["
             << result.failure << "] taken " << result.taken;
}

// threads 1 reads as the program always has, in one pass over the whole input.
TRunResult runOn(std::string_view bytes, const TFilterSettings& settings, unsigned threads,
                 size_t partSize) {
  TRunArena arena;
  TTextInput input(bytes);
  TStringSink progressLines;
  TTextOutput progress(progressLines, 256, false);
  TRenderedDiff rendered(arena, input);
  TRunResult result;
  try {
    if (threads == 1) {
      readAndCleanSections(input, settings, rendered, progress);
    } else {
      readAndCleanSectionsOnThreads(input, settings, rendered, progress, threads, partSize);
    }
    TStringSink written;
    TTextOutput output(written, 4096, false);
    rendered.write(output);
    output.flush();
    result.output = written.text();
  } catch (const Exception& failure) {
    result.failure = std::string(typeid(failure).name()) + ": " + failure.what();
  }
  progress.flush();
  result.progress = progressLines.text();
  result.taken = input.bytesTaken();
  return result;
}

std::vector<TFilterSettings> optionSets() {
  TFilterSettings defaults;
  defaults.stripMarkers = defaults.stripIdentical = defaults.stripChunks = defaults.stripFiles =
      true;
  defaults.ignore = {wsStart, wsEnd};
  defaults.maximum = 3;
  TFilterSettings realigned = defaults;
  realigned.realign = true;
  realigned.pairFileEndings = true;
  realigned.stripMarkers = false;
  realigned.ignore.insert(wsInner);
  realigned.maximum = 0;
  TFilterSettings keepAll;
  keepAll.maximum = -1;
  return {defaults, realigned, keepAll};
}

// Every part size from one line to a few sections, on two and three threads, gives what one
// thread gives.
void expectSameOnThreads(std::string_view bytes, const std::string& name) {
  globalDiffReadFlags = {gfVerboseOutputFileNames, gfVerboseOutputChunks};
  for (const TFilterSettings& settings : optionSets()) {
    const TRunResult alone = runOn(bytes, settings, 1, 0);
    for (const size_t partSize : {1, 40, 300}) {
      for (const unsigned threads : {2u, 3u}) {
        ASSERT_EQ(runOn(bytes, settings, threads, partSize), alone)
            << name << ", parts of " << partSize << " on " << threads << " threads";
      }
    }
  }
}

constexpr std::string_view gitSection =
    "diff --git a/f b/f\n--- a/f\n+++ b/f\n@@ -1,3 +1,3 @@\n a\n-b\n+c\n d\n";
constexpr std::string_view noiseSection =
    "diff --git a/g b/g\n--- a/g\n+++ b/g\n@@ -1 +1 @@\n-x \n+x\n";

TEST(SectionsOnThreadsTest, PartsJoinAsOneThreadReadsThem) {
  const std::string commit = "commit 1\nAuthor: a\n\n    message\n\n";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"git log", commit + std::string(gitSection) + commit + std::string(noiseSection) + commit +
                      std::string(gitSection) + std::string(noiseSection)},
      // Text that meets text where a section went, across the parts' starts.
      {"texts meet", "a\n" + std::string(noiseSection) + "--- x\n" + std::string(noiseSection) +
                         "+++ y\n" + std::string(gitSection)},
      // A property block runs to the next Index line, over a "diff --git" line.
      {"property block",
       "Index: p\n===================================================================\n"
       "--- p\t(revision 1)\n+++ p\t(working copy)\n@@ -1 +1 @@\n-a\n+b\n\n"
       "Property changes on: p\n___________________________________________________________"
       "________\nAdded: svn:eol-style\n   + native\n" +
           std::string(gitSection) + std::string(noiseSection) +
           "Index: q\n===================================================================\n"
           "--- q\n+++ q\n@@ -1 +1 @@\n-a\n+b\n" +
           std::string(gitSection)},
      // Sections without context, whose shape depends on what the sections before showed.
      {"no context",
       "diff --git a/f b/f\n--- a/f\n+++ b/f\n@@ -1 +1 @@\n-a\n+b\n" + std::string(noiseSection) +
           "diff --git a/h b/h\n--- a/h\n+++ b/h\n@@ -5 +5 @@\n-a\n+c\n" + std::string(gitSection) +
           "diff --git a/k b/k\n--- a/k\n+++ b/k\n@@ -5 +5 @@\n-a\n+c\n"},
      // The same where no section before showed context: a section whose lines pair into
      // context before its change keeps it only where the diff was made with context.
      {"no context at all",
       "diff --git a/f b/f\n--- a/f\n+++ b/f\n@@ -1 +1 @@\n-a\n+b\n"
       "diff --git a/h b/h\n--- a/h\n+++ b/h\n@@ -5,2 +5,2 @@\n-a \n+a\n-b\n+c\n"
       "diff --git a/k b/k\n--- a/k\n+++ b/k\n@@ -5,2 +5,2 @@\n-a \n+a\n-b\n+c\n"},
      // The same after a first hunk of unchanged lines alone, which shows no context but looks
      // as if the diff had some.
      {"unchanged first hunk",
       "diff --git a/e b/e\n--- a/e\n+++ b/e\n@@ -1,2 +1,2 @@\n a\n b\n"
       "diff --git a/h b/h\n--- a/h\n+++ b/h\n@@ -5,2 +5,2 @@\n-a \n+a\n-b\n+c\n"
       "diff --git a/k b/k\n--- a/k\n+++ b/k\n@@ -5,2 +5,2 @@\n-a \n+a\n-b\n+c\n"},
      // The first section is named once a second one follows.
      {"lone first", "--- a\n+++ a\n@@ -1 +1 @@\n-a\n+b\n" + std::string(gitSection)},
      {"index sections",
       "Index: a\n=======\n--- a\n+++ a\n@@ -1 +1 @@\n-a\n+b\n"
       "Index: b\n=======\n--- b\n+++ b\n@@ -1 +1 @@\n-a \n+a\n"
       "text\nIndex: c\n=======\n--- c\n+++ c\n@@ -1 +1 @@\n-a\n+b\n"},
      // A mail whose every section goes loses its diffstat, also where a part starts there.
      {"mail", "From x\nSubject: [PATCH] y\n\n---\n f | 2 +-\n\n" + std::string(noiseSection) +
                   "-- \n2.1\n\nFrom x\nSubject: [PATCH] z\n\n---\n g | 2 +-\n\n" +
                   std::string(gitSection)},
      // Failures in a later part, and in what a part reads past its end.
      {"failure later", std::string(gitSection) + std::string(gitSection) +
                            "diff --git a/z b/z\n--- a/z\n+++ b/z\n@@ -1,2 +1,2 @@\n-a\n+b\n" +
                            std::string(gitSection)},
      {"failure past end", std::string(gitSection) +
                               "diff --git a/z b/z\n--- a/z\n+++ b/z\n@@ -1,2 +1,2 @@\n-a\n" +
                               std::string(gitSection)},
      {"crlf", "diff --git a/f b/f\r\n--- a/f\r\n+++ b/f\r\n@@ -1 +1 @@\r\n-a\r\n+b\r\n" +
                   std::string("diff --git a/g b/g\r\n--- a/g\r\n+++ b/g\r\n@@ -1 +1 @@\r\n"
                               "-a \r\n+a\r\n")},
      {"lone crs",
       "diff --git a/f b/f\r--- a/f\r+++ b/f\r@@ -1 +1 @@\r-a\r+b\r"
       "diff --git a/g b/g\r--- a/g\r+++ b/g\r@@ -1 +1 @@\r-a\r+b\r"},
  };
  for (const auto& [name, bytes] : cases) expectSameOnThreads(bytes, name);
}

TEST(SectionsOnThreadsTest, EveryCorpusInputJoinsAsOneThreadReadsIt) {
  size_t inputs = 0;
  for (const char* folder :
       {"fuzz/corpus/whole_run", "fuzz/corpus/reader", "tests/cli/inputs", "examples"}) {
    const std::filesystem::path path = std::filesystem::path(DIFFSCRUB_SOURCE_DIR) / folder;
    for (const auto& file : std::filesystem::directory_iterator(path)) {
      std::ifstream in(file.path(), std::ios::binary);
      const std::string bytes((std::istreambuf_iterator<char>(in)), {});
      expectSameOnThreads(bytes, file.path().string());
      ++inputs;
    }
  }
  EXPECT_GT(inputs, 0u);
}

// The benchmark's inputs, in parts of about as many sections as the program's own parts hold.
TEST(SectionsOnThreadsTest, EveryBenchmarkKindJoinsAsOneThreadReadsIt) {
  globalDiffReadFlags = {gfVerboseOutputFileNames};
  for (const char* kind :
       {"realistic", "crlf", "history", "tiny-files", "lone-crs", "table", "shuffled-chunks"}) {
    std::string bytes;
    ASSERT_TRUE(
        bench::generateDiff(kind, 1 << 20, 7, [&](const std::string& piece) { bytes += piece; }));
    for (const TFilterSettings& settings : optionSets()) {
      const TRunResult alone = runOn(bytes, settings, 1, 0);
      EXPECT_EQ(runOn(bytes, settings, 4, 16 * 1024), alone) << kind;
    }
  }
}

}  // namespace
}  // namespace diffscrub
