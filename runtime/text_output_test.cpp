#include "runtime/text_output.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <vector>

#include "runtime/exception.h"
#include "runtime/testing/expect_failure.h"

namespace diffscrub {
namespace {

// A sink that records every write it receives, to check when the buffer goes out.
class RecordingSink : public TByteSink {
 public:
  void write(const char* data, size_t size) override { writes.emplace_back(data, size); }
  std::vector<std::string> writes;
};

TEST(TextOutputTest, WritesOutOnlyWhenFullOrFlushed) {
  RecordingSink sink;
  TTextOutput out(sink, 4, false);
  out.write("ab");
  out.writeLine("c");
  EXPECT_TRUE(sink.writes.empty());
  out.write("d");
  EXPECT_EQ(sink.writes, (std::vector<std::string>{"abc\n"}));
  out.write("0123456789");  // more than a buffer: whole buffers go straight through
  out.flush();
  EXPECT_EQ(sink.writes, (std::vector<std::string>{"abc\n", "d012", "3456", "789"}));
}

TEST(TextOutputTest, TerminalStreamsFlushAtEveryLineEnd) {
  RecordingSink sink;
  TTextOutput out(sink, 256, true);
  out.write("no end ");
  EXPECT_TRUE(sink.writes.empty());
  out.writeLine("yet");
  out.writeLine("next");
  EXPECT_EQ(sink.writes, (std::vector<std::string>{"no end yet\n", "next\n"}));
}

TEST(TextOutputTest, AFailedFlushDropsTheBufferAndRaisesDiskFull) {
  TStringSink sink(3);
  TTextOutput out(sink, 8, false);
  out.write("abcdef");
  try {
    out.flush();
    FAIL() << "flush succeeded";
  } catch (const EInOutError& e) {
    EXPECT_EQ(e.message(), "Disk Full");
  }
  EXPECT_EQ(sink.text(), "abc");
  out.flush();  // nothing left to write
}

// write() that takes at most two bytes per call and is interrupted before every other call.
int writeCalls = 0;
std::string written;
int writePolls = 0;
ssize_t choppyWrite(int, const void* data, size_t size) {
  ++writeCalls;
  if (writeCalls % 3 == 1) return errno = EINTR, -1;
  if (writeCalls % 3 == 2) return errno = EAGAIN, -1;
  size_t n = std::min<size_t>(size, 2);
  written.append(static_cast<const char*>(data), n);
  return static_cast<ssize_t>(n);
}
ssize_t fullWrite(int, const void*, size_t) { return errno = ENOSPC, -1; }
ssize_t zeroWrite(int, const void*, size_t) { return 0; }
ssize_t noRead(int, void*, size_t) { return 0; }
int countingPoll(struct pollfd*, nfds_t, int) { return ++writePolls, 1; }
int notATerminal(int) { return 0; }

TEST(DescriptorSinkTest, ContinuesPartialAndInterruptedWrites) {
  const TSystemCalls calls{noRead, choppyWrite, countingPoll, notATerminal};
  TDescriptorSink sink(1, calls);
  sink.write("hello", 5);
  EXPECT_EQ(written, "hello");
  EXPECT_EQ(writePolls, 3);
}

// Takes at most three bytes of the first piece it is given, after an interruption now and then.
ssize_t choppyWritev(int, const struct iovec* pieces, int count) {
  ++writeCalls;
  if (writeCalls % 4 == 1) return errno = EINTR, -1;
  while (count > 0 && pieces->iov_len == 0) ++pieces, --count;
  if (count == 0) return 0;
  size_t n = std::min<size_t>(pieces->iov_len, 3);
  written.append(static_cast<const char*>(pieces->iov_base), n);
  return static_cast<ssize_t>(n);
}
ssize_t fullWritev(int, const struct iovec*, int) { return errno = ENOSPC, -1; }

TEST(DescriptorSinkTest, GatheredWritesGoOnWherePartialWritesStopped) {
  written.clear();
  writeCalls = 0;
  const TSystemCalls calls{noRead, choppyWrite, countingPoll, notATerminal, choppyWritev};
  TDescriptorSink sink(1, calls);
  // More pieces than one call takes.
  std::vector<std::string> texts;
  std::string whole;
  for (int k = 0; k < 1500; ++k)
    whole += texts.emplace_back(std::to_string(k) + (k % 7 == 0 ? "\n" : ","));
  std::vector<std::string_view> pieces(texts.begin(), texts.end());
  sink.writeGathered(pieces.data(), pieces.size());
  EXPECT_TRUE(written == whole);

  const TSystemCalls full{noRead, choppyWrite, countingPoll, notATerminal, fullWritev};
  TDescriptorSink fullSink(1, full);
  EXPECT_THROW_MSG(fullSink.writeGathered(pieces.data(), pieces.size()), EInOutError, "Disk Full");
}

// Takes all it is given, and notes how much each call was given.
std::vector<size_t> callSizes;
ssize_t takingWrite(int, const void* data, size_t size) {
  callSizes.push_back(size);
  written.append(static_cast<const char*>(data), size);
  return static_cast<ssize_t>(size);
}
ssize_t takingWritev(int, const struct iovec* pieces, int count) {
  size_t size = 0;
  for (int k = 0; k < count; ++k) {
    written.append(static_cast<const char*>(pieces[k].iov_base), pieces[k].iov_len);
    size += pieces[k].iov_len;
  }
  callSizes.push_back(size);
  return static_cast<ssize_t>(size);
}

// Large writes go out in calls of at most largestWrite bytes, a large piece over several.
TEST(DescriptorSinkTest, NoCallIsGivenMoreThanTheLargestWrite) {
  const TSystemCalls calls{noRead, takingWrite, countingPoll, notATerminal, takingWritev};
  TDescriptorSink sink(1, calls);
  const std::string large(largestWrite * 2 + 5, 'x');
  const std::string small = "small";
  for (const bool gathered : {false, true}) {
    written.clear();
    callSizes.clear();
    if (gathered) {
      const std::string_view pieces[] = {small, large, small, {}};
      sink.writeGathered(pieces, std::size(pieces));
      EXPECT_EQ(written, small + large + small);
    } else {
      sink.write(large.data(), large.size());
      EXPECT_EQ(written, large);
    }
    for (size_t size : callSizes) EXPECT_LE(size, largestWrite);
    EXPECT_EQ(callSizes.size(), 3u) << gathered;
  }
}

// A larger buffer hands over, where asked, what a smaller one would have by then.
TEST(TextOutputTest, FlushesAsASmallerBufferWouldHave) {
  RecordingSink sink;
  TTextOutput out(sink, 16, false);
  out.write("0123456789");
  out.flushAsIfBufferedBy(4);
  EXPECT_EQ(sink.writes, (std::vector<std::string>{"01234567"}));
  out.write("abcdefghijklm");
  out.flushAsIfBufferedBy(4);
  EXPECT_EQ(sink.writes, (std::vector<std::string>{"01234567", "89abcdefghij"}));
  out.flush();
  EXPECT_EQ(sink.writes.back(), "klm");
}

TEST(DescriptorSinkTest, WritesThatCannotCompleteAreDiskFull) {
  for (auto call : {fullWrite, zeroWrite}) {
    const TSystemCalls calls{noRead, call, countingPoll, notATerminal};
    TDescriptorSink sink(1, calls);
    try {
      sink.write("x", 1);
      ADD_FAILURE() << "write succeeded";
    } catch (const EInOutError& e) {
      EXPECT_EQ(e.message(), "Disk Full");
    }
  }
}

}  // namespace
}  // namespace diffscrub
