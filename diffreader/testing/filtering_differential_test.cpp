// The real passes against their step-by-step reference on many generated chunks: the lines
// and all four header numbers must come out the same.

#include <gtest/gtest.h>

#include <random>

#include "diffreader/diff_filtering.h"
#include "diffreader/testing/diff_dump.h"
#include "diffreader/testing/filtering_reference.h"

namespace diffscrub {
namespace {

// Few texts with whitespace variants, so that equal pairs, swaps and exchanges are common.
std::string randomText(std::mt19937& random) {
  static const char* const cores[] = {"a", "b", "c", ""};
  static const char* const edges[] = {"", "", " ", "\t", "  "};
  // The array comes by reference because std::size needs its length; by value it would decay to a
  // pointer.
  auto pick = [&](auto& options) { return options[random() % std::size(options)]; };
  return std::string(pick(edges)) + pick(cores) + pick(edges);
}

TChunk randomChunk(std::mt19937& random) {
  TChunk chunk;
  size_t count = random() % 14;
  for (size_t k = 0; k < count; ++k) {
    unsigned roll = random() % 20;
    // Of 20 rolls, 7 give a removed line, 6 an added one, 6 an unchanged one and 1 a marker, which
    // may stand anywhere, even first.
    TLineType type = roll < 7 ? ltOld : roll < 13 ? ltNew : roll < 19 ? ltBoth : ltMissingNewLine;
    chunk.lines.push_back({TLineText(type == ltMissingNewLine ? "" : randomText(random)), type});
  }
  chunk.oldStart = static_cast<int32_t>(random() % 50);
  chunk.newStart = static_cast<int32_t>(random() % 50);
  // The counts are still 0 here, so three lines on the old side give -3, which the negation below
  // turns into 3. Setting a count earlier would spoil this.
  auto [oldOff, newOff] = counterDisagreement(chunk);
  // Mostly counters that agree with the lines, sometimes ones that do not.
  int32_t skew = random() % 4 == 0 ? static_cast<int32_t>(random() % 7) - 3 : 0;
  // The old count takes the skew of -3 to 3, the new count only half the time, so they are off
  // together or the old one alone. A count can turn negative.
  chunk.oldCount = -oldOff + skew;
  chunk.newCount = -newOff + (random() % 2 ? skew : 0);
  return chunk;
}

const TWhiteSpaceIgnore everyIgnore[] = {{}, {wsStart}, {wsEnd}, {wsStart, wsEnd}};

TEST(FilteringDifferentialTest, StripIdenticalLinesMatchesTheReference) {
  std::mt19937 random(20261222);
  for (int round = 0; round < 20000; ++round) {
    const TChunk input = randomChunk(random);
    for (TWhiteSpaceIgnore ignore : everyIgnore) {
      for (TOldEnding ending : {oeAsWritten, oeUnended}) {
        TChunk fast = input;
        stripIdenticalLines(fast, ignore, ending);
        TChunk literal = input;
        reference::stripIdenticalLines(literal, ignore, ending);
        ASSERT_EQ(fast, literal) << "input:" << testing::PrintToString(input) << " ending "
                                 << ending;
        // Checked apart from the reference, since both could share a mistake: a count may change
        // only by the lines that join or leave its side, even where it was wrong before.
        ASSERT_EQ(counterDisagreement(fast), counterDisagreement(input));
      }
    }
  }
}

TEST(FilteringDifferentialTest, ThePassesInTheirOrderMatchTheReference) {
  std::mt19937 random(7);
  for (int round = 0; round < 3000; ++round) {
    TMultipleDiffFiles input;
    for (size_t file = random() % 4; file > 0; --file) {
      TDiffFileEntry& entry = input.emplace_back();
      entry.indexName = std::to_string(file);
      // Now and then a section that is a change in itself, which must outlive its chunks.
      entry.changeInItself = random() % 5 == 0;
      for (size_t chunk = random() % 4; chunk > 0; --chunk)
        entry.diff.chunks.push_back(randomChunk(random));
    }
    TWhiteSpaceIgnore ignore = everyIgnore[random() % 4];
    int32_t maximum = static_cast<int32_t>(random() % 6);
    bool stripMarkers = random() % 2;

    TMultipleDiffFiles fast = input;
    // Markers go first because one after an added line keeps that line from pairing.
    if (stripMarkers) stripFileEnding(fast);
    stripIdenticalLines(fast, ignore);
    stripUnmodifiedChunks(fast);
    limitUnchangedLines(fast, maximum);
    stripUnmodifiedFiles(fast);

    TMultipleDiffFiles literal = input;
    for (TDiffFileEntry& entry : literal) {
      for (TChunk& chunk : entry.diff.chunks) {
        if (stripMarkers) reference::stripFileEnding(chunk);
        reference::stripIdenticalLines(chunk, ignore);
      }
      // Stands between the two loops because it removes chunks, which must not happen while a loop
      // runs over them.
      reference::stripUnmodifiedChunks(entry.diff);
      for (TChunk& chunk : entry.diff.chunks) reference::limitUnchangedLines(chunk, maximum);
    }
    reference::stripUnmodifiedFiles(literal);

    // Dumps leave out a marker's text, but randomChunk makes it empty, so no difference between
    // lines is lost.
    ASSERT_EQ(dumpDiff(fast), dumpDiff(literal)) << "input:\n" << dumpDiff(input);
  }
}

}  // namespace
}  // namespace diffscrub
