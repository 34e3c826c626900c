/*
 * Checks how unchanged lines at the two ends of a chunk are cut, by running tables of hand-written
 * chunks through the trimming and balancing functions and comparing whole chunks. Trimming cases
 * go through both the fast function and the reference one, each held to the same written result.
 * Balancing cases first note the shape of the chunk as read, since that shape decides whether its
 * cleaned form may be cut. The remaining tests cover how that shape is judged across chunks and
 * files, and chunks that lose all their lines.
 */
#include <gtest/gtest.h>

#include <vector>

#include "diffreader/diff_filtering.h"
#include "diffreader/testing/diff_dump.h"
#include "diffreader/testing/filtering_reference.h"

namespace diffscrub {
namespace {

// One row of the trimming table; the name is only streamed into failure messages, so it must tell
// the rows apart.
struct TrimCase {
  const char* name;
  int32_t maximum;
  TChunk before;
  TChunk after;
};

TEST(LimitUnchangedLinesTest, TrimsBothEndsAndMovesTheStarts) {
  // Four unchanged lines stand on each side of the change. With a maximum of 3 one goes from each
  // end, so the old start moves from 10 to 11 and the count drops from 9 to 7; with 0 the start
  // becomes 14 and the count 1.
  const TChunk both_ends =
      chunkOf(10, 9, 20, 9, {" a", " b", " c", " d", "-x", "+y", " e", " f", " g", " h"});
  // Without a change the lines are cut from the back, so the start stays at 10 while three lines
  // are kept, and becomes 9 once the range is empty.
  const TChunk unchanged = chunkOf(10, 5, 20, 5, {" a", " b", " c", " d", " e"});
  const std::vector<TrimCase> cases = {
      {"three at each end", 3, both_ends,
       chunkOf(11, 7, 21, 7, {" b", " c", " d", "-x", "+y", " e", " f", " g"})},
      {"none at either end", 0, both_ends, chunkOf(14, 1, 24, 1, {"-x", "+y"})},
      {"inner context stays", 1,
       chunkOf(10, 8, 20, 8, {" a", " b", "-x", " c", " d", " e", " f", "+y", " g"}),
       chunkOf(11, 7, 21, 7, {" b", "-x", " c", " d", " e", " f", "+y", " g"})},
      {"no change keeps its first lines", 3, unchanged, chunkOf(10, 3, 20, 3, {" a", " b", " c"})},
      // An emptied range starts at the line before the hunk, as in "-11,0".
      {"no change trimmed away", 0, unchanged, chunkOf(9, 0, 19, 0, {})},
      {"insertion after leading context", 0, chunkOf(10, 3, 20, 4, {" a", " b", "+c", " d"}),
       chunkOf(11, 0, 22, 1, {"+c"})},
      {"insertion before trailing context", 0, chunkOf(5, 1, 5, 2, {"+c", " a"}),
       chunkOf(4, 0, 5, 1, {"+c"})},
      {"a marker is a change", 1, chunkOf(10, 5, 20, 4, {" a", " b", " c", "-x", "\\", " d"}),
       chunkOf(12, 3, 22, 2, {" c", "-x", "\\", " d"})},
      {"lines after a marker are context", 0, chunkOf(1, 3, 1, 3, {"-x", "+y", "\\", " d", " e"}),
       chunkOf(1, 1, 1, 1, {"-x", "+y", "\\"})},
      {"fewer than the maximum", 3, chunkOf(4, 3, 4, 3, {" a", "-x", "+y", " b"}),
       chunkOf(4, 3, 4, 3, {" a", "-x", "+y", " b"})},
      {"added lines only", 0, chunkOf(0, 0, 1, 2, {"+a", "+b"}), chunkOf(0, 0, 1, 2, {"+a", "+b"})},
      {"no lines", 0, chunkOf(3, 0, 3, 0, {}), chunkOf(3, 0, 3, 0, {})},
      {"larger than any chunk", INT32_MAX, both_ends, both_ends},
      {"below -1 means no limit", -5, both_ends, both_ends},
      {"starts wrap around", 0, chunkOf(INT32_MAX, 2, INT32_MAX, 3, {" a", "-x", "+y", "+z"}),
       chunkOf(INT32_MIN, 1, INT32_MIN, 2, {"-x", "+y", "+z"})},
  };
  for (const TrimCase& c : cases) {
    TChunk fast = c.before;
    limitUnchangedLines(fast, c.maximum);
    EXPECT_EQ(fast, c.after) << c.name;
    // Compared with the input's own value rather than a fixed one: trimming must move the counts
    // exactly as it removes lines.
    EXPECT_EQ(counterDisagreement(fast), counterDisagreement(c.before)) << c.name;
    TChunk literal = c.before;
    reference::limitUnchangedLines(literal, c.maximum);
    EXPECT_EQ(literal, c.after) << c.name << " (reference)";
  }
}

struct BalanceCase {
  const char* name;
  TChunk asRead;   // its shape is noted
  TChunk cleaned;  // what the passes made of it
  TChunk after;
};

// In the moved removal case four unchanged lines precede the first change and two follow the last,
// so two are cut: the starts go from 1 to 3 and the counts from 9 and 6 to 7 and 4.
TEST(BalanceUnchangedLinesTest, CutsTheContextBeforeDownToTheContextAfter) {
  const TChunk noContext = chunkOf(4, 4, 4, 4, {"-a", "-b", "-x", "+a ", "+b ", "+y"});
  const TChunk atTheEnd = chunkOf(7, 5, 7, 5, {" p", " q", " r", "-x", "+y", " s"});
  const std::vector<BalanceCase> cases = {
      {"lines turned into context before the change of a -U0 hunk", noContext,
       chunkOf(4, 3, 4, 3, {" a", " b", "-x", "+y"}), chunkOf(6, 1, 6, 1, {"-x", "+y"})},
      {"a removal moved past an equal line",
       chunkOf(1, 9, 1, 6, {" a", " b", " c", "-X", "-Y", "-Z", " X", " d", " e"}),
       chunkOf(1, 9, 1, 6, {" a", " b", " c", " X", "-Y", "-Z", "-X", " d", " e"}),
       chunkOf(3, 7, 3, 4, {" c", " X", "-Y", "-Z", "-X", " d", " e"})},
      {"an added side emptied of its context", noContext, chunkOf(4, 2, 4, 3, {" a", " b", "+y"}),
       chunkOf(5, 0, 6, 1, {"+y"})},
      {"as much context after as before", noContext, chunkOf(4, 3, 4, 3, {" a", "-x", "+y", " b"}),
       chunkOf(4, 3, 4, 3, {" a", "-x", "+y", " b"})},
      {"less after than before as read: at the end of the file", atTheEnd,
       chunkOf(7, 5, 7, 5, {" p", " q", " r", "-x", "+y", " s"}), atTheEnd},
      {"no change left", noContext, chunkOf(4, 2, 4, 2, {" a", " b"}),
       chunkOf(4, 2, 4, 2, {" a", " b"})},
      {"only an insertion after the first line would be left",
       chunkOf(1, 1, 1, 2, {"-a", "+a ", "+b"}), chunkOf(1, 1, 1, 2, {" a", "+b"}),
       chunkOf(1, 1, 1, 2, {"-a", "+a", "+b"})},
  };
  for (const BalanceCase& c : cases) {
    TDiffFile asRead{"f", "f", {c.asRead}};
    // Fresh for each case, because context seen earlier counts towards later chunks and would
    // change their flag.
    TContextSeen seen;
    noteContextShape(asRead, seen);
    const bool tied = asRead.chunks[0].tiedToEnd;
    TChunk chunk = c.cleaned;
    // The cleaned chunk is built separately and has to be given the flag noted on the chunk as
    // read. Without it the chunk with three lines before its change and one after would be cut,
    // though it was already so when read.
    chunk.tiedToEnd = tied;
    balanceUnchangedLines(chunk);
    TChunk expected = c.after;
    expected.tiedToEnd = tied;
    EXPECT_EQ(chunk, expected) << c.name;
    EXPECT_EQ(counterDisagreement(chunk), counterDisagreement(c.cleaned)) << c.name;
  }
}

TEST(BalanceUnchangedLinesTest, AChunkWithoutContextAfterItIsAtTheEndWhereItsFileHasContext) {
  // Made with context, a chunk with none after its changes reaches the end of its file; made
  // without any (diff -U0), it says nothing of where it stands.
  TDiffFile withContext{
      "f", "f", {chunkOf(1, 2, 1, 2, {" a", "-b", "+B"}), chunkOf(9, 1, 9, 1, {"-x", "+y"})}};
  TDiffFile without{
      "f", "f", {chunkOf(2, 1, 2, 1, {"-b", "+B"}), chunkOf(9, 1, 9, 1, {"-x", "+y"})}};
  // Two separate records, so that the context of the first file cannot make the chunks of the
  // second look tied to the end.
  TContextSeen seenWith;
  TContextSeen seenWithout;
  noteContextShape(withContext, seenWith);
  noteContextShape(without, seenWithout);
  EXPECT_TRUE(withContext.chunks[0].tiedToEnd);
  // This chunk has no unchanged line of its own; the one in the chunk before it is enough.
  EXPECT_TRUE(withContext.chunks[1].tiedToEnd);
  EXPECT_FALSE(without.chunks[0].tiedToEnd);
  EXPECT_FALSE(without.chunks[1].tiedToEnd);
  // What the diff was made with shows in the files before too: a one-line file's chunk has no
  // context of its own, and after a file with context it reaches its file's end.
  TMultipleDiffFiles files = {{"a", withContext},
                              {"b", {"b", "b", {chunkOf(1, 1, 1, 2, {"-x", "+x ", "+y"})}}}};
  noteContextShape(files);
  EXPECT_TRUE(files[1].diff.chunks[0].tiedToEnd);
  // The same chunk as in file "b" above, now with no file before it, which shows that the flag
  // there came from the earlier file.
  TDiffFile alone{"b", "b", {chunkOf(1, 1, 1, 2, {"-x", "+x ", "+y"})}};
  TContextSeen seenAlone;
  noteContextShape(alone, seenAlone);
  EXPECT_FALSE(alone.chunks[0].tiedToEnd);
}

TEST(LimitUnchangedLinesTest, NeverRemovesChunksOrFiles) {
  TMultipleDiffFiles files = {
      {"a", {"a", "a", {chunkOf(1, 2, 1, 2, {" a", " b"}), chunkOf(8, 1, 8, 1, {" c"})}}}};
  limitUnchangedLines(files, 0);
  // Both chunks stay in place with no lines, and each start steps back to the line before its
  // range: 1 becomes 0 and 8 becomes 7.
  EXPECT_EQ(files[0].diff.chunks, (TChunks{chunkOf(0, 0, 0, 0, {}), chunkOf(7, 0, 7, 0, {})}));
}

}  // namespace
}  // namespace diffscrub
