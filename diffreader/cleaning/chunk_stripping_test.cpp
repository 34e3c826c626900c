/*
 * Checks the removal of end-of-file markers, unchanged chunks and empty file entries on small
 * diffs built by hand. The passes build on each other: a file entry can go only once its chunks
 * are gone. Results are mostly compared as whole chunks or lists, so a wrong counter or a changed
 * order fails as well.
 */
#include <gtest/gtest.h>

#include "diffreader/diff_filtering.h"
#include "diffreader/testing/diff_dump.h"

namespace diffscrub {
namespace {

TEST(StripFileEndingTest, RemovesEveryMarkerAndKeepsTheCounters) {
  TChunk chunk = chunkOf(3, 1, 3, 1, {"-a", "\\", "+a"});
  stripFileEnding(chunk);
  EXPECT_EQ(chunk, chunkOf(3, 1, 3, 1, {"-a", "+a"}));
  // With no whitespace option set, equal texts still merge. The single context line counts once on
  // each side, so both counts stay 1.
  stripIdenticalLines(chunk, {});
  EXPECT_EQ(chunk, chunkOf(3, 1, 3, 1, {" a"}));

  TDiffFile file{
      "a", "b", {chunkOf(1, 2, 1, 1, {"\\", " x", "-y", "\\"}), chunkOf(7, 0, 7, 1, {"+z", "\\"})}};
  stripFileEnding(file);
  EXPECT_EQ(file.chunks[0], chunkOf(1, 2, 1, 1, {" x", "-y"}));
  EXPECT_EQ(file.chunks[1], chunkOf(7, 0, 7, 1, {"+z"}));
}

TEST(IsUnmodifiedChunkTest, OnlyRemovedAndAddedLinesAreChanges) {
  EXPECT_TRUE(isUnmodifiedChunk(chunkOf(1, 1, 1, 1, {" a", "\\"})));
  // A chunk without lines has no change in it either, so it counts as unmodified.
  EXPECT_TRUE(isUnmodifiedChunk(chunkOf(0, 0, 0, 0, {})));
  EXPECT_FALSE(isUnmodifiedChunk(chunkOf(1, 1, 1, 0, {" a", "-b"})));
  EXPECT_FALSE(isUnmodifiedChunk(chunkOf(1, 0, 1, 1, {"+b"})));
}

TEST(StripUnmodifiedTest, ChunksGoFirstThenFilesWithoutChunks) {
  const TChunk changed = chunkOf(20, 1, 20, 1, {"-x", "+y"});
  TMultipleDiffFiles files = {
      {"a", {"a", "a", {chunkOf(1, 1, 1, 1, {" a"}), changed, chunkOf(30, 0, 30, 0, {}), changed}}},
      {"b", {"b", "b", {chunkOf(1, 1, 1, 1, {" b", "\\"})}}},
      {"c", {"c", "c", {}}},
      {"d", {"d", "d", {changed}}},
  };
  stripUnmodifiedChunks(files);
  // Stripping chunks leaves the entries in place: "b" has lost its only chunk but keeps its file
  // names.
  ASSERT_EQ(files.size(), 4u);
  EXPECT_EQ(files[0].diff.chunks, (TChunks{changed, changed}));
  EXPECT_TRUE(files[1].diff.chunks.empty());
  EXPECT_EQ(files[1].diff.oldFile, "b");
  stripUnmodifiedFiles(files);
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[0].indexName, "a");
  EXPECT_EQ(files[1].indexName, "d");
  // Without their chunks the two remaining entries are no longer held by anything, so the same
  // pass now removes them.
  files[0].diff.chunks.clear();
  files[1].diff.chunks.clear();
  stripUnmodifiedFiles(files);
  EXPECT_TRUE(files.empty());
}

TEST(DeleteTest, RemovesOneElementAndKeepsTheOrder) {
  TDiffFile file{
      "a", "a", {chunkOf(1, 0, 1, 0, {}), chunkOf(2, 0, 2, 0, {}), chunkOf(3, 0, 3, 0, {})}};
  deleteChunk(file, 1);
  EXPECT_EQ(file.chunks, (TChunks{chunkOf(1, 0, 1, 0, {}), chunkOf(3, 0, 3, 0, {})}));
  TMultipleDiffFiles files = {{"x", {}}, {"y", {}}, {"z", {}}};
  deleteFileEntry(files, 0);
  EXPECT_EQ(files, (TMultipleDiffFiles{{"y", {}}, {"z", {}}}));
}

}  // namespace
}  // namespace diffscrub
