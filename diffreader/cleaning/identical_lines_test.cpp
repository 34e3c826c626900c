/*
 * Runs the pairing of identical removed and added lines over small hand-written chunks and
 * compares the whole result, counters included. Each table row goes through both the production
 * pass and the reference one, so the two are held to the same answers. A second test runs the pass
 * over a set of files with several chunks, and a third drives the line edits directly and follows
 * the counters after each step.
 */
#include <gtest/gtest.h>

#include <vector>

#include "diffreader/diff_filtering.h"
#include "diffreader/testing/diff_dump.h"
#include "diffreader/testing/filtering_reference.h"

namespace diffscrub {
namespace {

// One row of the table: the same `before` and `ignore` go to both implementations, and both must
// arrive at `after`. A row whose `before` and `after` are equal pins down that the pass leaves
// such a chunk alone.
struct StripCase {
  // Printed when an expectation fails; all rows share one loop, so the source line alone would not
  // tell which row it was.
  const char* name;
  TWhiteSpaceIgnore ignore;
  TChunk before;
  TChunk after;
};

TEST(StripIdenticalLinesTest, PairsByPosition) {
  const TWhiteSpaceIgnore none;
  // The counters in `before` and `after` agree in every row, as a pairing turns one removed and
  // one added line into one unchanged line, which counts on both sides. In "swap rule", x and y
  // differ but the second pair b and b is equal, so +y moves ahead of b, giving -x, +y, b. In
  // "exchange with an unchanged line", -a turns unchanged and its partner turns removed; the run
  // is then -b, -a, and -b pairs with +b.
  const std::vector<StripCase> cases = {
      {"one pair", none, chunkOf(1, 1, 1, 1, {"-a", "+a"}), chunkOf(1, 1, 1, 1, {" a"})},
      {"two pairs", none, chunkOf(1, 2, 1, 2, {"-a", "-b", "+a", "+b"}),
       chunkOf(1, 2, 1, 2, {" a", " b"})},
      {"common beginning", none, chunkOf(1, 2, 1, 2, {"-a", "-b", "+a", "+c"}),
       chunkOf(1, 2, 1, 2, {" a", "-b", "+c"})},
      {"swap rule", none, chunkOf(1, 2, 1, 2, {"-x", "-b", "+y", "+b"}),
       chunkOf(1, 2, 1, 2, {"-x", "+y", " b"})},
      {"swap rule twice", none,
       chunkOf(1, 4, 1, 4, {"-x", "-b", "-z", "-c", "+y", "+b", "+w", "+c"}),
       chunkOf(1, 4, 1, 4, {"-x", "+y", " b", "-z", "+w", " c"})},
      {"two differing pairs in a row", none,
       chunkOf(1, 3, 1, 3, {"-x", "-y", "-a", "+p", "+q", "+a"}),
       chunkOf(1, 3, 1, 3, {"-x", "-y", "-a", "+p", "+q", "+a"})},
      {"exchange with an unchanged line", none, chunkOf(1, 3, 1, 2, {"-a", "-b", " a", "+b"}),
       chunkOf(1, 3, 1, 2, {" a", " b", "-a"})},
      // An exchange that reaches the end of the chunk is undone: the hunk keeps its trailing
      // context, without which it would only apply at the end of the file.
      {"exchange at the end is undone", none, chunkOf(1, 3, 1, 1, {"-a", "-b", " a"}),
       chunkOf(1, 3, 1, 1, {"-a", "-b", " a"})},
      {"chain of exchanges after a pairing is undone", none,
       chunkOf(1, 4, 1, 3, {"-a", "-b", "+a", " b", " b"}),
       chunkOf(1, 4, 1, 3, {" a", "-b", " b", " b"})},
      {"chain of exchanges to the end is undone",
       {wsEnd},
       chunkOf(1, 6, 1, 5, {" c", "-x", "-x", "+x ", " x", " x", " x"}),
       chunkOf(1, 6, 1, 5, {" c", " x", "-x", " x", " x", " x"})},
      {"only the exchanges after the last pairing are undone", none,
       chunkOf(1, 5, 1, 3, {"-a", "-b", "-c", " a", "+b", " c"}),
       chunkOf(1, 5, 1, 3, {" a", " b", "-c", "-a", " c"})},
      {"alternating pairs", none, chunkOf(1, 2, 1, 2, {"-a", "+a", "-b", "+b"}),
       chunkOf(1, 2, 1, 2, {" a", " b"})},
      {"alternating, second differs", none, chunkOf(1, 2, 1, 2, {"-a", "+a", "-b", "+c"}),
       chunkOf(1, 2, 1, 2, {" a", "-b", "+c"})},
      {"a removed line slides into the partner position", none,
       chunkOf(1, 3, 1, 1, {"-a", "-b", "+a", "-b"}), chunkOf(1, 3, 1, 1, {" a", "-b", "-b"})},
      {"added before removed", none, chunkOf(1, 1, 1, 1, {"+a", "-a"}),
       chunkOf(1, 1, 1, 1, {"+a", "-a"})},
      {"run reaches the end", none, chunkOf(1, 3, 1, 1, {" c", "-a", "-b"}),
       chunkOf(1, 3, 1, 1, {" c", "-a", "-b"})},
      {"marker at the partner position", none, chunkOf(1, 1, 1, 1, {"-a", "\\", "+a"}),
       chunkOf(1, 1, 1, 1, {"-a", "\\", "+a"})},
      {"added partner right before a marker", none, chunkOf(1, 1, 1, 1, {"-x", "+x", "\\"}),
       chunkOf(1, 1, 1, 1, {"-x", "+x", "\\"})},
      {"unchanged partner right before a marker", none, chunkOf(1, 2, 1, 1, {"-x", " x", "\\"}),
       chunkOf(1, 2, 1, 1, {"-x", " x", "\\"})},
      {"swap partner right before a marker", none,
       chunkOf(1, 2, 1, 2, {"-x", "-b", "+y", "+b", "\\"}),
       chunkOf(1, 2, 1, 2, {"-x", "-b", "+y", "+b", "\\"})},
      {"trailing blanks differ", none, chunkOf(1, 1, 1, 1, {"-a  ", "+a"}),
       chunkOf(1, 1, 1, 1, {"-a  ", "+a"})},
      {"trailing blanks ignored",
       {wsEnd},
       chunkOf(1, 1, 1, 1, {"-a  ", "+a"}),
       chunkOf(1, 1, 1, 1, {" a  "})},
      {"trailing tab ignored",
       {wsEnd},
       chunkOf(1, 1, 1, 1, {"-a\t", "+a"}),
       chunkOf(1, 1, 1, 1, {" a\t"})},
      {"control bytes are whitespace",
       {wsEnd},
       chunkOf(1, 1, 1, 1, {"-a\x01\x1f", "+a"}),
       chunkOf(1, 1, 1, 1, {" a\x01\x1f"})},
      {"127 is not whitespace",
       {wsEnd},
       chunkOf(1, 1, 1, 1, {"-a", "+a \x7f"}),
       chunkOf(1, 1, 1, 1, {"-a", "+a \x7f"})},
      {"whitespace-only line",
       {wsStart},
       chunkOf(1, 1, 1, 1, {"- \t ", "+"}),
       chunkOf(1, 1, 1, 1, {"  \t "})},
      {"start ignored, end not",
       {wsStart},
       chunkOf(1, 1, 1, 1, {"-  a", "+a  "}),
       chunkOf(1, 1, 1, 1, {"-  a", "+a  "})},
      {"both ends ignored",
       {wsStart, wsEnd},
       chunkOf(1, 1, 1, 1, {"-  a", "+a  "}),
       chunkOf(1, 1, 1, 1, {"   a"})},
      {"case matters",
       {wsStart, wsEnd},
       chunkOf(1, 1, 1, 1, {"-A", "+a"}),
       chunkOf(1, 1, 1, 1, {"-A", "+a"})},
      {"disagreeing counters keep their difference", none, chunkOf(5, 9, 5, 7, {"-a", "+a"}),
       chunkOf(5, 9, 5, 7, {" a"})},
  };
  for (const StripCase& c : cases) {
    // The pass edits its chunk in place, so each implementation gets its own copy of the row.
    TChunk fast = c.before;
    // Without a third argument the ending is oeAsWritten, so markers are judged only by the lines
    // in the chunk.
    stripIdenticalLines(fast, c.ignore);
    EXPECT_EQ(fast, c.after) << c.name;
    TChunk literal = c.before;
    reference::stripIdenticalLines(literal, c.ignore);
    EXPECT_EQ(literal, c.after) << c.name << " (reference)";
  }
}

TEST(StripIdenticalLinesTest, FileAndSetFormsVisitEveryChunk) {
  // The only difference in whitespace, "+y ", stands in the second chunk of the first file, so the
  // set form has to carry `ignore` past the first chunk.
  TMultipleDiffFiles files = {
      {"a", {"a", "a", {chunkOf(1, 1, 1, 1, {"-x", "+x"}), chunkOf(9, 1, 9, 1, {"-y", "+y "})}}},
      {"b", {"b", "b", {chunkOf(1, 1, 1, 1, {"-z", "+z"})}}},
  };
  stripIdenticalLines(files, {wsEnd});
  EXPECT_EQ(files[0].diff.chunks[0], chunkOf(1, 1, 1, 1, {" x"}));
  // The unchanged line keeps the removed line's text, hence no trailing blank.
  EXPECT_EQ(files[0].diff.chunks[1], chunkOf(9, 1, 9, 1, {" y"}));
  EXPECT_EQ(files[1].diff.chunks[0], chunkOf(1, 1, 1, 1, {" z"}));
}

// The steps build on each other: every edit works on the lines and counters the one before it
// left.
TEST(LineEditsTest, KeepCountersByTheDifferenceTheyMake) {
  TChunk chunk = chunkOf(1, 2, 1, 2, {" a", "-b", "+c", "\\"});
  setLineType(chunk, 1, ltNew);  // old -1, new +1
  EXPECT_EQ(std::make_pair(chunk.oldCount, chunk.newCount), std::make_pair(1, 3));
  // An unchanged line counts on both sides and a marker on neither, so both counters drop by one:
  // 1 and 3 become 0 and 2.
  setLineType(chunk, 0, ltMissingNewLine);
  EXPECT_EQ(std::make_pair(chunk.oldCount, chunk.newCount), std::make_pair(0, 2));
  // Takes out the line turned added above, so only the new side drops, and the lines after it move
  // up by one.
  deleteLine(chunk, 1);
  EXPECT_EQ(std::make_pair(chunk.oldCount, chunk.newCount), std::make_pair(0, 1));
  // The final marker stood at index 3 and is now at 2.
  deleteLine(chunk, 2);  // the marker: neither side
  EXPECT_EQ(dumpChunk(chunk), dumpChunk(chunkOf(1, 0, 1, 1, {"\\", "+c"})));
  TChunk edge = chunkOf(1, INT32_MIN, 1, INT32_MAX, {"-a"});
  // The old count goes from INT32_MIN down to INT32_MAX and the new count from INT32_MAX up to
  // INT32_MIN; plain signed arithmetic would be undefined here.
  setLineType(edge, 0, ltNew);  // wraps around instead of overflowing
  EXPECT_EQ(std::make_pair(edge.oldCount, edge.newCount), std::make_pair(INT32_MAX, INT32_MIN));
}

}  // namespace
}  // namespace diffscrub
