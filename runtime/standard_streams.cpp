#include "runtime/standard_streams.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "runtime/exception.h"

namespace diffscrub {

namespace {

// Descriptor and stream live together so that the stream never outlives its sink.
struct OutputChannel {
  OutputChannel(int fd, size_t bufferSize, size_t bufferSizeOffTerminal)
      : OutputChannel(fd, realSystemCalls().isatty(fd) == 1, bufferSize, bufferSizeOffTerminal) {}
  OutputChannel(int fd, bool terminal, size_t bufferSize, size_t bufferSizeOffTerminal)
      : sink(fd, realSystemCalls()),
        text(sink, terminal ? bufferSize : bufferSizeOffTerminal, terminal) {}
  TDescriptorSink sink;
  TTextOutput text;
};

// True when descriptor `fd` writes to the regular file that standard input reads.
bool writesToInput(int fd) {
  struct stat input;
  struct stat output;
  return fstat(0, &input) == 0 && S_ISREG(input.st_mode) && fstat(fd, &output) == 0 &&
         output.st_dev == input.st_dev && output.st_ino == input.st_ino;
}

// Reads what is left of standard input into one block; the offset where it began goes to
// `offset`.
TGrowableBlock holdWholeInput(std::string_view& bytes, off_t& offset) {
  offset = lseek(0, 0, SEEK_CUR);
  if (offset < 0) offset = 0;
  TGrowableBlock block(TTextInput::keptBlockSize);
  TDescriptorSource source(0, realSystemCalls());
  size_t size = 0;
  for (;;) {
    if (block.capacity() - size < TTextInput::keptBlockSize / 2) block.grow(2 * block.capacity());
    size_t n = source.read(block.data() + size, block.capacity() - size);
    if (n == 0) break;
    size += n;
  }
  bytes = std::string_view(block.data(), size);
  return block;
}

// A pipe holds 64 KiB by default, so reading a large diff from one takes a read, and a wake-up
// of both sides, every 64 KiB. A larger pipe (as large as an unprivileged process may ask for)
// lets reads take up to a block at a time; where it cannot grow, nothing changes.
void widenPipe(int fd) {
#if defined(F_SETPIPE_SZ)
  struct stat status;
  if (fstat(fd, &status) == 0 && S_ISFIFO(status.st_mode)) fcntl(fd, F_SETPIPE_SZ, 1 << 20);
#else
  (void)fd;
#endif
}

}  // namespace

TStandardInput::TStandardInput(std::pmr::memory_resource& keepIn)
    : heldWhole_(writesToInput(1) || writesToInput(2)),
      file_(heldWhole_ ? TMappedFile() : TMappedFile(0)),
      held_(heldWhole_ ? holdWholeInput(heldBytes_, heldOffset_) : TGrowableBlock()),
      source_(0, realSystemCalls()),
      text_(file_.mapped() ? TTextInput(file_.bytes())
            : heldWhole_   ? TTextInput(heldBytes_)
                           : TTextInput(source_, keepIn)) {
  if (!file_.mapped() && !heldWhole_) widenPipe(0);
}

void TStandardInput::leaveOffsetAfterReading() noexcept {
  const bool held = heldWhole_;
  if ((!file_.mapped() && !held) || offsetLeft_) return;
  offsetLeft_ = true;
  // Reading fetches whole blocks (each keeps a byte to spare), so the offset would stand at
  // the end of the block that held the last line taken, or at the end of the file.
  constexpr size_t block = TTextInput::keptBlockSize - 1;
  size_t size = held ? heldBytes_.size() : file_.bytes().size();
  size_t taken = std::max<size_t>(text_.bytesTaken(), 1);
  size_t fetched = taken >= size ? size : std::min(size, (taken + block - 1) / block * block);
  lseek(0, (held ? heldOffset_ : file_.offset()) + static_cast<off_t>(fetched), SEEK_SET);
}

void TStandardInput::checkStillWhole() const {
  if (!file_.mapped()) return;
  struct stat status;
  if (fstat(0, &status) != 0 || static_cast<uintmax_t>(status.st_size) <
                                    static_cast<uintmax_t>(file_.offset()) + file_.bytes().size()) {
    throw EInOutError(std::string(lostInputMessage));
  }
}

void endInputFileWhereOutputEnds() noexcept {
  if (!writesToInput(1)) return;
  off_t end = lseek(1, 0, SEEK_CUR);
  if (end >= 0) (void)ftruncate(1, end);
}

TTextOutput& standardOutput() {
  static OutputChannel channel(1, standardOutputBufferSize, standardOutputBufferSize);
  return channel.text;
}

TTextOutput& standardError() {
  static OutputChannel channel(2, standardErrorBufferSize, standardErrorBlockSize);
  return channel.text;
}

}  // namespace diffscrub
