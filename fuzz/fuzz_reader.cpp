// The reader on any bytes: it fills a model or raises its own error, the same whether the
// input is read through a buffer, kept in blocks or already in memory. A model whose counts
// agree with its lines writes out in a form that reads back as itself: read and written
// again, it gives the same bytes.

#include <cstddef>
#include <cstdint>
#include <memory_resource>
#include <string_view>

#include "diffreader/diff_reading.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace diffscrub;
  globalDiffReadFlags = {gfVerboseOutputFileNames, gfVerboseOutputChunks};
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  auto files = fuzz::readBytes(bytes);
  std::pmr::monotonic_buffer_resource blocks;
  // Text is kept in stretches that depend on where its bytes are, so models compare by
  // their dumps, which show text a line at a time.
  auto dump = [](const std::optional<TMultipleDiffFiles>& read) {
    return read ? fuzz::dump(*read) : "rejected";
  };
  fuzz::require(
      dump(fuzz::readBytes(bytes, fuzz::TInputHolding::ihKeptInBlocks, &blocks)) == dump(files),
      "input kept in blocks reads the same");
  fuzz::require(dump(fuzz::readBytes(bytes, fuzz::TInputHolding::ihInMemory)) == dump(files),
                "input in memory reads the same");
  if (!files || !fuzz::countsAgree(*files) || !fuzz::readsBackTheSame(*files)) return 0;
  std::string written = fuzz::writeModel(*files, fuzz::lineEndOf(bytes));
  if (written.empty()) return 0;
  auto again = fuzz::readBytes(written);
  fuzz::require(again.has_value(), "the written form reads");
  fuzz::require(fuzz::writeModel(*again, fuzz::lineEndOf(written)) == written,
                "the written form reads back as itself");
  return 0;
}
