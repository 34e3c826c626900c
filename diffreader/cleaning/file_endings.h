#pragma once

// A change of the final newline taken for whitespace, with the markers kept: a chunk's
// "\ No newline at end of file" lines are taken out while its lines pair, and put back after
// the lines that end their files once the pairing is done.

#include <utility>

#include "diffreader/cleaning/identical_lines.h"
#include "diffreader/diff_model.h"

namespace diffscrub {

// The markers taken out of one chunk: the one after the old side's last line and the one
// after the new side's last line (the same marker, where an unchanged line ends both).
struct TFileEndings {
  bool oldUnended = false;
  bool newUnended = false;
  TDiffLine oldMarker{};
  TDiffLine newMarker{};
  // How the old side ends while its marker is out, for the pairing passes.
  TOldEnding oldEnding() const { return oldUnended ? oeUnended : oeAsWritten; }
};

// Takes the chunk's markers out where each stands right after the last line of every side
// that line is on, as a diff program writes them; a chunk with a marker anywhere else keeps
// its lines as they are, and the result says nothing is out.
TFileEndings takeFileEndings(TChunk& chunk);

// Puts the markers back: the old side's after its last line, the new side's after its last
// line where that is an added line. An unchanged line that ends the new side keeps the
// marker of the removed line it was, so the old side's ending stands for both there.
void putFileEndingsBack(TChunk& chunk, TFileEndings endings);

// Runs `pair(chunk, ending)` with the chunk's markers out of the way, and puts them back.
template <typename Pairing>
void withFileEndingsAside(TChunk& chunk, Pairing pair) {
  TFileEndings endings = takeFileEndings(chunk);
  pair(chunk, endings.oldEnding());
  putFileEndingsBack(chunk, std::move(endings));
}

}  // namespace diffscrub
