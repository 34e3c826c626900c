// The comparison of two lines under each choice of whitespace to ignore, and the keys that
// stand for what it compares.

#include "diffreader/cleaning/line_comparison.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "diffreader/cleaning/line_keys.h"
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
    // Equal lines give equal keys.
    if (c.equal) {
      EXPECT_EQ(hashOfComparedLine(c.a, c.ignore), hashOfComparedLine(c.b, c.ignore)) << c.a;
    }
  }
}

// A compared part less its inner whitespace, as the keys hash it without making it.
std::string squeezed(std::string_view part) {
  size_t first = 0;
  while (first < part.size() && isWhiteSpace(part[first])) ++first;
  size_t last = part.size();
  while (last > first && isWhiteSpace(part[last - 1])) --last;
  std::string result(part.substr(0, first));
  for (size_t k = first; k < last; ++k) {
    if (!isWhiteSpace(part[k])) result += part[k];
  }
  result += part.substr(last);
  return result;
}

TEST(LineKeysTest, InnerWhitespaceHashedAsTheSqueezedPart) {
  std::vector<std::string> parts = {
      "",
      " ",
      "\t \r",
      "a",
      " a ",
      "a b",
      "  a  b  ",
      std::string(30, ' ') + "a b",                     // whitespace before beyond the head
      "a b" + std::string(20, '\t'),                    // and after beyond the tail
      "abcdefgh ijklmnop qrstuvwx yz0123456789ABCDEF",  // inside across every word hashed
      "a                                        b",     // a long inside squeezed to two bytes
  };
  // Parts of every size to 80 with whitespace in varying places, from a fixed sequence.
  uint32_t state = 1;
  for (size_t size = 0; size <= 80; ++size) {
    for (int variant = 0; variant < 8; ++variant) {
      std::string part;
      for (size_t k = 0; k < size; ++k) {
        state = state * 1103515245u + 12345u;
        part += " \tab\x01xyz"[(state >> 16) % (variant < 4 ? 4 : 8)];
      }
      parts.push_back(part);
    }
  }
  for (const std::string& part : parts) {
    EXPECT_EQ(hashWithoutInnerWhiteSpace(part), hashOfComparedPart(squeezed(part)))
        << "\"" << part << "\"";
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
