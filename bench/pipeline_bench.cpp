// In-process timings per MB of a generated realistic diff: number parsing, reading, each pass
// and writing.

#include <benchmark/benchmark.h>

#include "bench/diff_generator.h"
#include "conversions/number_text.h"
#include "diffreader/diff_filtering.h"
#include "diffreader/diff_reading.h"
#include "diffreader/diff_writing.h"
#include "runtime/run_arena.h"

namespace diffscrub {
namespace {

// The static is built at the first call and shared by the benchmarks that read or clean a model.
// They fetch it before their timing loop, so generating the text never counts as reading or
// cleaning.
const std::string& realisticText() {
  static const std::string text = [] {
    std::string all;
    // Sections are added until the total reaches 20 << 20 = 20971520 bytes, so the last one can
    // carry the text past that size; the rates below use its real length.
    bench::generateDiff("realistic", 20u << 20, 1, [&](const std::string& piece) { all += piece; });
    return all;
  }();
  return text;
}

// Takes the bytes it is given and forgets them.
class NullSink : public TByteSink {
 public:
  void write(const char*, size_t) override {}
};

// Because the texts stay in place, `text` has to outlive the returned model; the callers pass the
// static one.
TMultipleDiffFiles readText(const std::string& text) {
  TTextInput input(text);  // as the program reads a regular file: the texts stay in place
  NullSink nullSink;
  TTextOutput progress(nullSink, 256, false);
  TMultipleDiffFiles files;
  readMultipleDiffFiles(input, files, progress);
  return files;
}

void BM_TextToInteger(benchmark::State& state) {
  const std::string numbers[] = {"1", "42", "1234", "99999", "$FF", "2147483647"};
  size_t bytes = 0;
  for (auto _ : state) {
    for (const std::string& n : numbers) {
      benchmark::DoNotOptimize(textToInteger(n));
      bytes += n.size();
    }
  }
  // One round adds 1 + 2 + 4 + 5 + 3 + 10 = 25 bytes.
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_TextToInteger);

void BM_Read(benchmark::State& state) {
  const std::string& text = realisticText();
  for (auto _ : state) {
    TRunArena arena;
    // The model is a temporary that dies at the end of this statement, before the arena does, so
    // its destruction is part of the measured time.
    benchmark::DoNotOptimize(readText(text).size());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_Read)->Unit(benchmark::kMillisecond);

// Times one pass over a freshly read model; the reading is not timed, and a fixed number of
// iterations keeps the untimed reading from dominating the run.
template <typename Pass>
void timePass(benchmark::State& state, Pass pass) {
  const std::string& text = realisticText();
  for (auto _ : state) {
    state.PauseTiming();
    {
      // Declared before the model, so the arena is destroyed after it. Both go at the closing
      // brace, while the clock is paused.
      TRunArena arena;
      TMultipleDiffFiles files = readText(text);
      state.ResumeTiming();
      pass(files);
      state.PauseTiming();
    }
    // The next round opens with PauseTiming, which needs a running timer.
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

// Like the other pass benchmarks, this works on a model straight from reading, not on what an
// earlier pass left behind.
void BM_StripFileEnding(benchmark::State& state) {
  timePass(state, [](TMultipleDiffFiles& files) { stripFileEnding(files); });
}
BENCHMARK(BM_StripFileEnding)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_StripIdenticalLines(benchmark::State& state) {
  timePass(state, [](TMultipleDiffFiles& files) { stripIdenticalLines(files, {wsStart, wsEnd}); });
}
BENCHMARK(BM_StripIdenticalLines)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_StripUnmodifiedChunks(benchmark::State& state) {
  timePass(state, [](TMultipleDiffFiles& files) { stripUnmodifiedChunks(files); });
}
BENCHMARK(BM_StripUnmodifiedChunks)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_LimitUnchangedLines(benchmark::State& state) {
  timePass(state, [](TMultipleDiffFiles& files) { limitUnchangedLines(files, 3); });
}
BENCHMARK(BM_LimitUnchangedLines)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_StripUnmodifiedFiles(benchmark::State& state) {
  timePass(state, [](TMultipleDiffFiles& files) { stripUnmodifiedFiles(files); });
}
BENCHMARK(BM_StripUnmodifiedFiles)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_Write(benchmark::State& state) {
  const std::string& text = realisticText();
  TRunArena arena;
  // Read once and const, so every round writes the same model; the arena above has to live through
  // the whole loop.
  const TMultipleDiffFiles files = readText(text);
  NullSink sink;
  for (auto _ : state) {
    TTextOutput out(sink, 64 * 1024, false);
    writeMultipleDiffFiles(out, files);
    // Flushing inside the loop counts the output still buffered towards its own round.
    out.flush();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_Write)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace diffscrub

BENCHMARK_MAIN();
