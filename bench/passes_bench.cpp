// In-process timings of the clean-up passes on large chunks, per chunk of the given size.

#include <benchmark/benchmark.h>

#include "diffreader/diff_filtering.h"
#include "runtime/run_arena.h"

namespace diffscrub {
namespace {

// One reformatted file: every line removed and added again with other indentation.
TChunk reindentedChunk(int32_t lines) {
  TChunk chunk{1, lines, 1, lines, {}};
  chunk.lines.reserve(static_cast<size_t>(lines) * 2);
  for (int32_t k = 0; k < lines; ++k)
    chunk.lines.push_back({TLineText("    statement(" + std::to_string(k) + ");"), ltOld});
  for (int32_t k = 0; k < lines; ++k)
    chunk.lines.push_back({TLineText("\tstatement(" + std::to_string(k) + ");"), ltNew});
  return chunk;
}

// Times `pass` on a copy of `input` made in a run's arena, as the program's lines are.
template <typename Pass>
void timeOnCopies(benchmark::State& state, const TChunk& input, Pass pass) {
  for (auto _ : state) {
    state.PauseTiming();
    {
      TRunArena arena;
      TChunk chunk = input;
      state.ResumeTiming();
      pass(chunk);
      benchmark::DoNotOptimize(chunk.lines.data());
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
}

void BM_StripIdenticalLinesReindented(benchmark::State& state) {
  const TChunk input = reindentedChunk(static_cast<int32_t>(state.range(0)));
  // Kept from copy to copy, as a cleaner keeps its workspace from chunk to chunk.
  TPairingArrays arrays;
  timeOnCopies(state, input, [&](TChunk& chunk) {
    stripIdenticalLines(chunk, {wsStart, wsEnd}, oeAsWritten, arrays);
  });
  state.SetItemsProcessed(state.iterations() * state.range(0) * 2);
}
BENCHMARK(BM_StripIdenticalLinesReindented)->Arg(200000)->Unit(benchmark::kMillisecond);

void BM_LimitUnchangedLinesLongContext(benchmark::State& state) {
  TChunk input{1, 0, 1, 0, {}};
  for (int64_t k = 0; k < state.range(0); ++k) input.lines.push_back({"context", ltBoth});
  input.lines.push_back({"change", ltNew});
  for (int64_t k = 0; k < state.range(0); ++k) input.lines.push_back({"context", ltBoth});
  timeOnCopies(state, input, [](TChunk& chunk) { limitUnchangedLines(chunk, 3); });
}
BENCHMARK(BM_LimitUnchangedLinesLongContext)->Arg(200000)->Unit(benchmark::kMillisecond);

void BM_StripFileEndingManyMarkers(benchmark::State& state) {
  TChunk input{1, 0, 1, 0, {}};
  for (int64_t k = 0; k < state.range(0); ++k) {
    input.lines.push_back({"x", ltOld});
    input.lines.push_back({"", ltMissingNewLine});
  }
  timeOnCopies(state, input, [](TChunk& chunk) { stripFileEnding(chunk); });
}
BENCHMARK(BM_StripFileEndingManyMarkers)->Arg(200000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace diffscrub

BENCHMARK_MAIN();
