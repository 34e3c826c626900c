// The comparison of two lines under each choice of whitespace to ignore.

#include "diffreader/cleaning/line_comparison.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "diffreader/diff_filtering.h"
#include "diffreader/testing/diff_dump.h"

namespace diffscrub {
namespace {

struct CompareCase {
  const char* a;
  const char* b;
  TWhiteSpaceIgnore ignore;
  bool equal;
};

TEST(LinesEqualTest, IgnoresTheWhitespaceEachOptionNames) {
  const TWhiteSpaceIgnore inner{wsInner};
  const TWhiteSpaceIgnore all{wsStart, wsEnd, wsInner};
  const std::vector<CompareCase> cases = {
      {"f(a,b)", "f(a, b)", inner, true},
      {"f(a,b)", "f(a, b)", {wsStart, wsEnd}, false},
      {"{\"a\",", "{ \"a\" ,", inner, true},
      {"a b", "ab", inner, true},
      {"a\t \tb", "a b", inner, true},
      {"a b", "a c", all, false},
      {"\ta b", " ab", inner, false},  // the line's start is compared as it is
      {"\ta b", " ab", {wsStart, wsInner}, true},
      {"a b  ", "ab", inner, false},  // and its end
      {"a b  ", "ab", {wsEnd, wsInner}, true},
      {"   ", "", inner, false},  // a line of white space alone has no inside
      {"   ", "", {wsEnd, wsInner}, true},
      {"  a  b  ", "a b", all, true},
      {"ab", "a\rb", inner, true},  // every byte from 0 to 32 is white space
  };
  for (const CompareCase& c : cases) {
    EXPECT_EQ(linesEqual(c.a, c.b, c.ignore), c.equal) << "\"" << c.a << "\" and \"" << c.b << "\"";
    EXPECT_EQ(linesEqual(c.b, c.a, c.ignore), c.equal) << "\"" << c.b << "\" and \"" << c.a << "\"";
    // Equal lines give equal bytes for their keys.
    std::string x;
    std::string y;
    const std::string first(comparedBytes(c.a, c.ignore, x));
    EXPECT_EQ(first == comparedBytes(c.b, c.ignore, y), c.equal) << c.a;
  }
}

TEST(LinesEqualTest, InnerWhitespaceInBothPasses) {
  const TWhiteSpaceIgnore all{wsStart, wsEnd, wsInner};
  for (bool realign : {false, true}) {
    TChunk chunk = chunkOf(1, 2, 1, 2, {"-f(a,b)", "-x=1;", "+f(a, b)", "+x = 2;"});
    realign ? realignLines(chunk, all) : stripIdenticalLines(chunk, all);
    EXPECT_EQ(dumpChunk(chunk), "@@ -1,2 +1,2 @@\n f(a,b)\n-x=1;\n+x = 2;\n") << realign;
    // A line before a marker matches only a line before one.
    TChunk marked = chunkOf(1, 1, 1, 1, {"-f(a,b)", "\\", "+f(a, b)"});
    realign ? realignLines(marked, all) : stripIdenticalLines(marked, all);
    EXPECT_EQ(dumpChunk(marked), "@@ -1,1 +1,1 @@\n-f(a,b)\n\\\n+f(a, b)\n") << realign;
  }
}

}  // namespace
}  // namespace diffscrub
