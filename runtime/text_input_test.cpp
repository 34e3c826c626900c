#include "runtime/text_input.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <memory_resource>
#include <optional>
#include <string>
#include <vector>

#include "runtime/exception.h"
#include "runtime/run_arena.h"

namespace diffscrub {
namespace {

// Reads lines until atEnd() and returns them; the empty line at the end is not included.
// Lines stay valid to the end: they are copied only after all of them have been read.
std::vector<std::string> readAllLinesAsViews(TTextInput& input) {
  std::vector<std::string_view> views;
  while (!input.atEnd()) views.push_back(input.readLine());
  return {views.begin(), views.end()};
}

struct LineCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> lines;
};

TEST(TextInputTest, SplitsLinesAtEveryTerminatorForm) {
  const std::vector<LineCase> cases = {
      {"lf", "a\nb\n", {"a", "b"}},
      {"crlf", "a\r\nb\r\n", {"a", "b"}},
      {"lone cr", "a\rb\r", {"a", "b"}},
      {"cr then crlf", "a\r\r\nb", {"a", "", "b"}},
      {"lf cr", "a\n\rb", {"a", "", "b"}},
      {"no final terminator", "a\nlast", {"a", "last"}},
      {"empty lines", "\n\n", {"", ""}},
      {"nul and tab are content", std::string("x\0\ty\x1a\n", 6), {std::string("x\0\ty\x1a", 5)}},
      {"empty input", "", {}},
      {"lines longer than a block",
       std::string(40, 'x') + "\r\n" + std::string(70, 'y') + "\n",
       {std::string(40, 'x'), std::string(70, 'y')}},
  };
  // Every piece size, so that each terminator is also split across two reads, into blocks
  // smaller than some lines; and the bytes in memory. Lines stay valid to the end: they are
  // looked at only after all of them have been read.
  std::pmr::monotonic_buffer_resource blocks;
  for (const LineCase& c : cases) {
    TTextInput inPlace(c.bytes);
    EXPECT_EQ(readAllLinesAsViews(inPlace), c.lines) << c.name << ", in memory";
    for (size_t piece = 1; piece <= c.bytes.size() + 1; ++piece) {
      TMemorySource source(c.bytes, piece);
      TTextInput kept(source, blocks, 4);
      EXPECT_EQ(readAllLinesAsViews(kept), c.lines) << c.name << ", pieces of " << piece;
    }
  }
}

TEST(TextInputTest, LongLinesGrowTheBlocks) {
  std::string longLine(100000, 'x');
  // Blocks that can grow where they are, and blocks that cannot.
  TRunArena arena;
  std::pmr::monotonic_buffer_resource plain;
  for (std::pmr::memory_resource* blocks : {static_cast<std::pmr::memory_resource*>(&arena),
                                            static_cast<std::pmr::memory_resource*>(&plain)}) {
    TMemorySource source(longLine + "\r\n" + longLine, 777);
    TTextInput input(source, *blocks, 16);
    EXPECT_EQ(readAllLinesAsViews(input), (std::vector<std::string>{longLine, longLine}));
  }
}

// Looking ahead gives the lines that reading then gives, also where reading on moves the
// lines not yet taken to another block.
TEST(TextInputTest, LinesLookedAtAheadReadAsTheyAreTaken) {
  const std::string bytes = "ab\n\r\ncdefghijkl\r\nm\rlast";
  const std::vector<std::string> lines = {"ab", "", "cdefghijkl", "m", "last"};
  for (size_t piece = 1; piece <= bytes.size(); ++piece) {
    std::pmr::monotonic_buffer_resource blocks;
    TMemorySource source(bytes, piece);
    TTextInput input(source, blocks, 4);
    for (size_t k = 0; k < lines.size(); ++k) {
      SCOPED_TRACE("pieces of " + std::to_string(piece) + ", line " + std::to_string(k));
      const std::optional<std::string> second =
          input.peekSecondLine() ? std::optional<std::string>(*input.peekSecondLine())
                                 : std::nullopt;
      EXPECT_EQ(second,
                k + 1 < lines.size() ? std::optional<std::string>(lines[k + 1]) : std::nullopt);
      EXPECT_EQ(std::string(input.peekLine().value_or("none")), lines[k]);
      EXPECT_EQ(input.readLine(), lines[k]);
    }
    EXPECT_FALSE(input.peekLine().has_value());
    EXPECT_FALSE(input.peekSecondLine().has_value());
  }
}

TEST(TextInputTest, ReadingAtTheEndYieldsEmptyLines) {
  TMemorySource source("only");
  std::pmr::monotonic_buffer_resource blocks;
  TTextInput input(source, blocks);
  EXPECT_EQ(input.readLine(), "only");
  EXPECT_TRUE(input.atEnd());
  EXPECT_EQ(input.readLine(), "");
  EXPECT_EQ(input.readLine(), "");
}

// A scripted descriptor: each read takes the next step, either some bytes or an error.
struct ReadStep {
  std::string bytes;
  int error = 0;
};
std::deque<ReadStep> scriptedReads;
int pollCalls = 0;

ssize_t scriptedRead(int, void* buffer, size_t size) {
  if (scriptedReads.empty()) return 0;
  ReadStep& step = scriptedReads.front();
  if (step.error != 0) {
    errno = step.error;
    scriptedReads.pop_front();
    return -1;
  }
  size_t n = std::min(size, step.bytes.size());
  std::memcpy(buffer, step.bytes.data(), n);
  step.bytes.erase(0, n);
  if (step.bytes.empty()) scriptedReads.pop_front();
  return static_cast<ssize_t>(n);
}
int countingPoll(struct pollfd*, nfds_t, int) { return ++pollCalls, 1; }
ssize_t unusedWrite(int, const void*, size_t) { return -1; }
int notATerminal(int) { return 0; }
const TSystemCalls scriptedCalls{scriptedRead, unusedWrite, countingPoll, notATerminal};

TEST(DescriptorSourceTest, RepeatsInterruptedReadsAndWaitsWhenItWouldBlock) {
  scriptedReads = {{"a\r", 0}, {"", EINTR}, {"", EAGAIN}, {"\nb", 0}, {"", EINTR}};
  pollCalls = 0;
  TDescriptorSource source(0, scriptedCalls);
  std::pmr::monotonic_buffer_resource blocks;
  TTextInput input(source, blocks);
  EXPECT_EQ(readAllLinesAsViews(input), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(pollCalls, 1);
}

TEST(DescriptorSourceTest, FailedReadsRaiseTheirMessages) {
  const std::vector<std::pair<int, const char*>> cases = {
      {EISDIR, "Access denied"},          {EACCES, "Access denied"},
      {EBADF, "Invalid file handle"},     {EIO, "Disk Full"},
      {EMFILE, "Too many open files"},    {ENOENT, "File not found"},
      {ENAMETOOLONG, "Invalid filename"}, {ECONNRESET, "Read failed: Connection reset by peer"},
  };
  for (const auto& [error, message] : cases) {
    scriptedReads = {{"partial", 0}, {"", error}};
    TDescriptorSource source(0, scriptedCalls);
    std::pmr::monotonic_buffer_resource blocks;
    TTextInput input(source, blocks);
    try {
      input.readLine();
      ADD_FAILURE() << "no failure for " << message;
    } catch (const EInOutError& e) {
      EXPECT_EQ(e.message(), message);
      EXPECT_EQ(e.className(), "EInOutError");
    }
  }
}

}  // namespace
}  // namespace diffscrub
