// Re-alignment: equal lines pair wherever they stand in a chunk; the plain pass's result is
// kept where it is as short; every result applies to the old side and gives the new one.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "diffreader/cleaning/line_keys.h"
#include "diffreader/cleaning/working_arrays.h"
#include "diffreader/diff_filtering.h"
#include "diffreader/testing/diff_dump.h"

namespace diffscrub {
namespace {

struct RealignCase {
  const char* name;
  TWhiteSpaceIgnore ignore;
  TChunk before;
  TChunk after;
};

const TWhiteSpaceIgnore bothEnds{wsStart, wsEnd};

TEST(RealignLinesTest, PairsEqualLinesAnywhereInTheChunk) {
  const std::vector<RealignCase> cases = {
      {"re-indented lines interleaved with equal ones", bothEnds,
       chunkOf(1, 4, 1, 4,
               {" }", "+    }", "+    return total;", "   }", "-  return total;", "-}"}),
       chunkOf(1, 4, 1, 4, {" }", "   }", "   return total;", " }"})},
      {"a comment block off by one", bothEnds,
       chunkOf(1, 4, 1, 3,
               {"-/*", "-  * first", "-  * second", "-  */", "+/* first", "+ * second", "+ */"}),
       chunkOf(1, 4, 1, 3, {"-/*", "-  * first", "+/* first", "   * second", "   */"})},
      {"a re-indented block around one real change", bothEnds,
       chunkOf(1, 4, 1, 4,
               {" {", "+\tint a;", "+\tint b = 2;", "-  int a;", "-  int b = 1;", " }"}),
       chunkOf(1, 4, 1, 4, {" {", "   int a;", "-  int b = 1;", "+\tint b = 2;", " }"})},
      {"a line that moves across an unchanged line stays a change", bothEnds,
       chunkOf(1, 2, 1, 2, {"+  x", " z", "-x"}), chunkOf(1, 2, 1, 2, {"+  x", " z", "-x"})},
      {"markers on both sides pair", bothEnds,
       chunkOf(1, 2, 1, 2, {" c", "-a", "\\", "+  a", "\\"}),
       chunkOf(1, 2, 1, 2, {" c", " a", "\\"})},
      {"a marker on one side is a real change", bothEnds,
       chunkOf(1, 2, 1, 2, {"+a", " c", "-a", "\\"}),
       chunkOf(1, 2, 1, 2, {"+a", " c", "-a", "\\"})},
      {"an unchanged line with its marker that loses its match", bothEnds,
       chunkOf(1, 2, 1, 2, {"+b", "-b", " a", "\\"}), chunkOf(1, 2, 1, 2, {" b", " a", "\\"})},
      {"whitespace counts: the interleaving stays",
       {},
       chunkOf(1, 4, 1, 4,
               {" }", "+    }", "+    return total;", "   }", "-  return total;", "-}"}),
       chunkOf(1, 4, 1, 4,
               {" }", "+    }", "+    return total;", "   }", "-  return total;", "-}"})},
      {"trailing blanks only with their option",
       {wsEnd},
       chunkOf(1, 2, 1, 2, {"-a", "-b", "+b ", "+c"}),
       chunkOf(1, 2, 1, 2, {"-a", " b", "+c"})},
      {"the plain pass's pairs stay", bothEnds,
       chunkOf(1, 3, 1, 3, {"-a", "-b", "-c", "+a", "+x", "+ c"}),
       chunkOf(1, 3, 1, 3, {" a", "-b", "+x", " c"})},
      {"a change is not moved to the end of a chunk that ended unchanged", bothEnds,
       chunkOf(1, 4, 1, 5, {" x", "+x\t", " x", "-x", "+", " "}),
       chunkOf(1, 4, 1, 5, {" x", " x", " x", "+", " "})},
      {"added before removed", bothEnds, chunkOf(1, 1, 1, 1, {"+a", "-a"}),
       chunkOf(1, 1, 1, 1, {" a"})},
      {"counters that disagree keep their disagreement", bothEnds,
       chunkOf(1, 9, 1, 7, {"+ a", "-a"}), chunkOf(1, 9, 1, 7, {" a"})},
  };
  for (const RealignCase& c : cases) {
    TChunk chunk = c.before;
    realignLines(chunk, c.ignore);
    EXPECT_EQ(dumpChunk(chunk), dumpChunk(c.after)) << c.name;
    EXPECT_EQ(chunk, c.after) << c.name;
  }
}

TEST(RealignLinesTest, ChunksThatThePlainPassCleansComeOutAsWithoutIt) {
  const std::vector<TChunk> chunks = {
      chunkOf(1, 2, 1, 2, {"-a", "-b", "+a", "+b"}),
      chunkOf(1, 3, 1, 2, {"-a", "-b", " a", "+b"}),
      chunkOf(1, 3, 1, 1, {"-a", "-b", " a"}),
      chunkOf(1, 4, 1, 3, {"-a", "-b", "+a", " b", " b"}),
      chunkOf(1, 2, 1, 2, {"-x", "-b", "+y", "+b"}),
      chunkOf(1, 1, 1, 1, {"-x", "+x", "\\"}),
      chunkOf(1, 2, 1, 2, {"-a  ", "+a", " c"}),
  };
  for (const TChunk& before : chunks) {
    for (TWhiteSpaceIgnore ignore : {TWhiteSpaceIgnore{}, bothEnds}) {
      TChunk plain = before;
      stripIdenticalLines(plain, ignore);
      TChunk realigned = before;
      realignLines(realigned, ignore);
      EXPECT_EQ(dumpChunk(realigned), dumpChunk(plain)) << dumpChunk(before);
    }
  }
}

TEST(RealignLinesTest, LargeChunksAreSettledByTheKeysOfTheirChanges) {
  // Too many removed and added lines to compare pair by pair: with one re-indented line among
  // them it is found, without one the plain pass's result stays.
  for (bool oneInCommon : {true, false}) {
    std::vector<std::string> lines;
    for (int k = 0; k < 40; ++k) lines.push_back("-old line " + std::to_string(k));
    for (int k = 0; k < 40; ++k) {
      lines.push_back(oneInCommon && k == 17 ? "+    old line 3"
                                             : "+new line " + std::to_string(k));
    }
    TChunk chunk;
    for (const std::string& line : lines) {
      const TLineType type = line[0] == '-' ? ltOld : ltNew;
      chunk.lines.push_back({TLineText(std::string_view(line).substr(1)), type});
    }
    chunk.oldCount = chunk.newCount = 40;
    TChunk plain = chunk;
    stripIdenticalLines(plain, bothEnds);
    realignLines(chunk, bothEnds);
    size_t unchanged = 0;
    for (const TDiffLine& line : chunk.lines) unchanged += line.lineType == ltBoth;
    EXPECT_EQ(unchanged, oneInCommon ? 1u : 0u);
    if (!oneInCommon) {
      EXPECT_EQ(chunk, plain);
    }
  }
}

TEST(KeyMeetingTest, FindsAKeyInBothSetsWhateverItsGroup) {
  TKeyMeeting meeting;
  auto meets = [&](std::vector<uint64_t> first, std::vector<uint64_t> second) {
    return meeting.meetSets([&](auto give) {
      for (uint64_t key : first) give(key, false);
      for (uint64_t key : second) give(key, true);
    });
  };
  EXPECT_FALSE(meets({}, {1, 2, 3}));
  EXPECT_FALSE(meets({4 << 2, 8 << 2}, {12 << 2, 16 << 2}));
  EXPECT_TRUE(meets({4 << 2, 0xFF00000000000000ULL}, {5, 0xFF00000000000000ULL}));
  // Bit 1 is taken as set: keys that differ only there meet.
  EXPECT_TRUE(meets({0x10}, {0x12}));
  std::vector<uint64_t> many;
  for (uint64_t k = 0; k < 5000; ++k) many.push_back(k * 0x9E3779B97F4A7C15ULL & ~uint64_t{2});
  std::vector<uint64_t> others;
  for (uint64_t k = 5000; k < 9000; ++k) others.push_back(k * 0x9E3779B97F4A7C15ULL & ~uint64_t{2});
  EXPECT_FALSE(meets(many, others));
  others.push_back(many[1234]);
  EXPECT_TRUE(meets(many, others));
}

// The texts of one side of a chunk, each followed by "\" when a marker follows it.
std::vector<std::string> sideOf(const TChunk& chunk, bool oldSide) {
  std::vector<std::string> side;
  bool previousOnSide = false;
  for (const TDiffLine& line : chunk.lines) {
    if (line.lineType == ltMissingNewLine) {
      if (previousOnSide) side.back() += "\\";
      previousOnSide = false;
    } else {
      previousOnSide = oldSide ? isOldSide(line.lineType) : isNewSide(line.lineType);
      if (previousOnSide) side.push_back(std::string(line.text.view()));
    }
  }
  return side;
}

size_t changesOf(const TChunk& chunk) {
  size_t changes = 0;
  for (const TDiffLine& line : chunk.lines)
    changes += line.lineType == ltOld || line.lineType == ltNew;
  return changes;
}

// The fewest changes between the chunk's sides under the comparison, by a full table.
size_t fewestChanges(const TChunk& chunk, TWhiteSpaceIgnore ignore) {
  const std::vector<std::string> a = sideOf(chunk, true);
  const std::vector<std::string> b = sideOf(chunk, false);
  auto same = [&](const std::string& x, const std::string& y) {
    const bool markerX = x.ends_with("\\");
    const bool markerY = y.ends_with("\\");
    return markerX == markerY &&
           linesEqual(std::string_view(x).substr(0, x.size() - markerX),
                      std::string_view(y).substr(0, y.size() - markerY), ignore);
  };
  std::vector<size_t> row(b.size() + 1, 0);
  std::vector<size_t> next(b.size() + 1, 0);
  for (size_t i = a.size(); i-- > 0;) {
    for (size_t j = b.size(); j-- > 0;) {
      next[j] = same(a[i], b[j]) ? row[j + 1] + 1 : std::max(row[j], next[j + 1]);
    }
    std::swap(row, next);
  }
  return a.size() + b.size() - 2 * row[0];
}

// A chunk of the old lines all removed and the new lines all added.
TChunk rawChunk(const std::vector<std::string>& oldLines,
                const std::vector<std::string>& newLines) {
  TChunk chunk;
  for (const std::string& line : oldLines) chunk.lines.push_back({TLineText(line), ltOld});
  for (const std::string& line : newLines) chunk.lines.push_back({TLineText(line), ltNew});
  chunk.oldCount = static_cast<int32_t>(oldLines.size());
  chunk.newCount = static_cast<int32_t>(newLines.size());
  return chunk;
}

TEST(RealignLinesTest, ReachesTheFewestChangesOnTheShapesOfRealCommits) {
  std::vector<std::pair<const char*, TChunk>> shapes;
  {
    // A table re-formatted: each entry's first and last line changed for real, its middle
    // line only re-indented.
    std::vector<std::string> before;
    std::vector<std::string> after;
    for (int k = 0; k < 277; ++k) {
      const std::string n = std::to_string(k);
      before.insert(before.end(), {"{\"--opt" + n + "\",", "  handler" + n + ",", "  " + n + "},"});
      after.insert(after.end(), {"{ \"--opt" + n + "\",", "\thandler" + n + ",", "\t" + n + " },"});
    }
    shapes.emplace_back("a re-formatted table", rawChunk(before, after));
  }
  {
    // Code moved out of a class body and re-indented, new code around it.
    std::vector<std::string> before;
    std::vector<std::string> after;
    for (int k = 0; k < 272; ++k)
      before.push_back("        statement" + std::to_string(k % 40) + "();");
    for (int k = 0; k < 45; ++k) after.push_back("helper" + std::to_string(k) + "();");
    for (int k = 0; k < 272; ++k) after.push_back("    statement" + std::to_string(k % 40) + "();");
    for (int k = 0; k < 45; ++k) after.push_back("}");
    shapes.emplace_back("a block moved and re-indented", rawChunk(before, after));
  }
  {
    // A function rewritten around re-indented islands of its old lines.
    std::vector<std::string> before;
    std::vector<std::string> after;
    for (int k = 0; k < 55; ++k) before.push_back("  old" + std::to_string(k) + ";");
    for (int k = 0; k < 820; ++k) {
      after.push_back(k % 15 == 7 && k / 15 < 55 ? "\told" + std::to_string(k / 15) + ";"
                                                 : "new" + std::to_string(k) + ";");
    }
    shapes.emplace_back("a function rewritten around islands", rawChunk(before, after));
  }
  for (auto& [name, chunk] : shapes) {
    const size_t fewest = fewestChanges(chunk, bothEnds);
    TChunk realigned = chunk;
    realignLines(realigned, bothEnds);
    EXPECT_EQ(changesOf(realigned), fewest) << name;
    TChunk again = realigned;
    realignLines(again, bothEnds);
    EXPECT_EQ(again, realigned) << name << ": read again";
  }
}

TEST(RealignLinesTest, LargeChunksFindTheirClassesByKeyAndText) {
  // More lines than one table of classes is built for: the lines are grouped by their keys.
  // The shared lines are of a few texts of one size with the same first and last bytes, so
  // their keys agree where their texts differ; each side also has many lines of its own. The
  // texts are copies owned by the chunk, or borrowed as the input's are.
  std::mt19937 random(20261225);
  auto shared = [](unsigned k) {
    return std::string(k % 3, ' ') + "0123456789abcdef-" + std::to_string(100 + k % 24) +
           "-fedcba9876543210";
  };
  std::vector<std::string> oldLines;
  std::vector<std::string> newLines;
  for (unsigned k = 0; k < 2100; ++k) {
    oldLines.push_back(random() % 4 == 0 ? shared(static_cast<unsigned>(random()))
                                         : "old only " + std::to_string(k));
    newLines.push_back(random() % 4 == 0 ? shared(static_cast<unsigned>(random()))
                                         : "new only " + std::to_string(k));
  }
  for (bool borrowed : {false, true}) {
    TChunk chunk;
    for (const auto& [lines, type] : {std::pair{&oldLines, ltOld}, std::pair{&newLines, ltNew}}) {
      for (const std::string& line : *lines) {
        chunk.lines.push_back({borrowed ? TLineText::borrowing(line) : TLineText(line), type});
      }
    }
    chunk.oldCount = chunk.newCount = 2100;
    TChunk realigned = chunk;
    realignLines(realigned, bothEnds);
    EXPECT_EQ(sideOf(realigned, true), oldLines);
    const std::vector<std::string> madeNew = sideOf(realigned, false);
    ASSERT_EQ(madeNew.size(), newLines.size());
    for (size_t k = 0; k < madeNew.size(); ++k)
      EXPECT_TRUE(linesEqual(madeNew[k], newLines[k], bothEnds)) << k;
    EXPECT_EQ(changesOf(realigned), fewestChanges(chunk, bothEnds));
    EXPECT_EQ(counterDisagreement(realigned), counterDisagreement(chunk));
  }
}

TEST(RealignLinesTest, LargeReindentedChunksComeOutAsThePlainPassLeavesThem) {
  // A large chunk whose removed lines each meet an equal added line right after their run is
  // left to the plain pass; a removed run longer than the added lines after it is not, as an
  // unchanged line equal to its rest can carry it on to later changes.
  for (bool longerRun : {false, true}) {
    TChunk chunk;
    auto add = [&](std::string text, TLineType type) {
      chunk.lines.push_back({TLineText(text), type});
      if (isOldSide(type)) ++chunk.oldCount;
      if (isNewSide(type)) ++chunk.newCount;
    };
    for (int k = 0; k < 3000; ++k) {
      add("line " + std::to_string(k), ltOld);
      add("  line " + std::to_string(k), ltNew);
      if (k == 1500 && longerRun) {
        for (auto [text, type] : {std::pair{"a", ltOld},
                                  {"b", ltOld},
                                  {"a", ltNew},
                                  {"b", ltBoth},
                                  {"d", ltOld},
                                  {"d", ltNew}}) {
          add(text, type);
        }
      }
    }
    TChunk plain = chunk;
    settleIdenticalLines(plain, bothEnds);
    TChunk realigned = chunk;
    realignLines(realigned, bothEnds);
    EXPECT_EQ(changesOf(realigned), fewestChanges(chunk, bothEnds)) << longerRun;
    if (!longerRun) {
      EXPECT_EQ(realigned, plain);
    }
  }
}

TEST(WorkingArrayTest, KeepsItsValuesAsItGrowsPastAHugePageAndShrinks) {
  // Below a huge page the memory is the heap's, from one on it is mapped.
  TWorkingArray<uint32_t> array;
  for (uint32_t k = 0; k < 3 * hugePageSize / sizeof(uint32_t); ++k) array.push_back(k * 7);
  bool kept = true;
  for (uint32_t k = 0; k < array.size(); ++k) kept = kept && array[k] == k * 7;
  EXPECT_TRUE(kept);
  array.resize(10);
  array.shrink_to_fit();
  EXPECT_EQ(array.back(), 63u);
  releaseLarge(array);
}

TEST(RealignLinesTest, RandomChunksApplyToTheOldSideAndGiveTheNewOne) {
  std::mt19937 random(20261224);
  const char* texts[] = {"a", "b", "}", "", "x = 1;", "return total;", "x=1;", "a b"};
  const char* blanks[] = {"", " ", "\t", "    "};
  int improved = 0;
  for (int round = 0; round < 3000; ++round) {
    TChunk chunk;
    const int length = static_cast<int>(random() % 14);
    for (int k = 0; k < length; ++k) {
      std::string text =
          std::string(blanks[random() % 4]) + texts[random() % 8] + (random() % 5 == 0 ? " " : "");
      TLineType type = static_cast<TLineType>(random() % 3);
      chunk.lines.push_back({TLineText(text), type});
      if (isOldSide(type)) ++chunk.oldCount;
      if (isNewSide(type)) ++chunk.newCount;
    }
    if (!chunk.lines.empty() && random() % 4 == 0)
      chunk.lines.push_back({TLineText(), ltMissingNewLine});
    const TWhiteSpaceIgnore everyChoice[] = {bothEnds, TWhiteSpaceIgnore{wsEnd},
                                             TWhiteSpaceIgnore{wsStart, wsEnd, wsInner},
                                             TWhiteSpaceIgnore{wsInner}};
    const TWhiteSpaceIgnore ignore = everyChoice[random() % 4];
    TChunk plain = chunk;
    stripIdenticalLines(plain, ignore);
    TChunk realigned = chunk;
    realignLines(realigned, ignore);
    const std::string name = dumpChunk(chunk) + "realigned:\n" + dumpChunk(realigned);
    EXPECT_EQ(sideOf(realigned, true), sideOf(chunk, true)) << name;
    std::vector<std::string> madeNew = sideOf(realigned, false);
    std::vector<std::string> wantedNew = sideOf(chunk, false);
    ASSERT_EQ(madeNew.size(), wantedNew.size()) << name;
    for (size_t k = 0; k < madeNew.size(); ++k) {
      const bool marker = wantedNew[k].ends_with("\\");
      EXPECT_EQ(madeNew[k].ends_with("\\"), marker) << name;
      auto text = [&](const std::string& line) {
        return std::string_view(line).substr(0, line.size() - marker);
      };
      EXPECT_TRUE(linesEqual(text(madeNew[k]), text(wantedNew[k]), ignore))
          << name << " line " << k;
    }
    EXPECT_LE(changesOf(realigned), changesOf(plain)) << name;
    EXPECT_EQ(changesOf(realigned), fewestChanges(chunk, ignore)) << name;
    // The result is a fixed point: read again, it gives itself.
    TChunk again = realigned;
    realignLines(again, ignore);
    EXPECT_EQ(dumpChunk(again), dumpChunk(realigned)) << name;
    // A hunk keeps the unchanged lines at its ends.
    auto endKinds = [](const TChunk& c) {
      std::pair<TLineType, TLineType> kinds{ltMissingNewLine, ltMissingNewLine};
      for (const TDiffLine& line : c.lines) {
        if (line.lineType == ltMissingNewLine) continue;
        if (kinds.first == ltMissingNewLine) kinds.first = line.lineType;
        kinds.second = line.lineType;
      }
      return kinds;
    };
    if (endKinds(chunk).first == ltBoth) {
      EXPECT_EQ(endKinds(realigned).first, ltBoth) << name;
    }
    if (endKinds(chunk).second == ltBoth) {
      EXPECT_EQ(endKinds(realigned).second, ltBoth) << name;
    }
    improved += changesOf(realigned) < changesOf(plain);
    EXPECT_EQ(counterDisagreement(realigned), counterDisagreement(chunk)) << name;
  }
  // The chunks are made so that the search often does better than the plain pass.
  EXPECT_GT(improved, 300);
}

}  // namespace
}  // namespace diffscrub
