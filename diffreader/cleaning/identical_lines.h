#pragma once

// Identical-line stripping.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "diffreader/cleaning/line_comparison.h"
#include "diffreader/diff_model.h"

namespace diffscrub {

// How the old side of a chunk ends. Where its markers were taken out so that a change of the
// final newline pairs (file_endings.h) and the old side's last line had one, that line pairs
// only with the new side's last line: the unchanged line it becomes takes the marker back,
// and no new line may follow a line without its newline.
enum TOldEnding : uint8_t { oeAsWritten, oeUnended };

// The working arrays of the pass, kept from chunk to chunk so that most chunks allocate
// nothing.
struct TPairingArrays {
  // A removed line turned unchanged, and the unchanged partner turned removed in its place.
  struct TExchange {
    size_t front;
    size_t partner;
  };
  std::vector<size_t> order;         // once a line moved: the settled positions, in their order
  std::vector<size_t> deleted;       // deleted positions, rising
  std::vector<size_t> run;           // positions of the removed run
  std::vector<TDiffLine> settled;    // the settled lines while they are put in order
  std::vector<TExchange> exchanges;  // since the run last paired with an added line

  // Gives back the arrays that a large chunk grew.
  void releaseLarge();
};

// Turns removed lines whose partner, the line right after their run, has an equal text back
// into unchanged lines; positional pairing with the swap and exchange rules.
void stripIdenticalLines(TChunk& chunk, TWhiteSpaceIgnore ignore, TOldEnding ending,
                         TPairingArrays& arrays);
void stripIdenticalLines(TChunk& chunk, TWhiteSpaceIgnore ignore, TOldEnding ending = oeAsWritten);
void stripIdenticalLines(TDiffFile& file, TWhiteSpaceIgnore ignore);
void stripIdenticalLines(TMultipleDiffFiles& files, TWhiteSpaceIgnore ignore);

// How many times settleIdenticalLines runs the pass at most. A run that may leave work for
// the next pairs lines or moves a removed line further down, so the runs end; the bound keeps
// a pathological chunk from costing more than a few passes. It is enough for every diff
// measured: the benchmark inputs, the fuzz corpora and the examples never needed more than
// one further run, and 2,000,000 random chunks of up to 25 lines at most 6 runs that changed
// anything. A chunk built to need more may change when cleaned again: crafted chunks need
// more runs as they grow (22 at 80 lines). One of 80 lines, header @@ -1,54 +1,35 @@ and
// "_" an unchanged line:
//   -c +a -b +b -c -a -c _b _b -a -c +a -a _c -a _b -b +b -b +b +c +a +a -b -a +b -c _a
//   -a _c +a -b -c -b +a -a -c +c -a +b -a +c -c -c -c -a -a +b -c -b +a -b +a +a -b -c
//   +a -b -c +c -a -c +c -b -b +c -c +a +a -a -a -c +c -a +b -c -c _b _a _c
// cleaned with --realign-lines, and its output cleaned again, changes lines 44 and 60.
// Raising the bound would change the output of such chunks.
constexpr int settleRounds = 16;

// The same pass run again on its own result until it changes nothing more, up to
// settleRounds times: what the pass leaves of a chunk that it then leaves as it is.
void settleIdenticalLines(TChunk& chunk, TWhiteSpaceIgnore ignore, TOldEnding ending,
                          TPairingArrays& arrays);
void settleIdenticalLines(TChunk& chunk, TWhiteSpaceIgnore ignore, TOldEnding ending = oeAsWritten);

}  // namespace diffscrub
