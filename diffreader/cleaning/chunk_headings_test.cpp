// The heading after "@@" as it follows the lines cut before a hunk, and which sections'
// headings follow at all.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "diffreader/diff_filtering.h"
#include "diffreader/testing/diff_dump.h"

namespace diffscrub {
namespace {

TEST(ChunkHeadingsTest, ALineNamesAFunctionWhereItBeginsWithALetterUnderscoreOrDollar) {
  for (const char* line : {"int f(void)", "Z", "_start:", "$x = 1;"})
    EXPECT_TRUE(namesFunction(line)) << line;
  // A leading blank or tab already rules a line out, so indented code never names a function.
  // Bytes from 0x80 up, such as \xE9, are not ASCII letters even where a locale would call them
  // so.
  for (const char* line :
       {"", " int f(void)", "\tf()", "9lives", "{", "#define X", "\xE9t\xE9", "@x"}) {
    EXPECT_FALSE(namesFunction(line)) << line;
  }
}

struct StyleCase {
  const char* name;
  std::string input;
  THeadingStyle style;
};

// The style belongs to the whole section: outside git's form, one hunk with a heading is enough to
// make every hunk of the section follow, and none leaves them all as read.
TEST(ChunkHeadingsTest, GitSectionsAlwaysFollowOtherFormsWhereAHunkHadAHeadingAsRead) {
  const std::string hunk = "@@ -1,2 +1,2 @@\n a\n-b\n+c\n";
  const std::string namedHunk = "@@ -8,2 +8,2 @@ int f(void)\n a\n-b\n+c\n";
  const std::string git = "diff --git a/f b/f\nindex 1..2 100644\n--- a/f\n+++ b/f\n";
  const std::string recursive = "diff -rup old/f new/f\n--- old/f\n+++ new/f\n";
  const std::string index = "Index: f\n" + std::string(indexSeparatorLine) + "\n--- f\n+++ f\n";
  const std::string plain = "--- f\n+++ f\n";
  const std::vector<StyleCase> cases = {
      {"git, no heading as read", git + hunk, hsGit},
      {"diff -r without headings", recursive + hunk + hunk, hsKept},
      {"diff -r -p, a heading on one hunk", recursive + hunk + namedHunk, hsDiff},
      {"svn without headings", index + hunk, hsKept},
      {"svn -x -p", index + namedHunk, hsSvn},
      {"diff -u", plain + hunk, hsKept},
      {"diff -p", plain + namedHunk + hunk, hsDiff},
      {"a CR that ends the header line is no heading",
       "--- f\r\n+++ f\r\n@@ -1,2 +1,2 @@\r\n a\r\n-b\r\n+c\r\n", hsKept},
      {"nor are blanks", plain + "@@ -1,2 +1,2 @@ \t\n a\n-b\n+c\n", hsKept},
  };
  for (const StyleCase& c : cases) {
    TMultipleDiffFiles files = readDiffText(c.input);
    // Each input is a single section; the assertion leaves the test before files[0] could be read
    // from an empty list.
    ASSERT_EQ(files.size(), 1u) << c.name;
    noteHeadingStyle(files);
    // Each chunk is checked, so in the mixed cases the hunk that had no heading must get the same
    // style as its named neighbour, whichever of them comes first.
    for (const TChunk& chunk : files[0].diff.chunks)
      EXPECT_EQ(chunk.headingStyle, c.style) << c.name;
  }
}

struct HeadingCase {
  const char* name;
  THeadingStyle style;
  // The most unchanged lines to keep at each end of the chunk, as limitUnchangedLines takes it.
  int32_t maximum;
  std::string headingAsRead;
  std::vector<std::string> lines;  // in their written form, as chunkOf takes them
  std::string heading;             // after the trimming
};

// Builds a chunk whose counts are worked out from its lines. The trimming subtracts from those
// counts and moves a start back when one falls to zero, so a count that disagreed with the lines
// would spoil the comparison of whole chunks.
TChunk chunkWithLines(const std::vector<std::string>& lines) {
  TChunk chunk = chunkOf(10, 0, 20, 0, {});
  for (const std::string& line : lines) {
    TChunk one = chunkOf(0, 0, 0, 0, {line});
    chunk.lines.push_back(one.lines.front());
    if (isOldSide(one.lines.front().lineType)) chunk.oldCount++;
    if (isNewSide(one.lines.front().lineType)) chunk.newCount++;
  }
  return chunk;
}

TEST(ChunkHeadingsTest, TheLastCutLineThatNamesAFunctionBecomesTheHeading) {
  // 45 characters of two bytes each. After an "a", byte 80 is the first half of the 40th
  // character, so the cut steps back to 79 bytes: the "a" and 39 whole characters, which are the
  // 78 bytes expected below.
  std::string eAcute45;
  for (int k = 0; k < 45; ++k) eAcute45 += "\xC3\xA9";
  // With five blanks and an "x" after it the line has 84 bytes; the cut at 80 leaves two blanks,
  // which then go, so 78 remain.
  const std::string a78 = std::string(78, 'A');
  // The lines cut in front are the leading context less the maximum. In the first case five
  // unchanged lines with a maximum of 3 lose two, and the function line is one of them. A "\r" at
  // the end of the heading as read stands for the header line's own line end, so it is put back
  // after the new name.
  const std::vector<HeadingCase> cases = {
      {"a function among the cut lines",
       hsGit,
       3,
       " old",
       {" int f(void)", " {", "   a;", "   b;", "   c;", "-x", "+y"},
       " int f(void)"},
      {"the nearest of them",
       hsGit,
       1,
       "",
       {" int f(void)", " {", " int g(void)", " {", "-x", "+y"},
       " int g(void)"},
      {"none among them: the heading as read stays",
       hsGit,
       1,
       " int f(void)",
       {" {", " ", "   a;", "-x", "+y"},
       " int f(void)"},
      {"a function among the lines kept is no heading",
       hsGit,
       3,
       " old",
       {"   a;", " int f(void)", " {", "   b;", "-x"},
       " old"},
      {"lines cut after the changes change nothing",
       hsGit,
       0,
       " old",
       {"-x", "+y", " int f(void)"},
       " old"},
      {"headings that are kept as read", hsKept, 0, " old", {" int f(void)", "-x"}, " old"},
      {"an insertion after the function line",
       hsGit,
       0,
       "",
       {"   a;", " int f(void)", "+x", "   b;"},
       " int f(void)"},
      {"git: 80 bytes, then the blanks at their end go",
       hsGit,
       0,
       "",
       {" " + a78 + "     x", "-x"},
       " " + a78},
      {"git does not cut a UTF-8 character in two",
       hsGit,
       0,
       "",
       {" a" + eAcute45, "-x"},
       " a" + eAcute45.substr(0, 78)},
      {"git keeps a form feed at the end", hsGit, 0, "", {" f()\f\t", "-x"}, " f()\f"},
      {"diff -p: 40 bytes",
       hsDiff,
       0,
       " old",
       {" " + std::string(45, 'B'), "-x"},
       " " + std::string(40, 'B')},
      {"diff -p drops vertical tabs and form feeds at the end",
       hsDiff,
       0,
       "",
       {" f()\v\f ", "-x"},
       " f()"},
      {"svn -x -p: 50 bytes",
       hsSvn,
       0,
       "",
       {" " + std::string(48, 'C') + "   x", "-x"},
       " " + std::string(48, 'C')},
      {"the CR of a CR LF header line stays",
       hsGit,
       0,
       " old\r",
       {" int f(void)\r", "-x\r"},
       " int f(void)\r"},
      {"a CR that ends the file's line goes",
       hsGit,
       0,
       "",
       {" int f(void)\r", "-x\r"},
       " int f(void)"},
      {"a CR LF header without a heading gets one", hsDiff, 0, "\r", {" f()", "-x"}, " f()\r"},
  };
  for (const HeadingCase& c : cases) {
    TChunk chunk = chunkWithLines(c.lines);
    chunk.heading = TLineText(c.headingAsRead);
    chunk.headingStyle = c.style;
    // Copied before the trimming, so that the same chunk can be trimmed a second time without its
    // heading following.
    const TChunk before = chunk;
    limitUnchangedLines(chunk, c.maximum);
    EXPECT_EQ(chunk.heading.view(), c.heading) << c.name;
    // Everything else is as the trimming makes it without headings.
    TChunk kept = before;
    // With hsKept the cut lines are not searched for a name. The heading and style are then copied
    // over, so a difference that remains lies in the lines, starts, counts or other fields.
    kept.headingStyle = hsKept;
    limitUnchangedLines(kept, c.maximum);
    kept.heading = chunk.heading;
    kept.headingStyle = c.style;
    EXPECT_EQ(chunk, kept) << c.name;
  }
}

TEST(ChunkHeadingsTest, TheLinesThatTheBalanceCutsStandNearerTheHunk) {
  // Whitespace-only changes made context of the lines before the change: they are trimmed
  // first, and then balanced against the three lines after it.
  auto with = [](std::vector<std::string> lines) {
    // Every case ends in one change and three unchanged lines, so the balance leaves at most three
    // before the change.
    for (const char* line : {"-x", "+y", "   d;", "   e;", "   f;"}) lines.push_back(line);
    return lines;
  };
  // Once the whitespace is ignored, seven unchanged lines stand before the change: f, its brace,
  // g, its brace, a, b and c.
  const std::vector<std::string> lines =
      with({" int f(void)", " {", "-int g(void) ", "+int g(void)", "-{ ", "+{", "-  a; ", "+  a;",
            "-  b; ", "+  b;", "-  c; ", "+  c;"});
  struct Case {
    const char* name;
    int32_t maximum;
    std::vector<std::string> lines;
    std::string heading;
  };
  // With a maximum of 5 the trimming cuts two of the seven and takes f, then the balance cuts 5 -
  // 3 = 2 more and takes g. Without a limit the balance cuts four at once, and g is the nearest of
  // them. In the last case the trimming cuts only f, and the two lines balanced away name nothing,
  // so f stays.
  const std::vector<Case> cases = {
      {"trimmed to f, balanced to g", 5, lines, " int g(void)"},
      {"balanced alone", -1, lines, " int g(void)"},
      {"trimmed past both", 0, lines, " int g(void)"},
      {"balanced past no function line", 5,
       with({" int f(void)", " {", "-  a; ", "+  a;", "-  b; ", "+  b;", "-  c; ", "+  c;",
             "-  d; ", "+  d;"}),
       " int f(void)"},
  };
  for (const Case& c : cases) {
    TDiffFile file{"f", "f", {chunkWithLines(c.lines)}};
    TChunk& chunk = file.chunks[0];
    chunk.heading = TLineText(" old");
    chunk.headingStyle = hsGit;
    TContextSeen seen;
    // Noted before the stripping, while the whitespace-only pairs still count as changes: two
    // unchanged lines stand before the first change and three after the last.
    noteContextShape(file, seen);
    stripIdenticalLines(chunk, {wsStart, wsEnd});
    // The trimming must come before the balance, which compares the context that is left at both
    // ends; each step may replace the heading set by the one before.
    limitUnchangedLines(chunk, c.maximum);
    balanceUnchangedLines(chunk);
    EXPECT_EQ(chunk.heading.view(), c.heading) << c.name;
  }
}

}  // namespace
}  // namespace diffscrub
