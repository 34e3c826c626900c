#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "diffreader/diff_filtering.h"
#include "diffreader/testing/diff_dump.h"
#include "diffreader/testing/filtering_reference.h"

namespace diffscrub {
namespace {

// Pairs a chunk's lines with its markers out of the way, by the plain pass, its reference or
// the re-alignment, and puts the markers back.
enum class Pairing { plain, reference, realigned };

TChunk pairedAcrossFileEnding(TChunk chunk, TWhiteSpaceIgnore ignore, Pairing pairing) {
  withFileEndingsAside(chunk, [&](TChunk& paired, TOldEnding ending) {
    if (pairing == Pairing::plain) stripIdenticalLines(paired, ignore, ending);
    if (pairing == Pairing::reference) reference::stripIdenticalLines(paired, ignore, ending);
    if (pairing == Pairing::realigned) realignLines(paired, ignore, ending);
  });
  return chunk;
}

struct EndingCase {
  const char* name;
  TWhiteSpaceIgnore ignore;
  TChunk before;
  TChunk after;
  std::optional<TChunk> realigned = {};  // where the re-alignment finds more than the plain pass
};

TEST(FileEndingsTest, AChangeOfTheFinalNewlinePairsAndTheMarkersStayWhereTheyApply) {
  const TWhiteSpaceIgnore none;
  const std::vector<EndingCase> cases = {
      {"old side unended", none, chunkOf(1, 1, 1, 1, {"-a", "\\", "+a"}),
       chunkOf(1, 1, 1, 1, {" a", "\\"})},
      {"new side unended", none, chunkOf(1, 1, 1, 1, {"-a", "+a", "\\"}),
       chunkOf(1, 1, 1, 1, {" a"})},
      {"both unended",
       {wsEnd},
       chunkOf(1, 1, 1, 1, {"-a ", "\\", "+a", "\\"}),
       chunkOf(1, 1, 1, 1, {" a ", "\\"})},
      {
          "after context",
          none,
          chunkOf(1, 2, 1, 2, {" c", "-a", "\\", "+a"}),
          chunkOf(1, 2, 1, 2, {" c", " a", "\\"}),
      },
      // A line without its newline cannot stand before a new line.
      {"the old side's last line before more new lines", none,
       chunkOf(1, 1, 1, 2, {"-a", "\\", "+a", "+b"}),
       chunkOf(1, 1, 1, 2, {"-a", "\\", "+a", "+b"})},
      {"a removed line pairs with the new side's unended last line", none,
       chunkOf(1, 2, 1, 1, {"-a", "-b", "+a", "\\"}), chunkOf(1, 2, 1, 1, {" a", "-b"})},
      {"real changes keep their markers", none, chunkOf(1, 1, 1, 1, {"-a", "\\", "+b", "\\"}),
       chunkOf(1, 1, 1, 1, {"-a", "\\", "+b", "\\"})},
      {"an unchanged last line keeps its marker", none,
       chunkOf(1, 2, 1, 2, {"-x", "+y", " a", "\\"}),
       chunkOf(1, 2, 1, 2, {"-x", "+y", " a", "\\"})},
      {"swap rule up to the end", none, chunkOf(1, 2, 1, 2, {"-x", "-a", "\\", "+y", "+a"}),
       chunkOf(1, 2, 1, 2, {"-x", "+y", " a", "\\"})},
      {"swap rule stops before more new lines", none,
       chunkOf(1, 2, 1, 3, {"-x", "-a", "\\", "+y", "+a", "+b"}),
       chunkOf(1, 2, 1, 3, {"-x", "-a", "\\", "+y", "+a", "+b"})},
      {"inner whitespace",
       {wsStart, wsEnd, wsInner},
       chunkOf(1, 1, 1, 1, {"-f(a,b)", "\\", "+  f(a, b)"}),
       chunkOf(1, 1, 1, 1, {" f(a,b)", "\\"})},
      {"the last lines match across an added line", none,
       chunkOf(1, 1, 1, 2, {"-a", "\\", "+b", "+a"}), chunkOf(1, 1, 1, 2, {"-a", "\\", "+b", "+a"}),
       chunkOf(1, 1, 1, 2, {"+b", " a", "\\"})},
      {"the old side's last line stays removed where another line matches", none,
       chunkOf(1, 2, 1, 2, {"-b", "-a", "\\", "+a", "+b"}),
       chunkOf(1, 2, 1, 2, {"-b", "-a", "\\", "+a", "+b"}),
       chunkOf(1, 2, 1, 2, {"+a", " b", "-a", "\\"})},
      // Where markers stand elsewhere the chunk is paired with them in place.
      {"a marker that follows no line", none, chunkOf(1, 1, 1, 1, {"\\", "-a", "+a"}),
       chunkOf(1, 1, 1, 1, {"\\", " a"})},
      {"a marker before a line of its side", none, chunkOf(1, 2, 1, 2, {" a", "\\", "-a", "+a"}),
       chunkOf(1, 2, 1, 2, {" a", "\\", " a"})},
      {"no marker", none, chunkOf(1, 1, 1, 1, {"-a", "+a"}), chunkOf(1, 1, 1, 1, {" a"})},
  };
  for (const EndingCase& c : cases) {
    EXPECT_EQ(dumpChunk(pairedAcrossFileEnding(c.before, c.ignore, Pairing::plain)),
              dumpChunk(c.after))
        << c.name;
    EXPECT_EQ(dumpChunk(pairedAcrossFileEnding(c.before, c.ignore, Pairing::reference)),
              dumpChunk(c.after))
        << c.name << " (reference)";
    EXPECT_EQ(dumpChunk(pairedAcrossFileEnding(c.before, c.ignore, Pairing::realigned)),
              dumpChunk(c.realigned.value_or(c.after)))
        << c.name << " (re-aligned)";
  }
}

TEST(FileEndingsTest, MarkersKeepTheirBytes) {
  // What follows a marker's text in the input (a CR) is written back with it.
  auto marker = [](const char* rest) { return TDiffLine{TLineText(rest), ltMissingNewLine}; };
  TChunk paired = chunkOf(1, 1, 1, 1, {"-a", "+a "});
  paired.lines.insert(paired.lines.begin() + 1, marker("\r"));
  TChunk want = chunkOf(1, 1, 1, 1, {" a"});
  want.lines.push_back(marker("\r"));
  EXPECT_EQ(pairedAcrossFileEnding(paired, {wsEnd}, Pairing::plain), want);
  // Markers that are not all where they apply stay as they are, bytes and all.
  TChunk elsewhere = chunkOf(1, 1, 1, 1, {"-a", "+a"});
  elsewhere.lines.insert(elsewhere.lines.begin() + 1, marker("\r"));
  elsewhere.lines.push_back(marker("\r"));
  elsewhere.lines.push_back(marker("\r"));
  TChunk taken = elsewhere;
  EXPECT_FALSE(takeFileEndings(taken).oldUnended);
  EXPECT_EQ(taken, elsewhere);
}

// The texts of one side of a chunk, each with whether a marker follows it.
std::vector<std::pair<std::string, bool>> sideOf(const TChunk& chunk, bool oldSide) {
  std::vector<std::pair<std::string, bool>> side;
  bool previousOnSide = false;
  for (const TDiffLine& line : chunk.lines) {
    if (line.lineType == ltMissingNewLine) {
      if (previousOnSide) side.back().second = true;
      continue;
    }
    previousOnSide = oldSide ? isOldSide(line.lineType) : isNewSide(line.lineType);
    if (previousOnSide) side.emplace_back(line.text.view(), false);
  }
  return side;
}

size_t changesOf(const TChunk& chunk) {
  size_t changes = 0;
  for (const TDiffLine& line : chunk.lines)
    changes += line.lineType == ltOld || line.lineType == ltNew;
  return changes;
}

// Whether every marker follows a line that is the last of each side it is on, as a diff
// program writes them, so that the chunk applies.
bool markersWhereTheyApply(const TChunk& chunk) {
  const auto& lines = chunk.lines;
  for (size_t k = 0; k < lines.size(); ++k) {
    if (lines[k].lineType != ltMissingNewLine) continue;
    if (k == 0 || lines[k - 1].lineType == ltMissingNewLine) return false;
    const TLineType before = lines[k - 1].lineType;
    for (size_t later = k + 1; later < lines.size(); ++later) {
      const TLineType type = lines[later].lineType;
      if ((isOldSide(before) && isOldSide(type)) || (isNewSide(before) && isNewSide(type)))
        return false;
    }
  }
  return true;
}

// The fewest changes between the sides when a change of the final newline is whitespace and
// an old side without it ends only where the new side ends, by a full table.
size_t fewestChangesAcrossEnding(const TChunk& chunk, TWhiteSpaceIgnore ignore) {
  const auto a = sideOf(chunk, true);
  const auto b = sideOf(chunk, false);
  const bool unended = !a.empty() && a.back().second;
  auto same = [&](size_t i, size_t j) {
    return linesEqual(a[i].first, b[j].first, ignore) &&
           (!unended || i + 1 < a.size() || j + 1 == b.size());
  };
  std::vector<size_t> row(b.size() + 1, 0);
  std::vector<size_t> next(b.size() + 1, 0);
  for (size_t i = a.size(); i-- > 0;) {
    for (size_t j = b.size(); j-- > 0;)
      next[j] = same(i, j) ? row[j + 1] + 1 : std::max(row[j], next[j + 1]);
    std::swap(row, next);
  }
  return a.size() + b.size() - 2 * row[0];
}

// A chunk of random lines, with markers where a diff program puts them.
TChunk randomChunkWithEndings(std::mt19937& random) {
  const char* texts[] = {"a", "b", "a b"};
  const char* blanks[] = {"", " ", "\t"};
  TChunk chunk;
  const size_t length = 1 + random() % 9;
  size_t lastOld = SIZE_MAX;
  size_t lastNew = SIZE_MAX;
  for (size_t k = 0; k < length; ++k) {
    const TLineType type = static_cast<TLineType>(random() % 3);
    chunk.lines.push_back(
        {TLineText(std::string(blanks[random() % 3]) + texts[random() % 3]), type});
    chunk.oldCount += isOldSide(type);
    chunk.newCount += isNewSide(type);
    if (isOldSide(type)) lastOld = k;
    if (isNewSide(type)) lastNew = k;
  }
  // An unchanged line ends both sides or neither.
  auto mayEnd = [&](size_t last, size_t other) {
    return last != SIZE_MAX && (chunk.lines[last].lineType != ltBoth || last == other);
  };
  const bool oldUnended = mayEnd(lastOld, lastNew) && random() % 2;
  const bool newUnended =
      mayEnd(lastNew, lastOld) && (lastNew == lastOld ? oldUnended : random() % 2 == 1);
  auto markAfter = [&](size_t at) {
    chunk.lines.insert(chunk.lines.begin() + static_cast<ptrdiff_t>(at + 1),
                       {TLineText(), ltMissingNewLine});
  };
  // The later one first, so that the earlier position still holds.
  const bool newLater = lastNew != SIZE_MAX && (lastOld == SIZE_MAX || lastNew > lastOld);
  if (newUnended && newLater) markAfter(lastNew);
  if (oldUnended) markAfter(lastOld);
  if (newUnended && !newLater && lastNew != lastOld) markAfter(lastNew);
  return chunk;
}

TEST(FileEndingsTest, RandomChunksApplyAndTheReAlignmentFindsTheFewestChanges) {
  std::mt19937 random(20261226);
  const TWhiteSpaceIgnore everyChoice[] = {
      {}, {wsStart, wsEnd}, {wsEnd}, {wsStart, wsEnd, wsInner}};
  int acrossEnding = 0;
  for (int round = 0; round < 4000; ++round) {
    const TChunk chunk = randomChunkWithEndings(random);
    const TWhiteSpaceIgnore ignore = everyChoice[random() % 4];
    const TChunk plain = pairedAcrossFileEnding(chunk, ignore, Pairing::plain);
    const TChunk realigned = pairedAcrossFileEnding(chunk, ignore, Pairing::realigned);
    for (const TChunk* result : {&plain, &realigned}) {
      const std::string name = dumpChunk(chunk) + "paired:\n" + dumpChunk(*result);
      ASSERT_TRUE(markersWhereTheyApply(*result)) << name;
      // The old side stays as it was, its ending included; the new side is the same up to
      // whitespace and its final newline.
      EXPECT_EQ(sideOf(*result, true), sideOf(chunk, true)) << name;
      const auto madeNew = sideOf(*result, false);
      const auto wantedNew = sideOf(chunk, false);
      ASSERT_EQ(madeNew.size(), wantedNew.size()) << name;
      for (size_t k = 0; k < madeNew.size(); ++k) {
        EXPECT_TRUE(linesEqual(madeNew[k].first, wantedNew[k].first, ignore))
            << name << " line " << k;
      }
      EXPECT_EQ(counterDisagreement(*result), counterDisagreement(chunk)) << name;
    }
    EXPECT_LE(changesOf(realigned), changesOf(plain)) << dumpChunk(chunk);
    EXPECT_EQ(changesOf(realigned), fewestChangesAcrossEnding(chunk, ignore))
        << dumpChunk(chunk) << dumpChunk(realigned);
    // The re-alignment's result is a fixed point: read again, it gives itself.
    EXPECT_EQ(dumpChunk(pairedAcrossFileEnding(realigned, ignore, Pairing::realigned)),
              dumpChunk(realigned))
        << dumpChunk(chunk);
    // What the markers left in place keep apart.
    TChunk inPlace = chunk;
    realignLines(inPlace, ignore);
    acrossEnding += changesOf(realigned) < changesOf(inPlace);
  }
  // The chunks are made so that lines pair across a marker in a good share of them.
  EXPECT_GT(acrossEnding, 150);
}

}  // namespace
}  // namespace diffscrub
