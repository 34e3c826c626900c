#pragma once

// The heading after a chunk header's "@@", which names the function the hunk is in, as it
// follows the trimming of the context before the hunk.

#include <cstddef>
#include <string_view>

#include "diffreader/diff_model.h"

namespace diffscrub {

// Whether a line names a function by the rule git, diff -p and svn diff -x -p share: it
// begins with an ASCII letter, "_" or "$".
bool namesFunction(std::string_view line);

// Before the first `cut` lines of a chunk are dropped: the last of them that names a
// function becomes its heading, cut and ended as the chunk's style writes one; where none
// does, the heading stays. Those tools take the nearest such line before a hunk's first line,
// and a line before the lines cut still stands before the hunk as read, so its heading
// already names the nearest one there.
void takeHeadingFromCutLines(TChunk& chunk, size_t cut);

// The same for one cut line, the lines after it looked at already: whether it named a
// function and became the heading. For a chunk whose style follows the cut lines.
bool takeHeadingFromCutLine(TChunk& chunk, std::string_view line);

}  // namespace diffscrub
