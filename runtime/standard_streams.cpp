#include "runtime/standard_streams.h"

namespace diffscrub {

namespace {

// Descriptor and stream live together so that the stream never outlives its sink.
struct OutputChannel {
  OutputChannel(int fd, size_t bufferSize)
      : sink(fd, realSystemCalls()),
        text(sink, bufferSize, realSystemCalls().isatty(fd) == 1) {}
  DescriptorSink sink;
  TextOutput text;
};

}  // namespace

StandardInput::StandardInput(std::pmr::memory_resource& keepIn)
    : file_(0), source_(0, realSystemCalls()),
      text_(file_.mapped() ? TextInput(file_.bytes()) : TextInput(source_, keepIn)) {}

TextOutput& standardOutput() {
  static OutputChannel channel(1, standardOutputBufferSize);
  return channel.text;
}

TextOutput& standardError() {
  static OutputChannel channel(2, standardErrorBufferSize);
  return channel.text;
}

}  // namespace diffscrub
