// Hunks kept as read against the full path: a run with hunks kept where the passes leave them
// as they stand must write the same output, progress lines and error as a run that reads every
// hunk into lines, over the test corpora, generated diffs and several option sets; and a table
// of hunks at the edges of keeping, each on the side it belongs to.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory_resource>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "bench/diff_generator.h"
#include "commandline/command_line_reader.h"
#include "diffreader/diff_reading.h"
#include "diffreader/diff_writing.h"
#include "driver/option_set.h"
#include "driver/section_pipeline.h"
#include "runtime/byte_sink.h"
#include "runtime/byte_source.h"
#include "runtime/exception.h"

namespace diffscrub {
namespace {

// What a run writes: its output, its progress lines, and the class and message of its error.
struct TRun {
  std::string output;
  std::string progress;
  std::string error;
  bool operator==(const TRun&) const = default;
};

// Sets the reader's flags for `arguments` while it lives, and the settings, with hunks kept
// as read or not.
class TRunSettings {
 public:
  TRunSettings(const std::string& arguments, bool keep) {
    reader_.displayErrors = false;
    declareProgramOptions(reader_);
    reader_.parse(arguments);
    globalDiffReadFlags = readVerbosity(reader_);
    settings = readFilterSettings(reader_);
    settings.keepHunksAsRead = keep;
  }
  ~TRunSettings() { globalDiffReadFlags = {}; }
  TFilterSettings settings;

 private:
  TCommandLineReader reader_;
};

// A whole run in memory, the input read where it is or from small pieces into blocks.
TRun run(const std::string& input, const std::string& arguments, bool keep, bool inPieces) {
  TRunSettings runSettings(arguments, keep);
  std::pmr::monotonic_buffer_resource store;
  TMemorySource source(input, 7);
  std::optional<TTextInput> held;
  inPieces ? held.emplace(source, store, 16) : held.emplace(input);
  TStringSink progressSink;
  TTextOutput progress(progressSink, 256, false);
  TRenderedDiff rendered(store, *held);
  TRun result;
  try {
    readAndCleanSections(*held, runSettings.settings, rendered, progress);
    TStringSink outputSink;
    TTextOutput output(outputSink, 4096, false);
    rendered.write(output);
    output.flush();
    result.output = outputSink.text();
  } catch (const Exception& failure) {
    result.error = failure.className() + ": " + failure.message();
  }
  progress.flush();
  result.progress = progressSink.text();
  return result;
}

const std::vector<std::string> optionSets = {
    "",
    "--realign-lines",
    "--realign-lines --ignore-inner-whitespace",
    "--disable-strip-identical-lines --disable-strip-unmodified-chunks "
    "--disable-strip-unmodified-files --disable-strip-file-ending --max-unchanged-lines='-1'",
    "--max-unchanged-lines=0 --disable-ignore-starting-whitespace --verbose-read-chunks",
    "--disable-strip-file-ending --max-unchanged-lines=1 --disable-verbose-read-files",
    "--ignore-file-ending",
    "--ignore-file-ending --realign-lines",
    "--ignore-inner-whitespace --disable-ignore-ending-whitespace --max-unchanged-lines=2",
};

std::string contentOf(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

// The corpora: the stdin of every end-to-end case, the test and example inputs, both fuzz
// corpora, and a few generated diffs of each kind that the benchmarks read.
std::vector<std::pair<std::string, std::string>> corpora() {
  namespace fs = std::filesystem;
  const fs::path root = DIFFSCRUB_SOURCE_DIR;
  std::vector<std::pair<std::string, std::string>> inputs;
  for (const char* folder : {"tests/cli/inputs", "examples", "fuzz/corpus/reader",
                             "fuzz/corpus/whole_run", "tests/cli/cases"}) {
    for (const auto& entry : fs::directory_iterator(root / folder)) {
      std::string bytes = contentOf(entry.path());
      if (entry.path().extension() == ".case") {
        // The lines of its stdin part, as they stand.
        const size_t from = bytes.find("#### stdin");
        if (from == std::string::npos) continue;
        const size_t start = bytes.find('\n', from) + 1;
        const size_t end = bytes.find("\n#### ", start);
        bytes = bytes.substr(start, end == std::string::npos ? end : end + 1 - start);
      }
      inputs.emplace_back(entry.path().string(), std::move(bytes));
    }
  }
  for (const char* kind : {"realistic", "history", "crlf", "tiny-files", "table", "moved",
                           "islands", "reindent", "empty-text", "lone-crs"}) {
    for (uint64_t seed : {1, 2}) {
      std::string bytes;
      bench::generateDiff(kind, 48 * 1024, seed, [&](const std::string& piece) { bytes += piece; });
      inputs.emplace_back(std::string(kind) + " " + std::to_string(seed), std::move(bytes));
    }
  }
  return inputs;
}

TEST(KeptHunksTest, WriteWhatTheFullPathWrites) {
  for (const auto& [name, input] : corpora()) {
    for (const std::string& options : optionSets) {
      for (bool inPieces : {false, true}) {
        ASSERT_EQ(run(input, options, true, inPieces), run(input, options, false, inPieces))
            << name << " with " << options << (inPieces ? ", read in pieces" : "");
      }
    }
  }
}

// How the reader takes the first hunk of `input` under `arguments`.
enum TTaken { read, kept, fails };
TTaken firstHunkTaken(const std::string& input, const std::string& arguments) {
  TRunSettings runSettings(arguments, true);
  TTextInput held(input);
  TMultipleDiffFiles files;
  TStringSink progressSink;
  TTextOutput progress(progressSink, 256, false);
  try {
    readMultipleDiffFiles(held, files, progress, keptHunkRuleOf(runSettings.settings));
  } catch (const Exception&) {
    return fails;
  }
  return files.at(0).diff.chunks.at(0).keptAsRead ? kept : read;
}

struct TEdgeCase {
  const char* name;
  const char* body;  // the hunk after the file lines
  const char* arguments;
  TTaken taken;
};

const TEdgeCase edgeCases[] = {
    {"a plain change", "@@ -1,3 +1,3 @@\n a\n-b\n+c\n d\n", "", kept},
    {"context beyond the maximum, trimmed as bytes",
     "@@ -1,8 +1,8 @@\n 1\n 2\n 3\n 4\n-b\n+c\n 5\n 6\n 7\n", "--max-unchanged-lines=1", kept},
    {"a short count form", "@@ -1 +1 @@\n-b\n+c\n", "", kept},
    // As read, the marker ends the first hunk: the file shows no context after a change, and
    // the second hunk is balanced as in a diff made without any.
    {"a marker dropped after a kept hunk",
     "@@ -1,2 +1,2 @@\n-a\n+b\n c\n\\ No newline at end of file\n@@ -5,3 +5,2 @@\n-f\n-x\n f\n+z\n",
     "", kept},
    {"CR LF lines", "@@ -1,2 +1,2 @@\r\n a\r\n-b\r\n+c\r\n", "", kept},
    {"a run's first line and the added line after it", "@@ -1,2 +1,2 @@\n-b\n+b \n a\n", "", read},
    {"a run's first line and the unchanged line after it", "@@ -1,2 +1,1 @@\n-a\n a\n", "", read},
    {"a run's second line and the second added line", "@@ -1,2 +1,2 @@\n-x\n-b\n+y\n+b\n", "",
     read},
    {"a pair when identical lines stay", "@@ -1,1 +1,1 @@\n-b\n+b\n",
     "--disable-strip-identical-lines", kept},
    {"blanks at the start that count", "@@ -1,1 +1,1 @@\n-b\n+ b\n",
     "--disable-ignore-starting-whitespace", kept},
    {"blanks at the start ignored", "@@ -1,1 +1,1 @@\n-b\n+ b\n", "", read},
    {"inner blanks ignored", "@@ -1,1 +1,1 @@\n-a b\n+a  b\n", "--ignore-inner-whitespace", read},
    {"inner blanks that count", "@@ -1,1 +1,1 @@\n-a b\n+a  b\n", "", kept},
    {"any hunk, re-aligned", "@@ -1,1 +1,2 @@\n a\n+b\n", "--realign-lines", read},
    {"a marker inside", "@@ -1,1 +1,1 @@\n-b\n\\ No newline at end of file\n+c\n", "", read},
    {"a marker after, markers going first",
     "@@ -1,1 +1,1 @@\n-b\n+c\n\\ No newline at end of file\n", "", kept},
    {"two markers after",
     "@@ -1,1 +1,1 @@\n-b\n+c\n\\ No newline at end of file\n"
     "\\ No newline at end of file\n",
     "", fails},
    {"a marker after, markers kept", "@@ -1,1 +1,1 @@\n-b\n+c\n\\ No newline at end of file\n",
     "--disable-strip-file-ending", read},
    {"a marker after, markers aside while lines pair",
     "@@ -1,1 +1,1 @@\n-b\n+c\n\\ No newline at end of file\n", "--ignore-file-ending", read},
    {"an empty line for an empty context line", "@@ -1,2 +1,2 @@\n\n-b\n+c\n", "", read},
    {"a lone CR for an empty context line", "@@ -1,2 +1,2 @@\n\r\n-b\n+c\n", "", read},
    {"no change", "@@ -1,2 +1,2 @@\n a\n b\n", "--disable-strip-unmodified-chunks", read},
};

TEST(KeptHunksTest, EdgesOfKeeping) {
  for (const TEdgeCase& edge : edgeCases) {
    const std::string diff = std::string("--- a\n+++ b\n") + edge.body;
    EXPECT_EQ(firstHunkTaken(diff, edge.arguments), edge.taken) << edge.name;
    for (bool inPieces : {false, true}) {
      EXPECT_EQ(run(diff, edge.arguments, true, inPieces),
                run(diff, edge.arguments, false, inPieces))
          << edge.name;
    }
  }
}

}  // namespace
}  // namespace diffscrub
