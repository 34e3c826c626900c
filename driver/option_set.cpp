#include "driver/option_set.h"

#include "diffreader/diff_filtering.h"
#include "diffreader/text_prefetch.h"

namespace diffscrub {

namespace {

constexpr const char* stripIdenticalLinesOption = "strip-identical-lines";
constexpr const char* stripUnmodifiedChunksOption = "strip-unmodified-chunks";
constexpr const char* stripUnmodifiedFilesOption = "strip-unmodified-files";
constexpr const char* stripFileEndingOption = "strip-file-ending";
constexpr const char* ignoreStartingWhitespaceOption = "ignore-starting-whitespace";
constexpr const char* ignoreEndingWhitespaceOption = "ignore-ending-whitespace";
constexpr const char* maxUnchangedLinesOption = "max-unchanged-lines";
constexpr const char* verboseReadFilesOption = "verbose-read-files";
constexpr const char* verboseReadChunksOption = "verbose-read-chunks";

// The value of max-unchanged-lines that switches trimming off.
constexpr int32_t noLimit = -1;

}  // namespace

void declareProgramOptions(TCommandLineReader& reader) {
  reader.declareFlag(stripIdenticalLinesOption,
                     "If unmodified lines are stored as modified, they are converted to unmodified ones", true);
  reader.declareFlag(stripUnmodifiedChunksOption, "Removes chunks which aren't modified", true);
  reader.declareFlag(stripUnmodifiedFilesOption,
                     "Remove files which aren't modified (implies strip-unmodified-chunks)", true);
  reader.declareFlag(stripFileEndingOption, "Don't care if the file ends with a new line", true);
  reader.declareFlag(ignoreStartingWhitespaceOption, "Ignore change of white space at line start", true);
  reader.declareFlag(ignoreEndingWhitespaceOption, "Ignore change of white space at line end", true);
  reader.declareInt(maxUnchangedLinesOption,
                    "Removes unmodified lines at the start/end of a chunk if there are more (use -1 for infinity)", 3);
  reader.declareFlag(verboseReadFilesOption, "Prints a list of all files contained in the diff while reading", true);
  reader.declareFlag(verboseReadChunksOption, "Prints a list of all chunks contained in the diff", false);
}

TGlobalDiffReadFlags readVerbosity(TCommandLineReader& reader) {
  TGlobalDiffReadFlags flags;
  if (reader.readFlag(verboseReadFilesOption)) flags.insert(gfVerboseOutputFileNames);
  if (reader.readFlag(verboseReadChunksOption)) flags.insert(gfVerboseOutputChunks);
  return flags;
}

void runSelectedFilters(TCommandLineReader& reader, TMultipleDiffFiles& diff) {
  const bool stripMarkers = reader.readFlag(stripFileEndingOption);
  const bool stripIdentical = reader.readFlag(stripIdenticalLinesOption);
  TWhiteSpaceIgnore ignore;
  if (stripIdentical) {
    // Read only here: without identical-line stripping the two have no effect.
    if (reader.readFlag(ignoreStartingWhitespaceOption)) ignore.insert(wsStart);
    if (reader.readFlag(ignoreEndingWhitespaceOption)) ignore.insert(wsEnd);
  }
  const bool stripFiles = reader.readFlag(stripUnmodifiedFilesOption);
  const bool stripChunks = reader.readFlag(stripUnmodifiedChunksOption) || stripFiles;
  // Values below -1 reach the pass, which takes every negative maximum as no limit.
  const int32_t maximum = reader.readInt(maxUnchangedLinesOption);

  // The order is fixed: markers go first, so that a line that differed only by its missing
  // final newline pairs; only chunks that keep a change are trimmed; files go last. Every
  // pass works on one file at a time and never looks at another, so each file is taken
  // through all of them while its lines are still in the cache, with the same result as
  // running each pass over the whole diff in turn.
  for (size_t k = 0; k < diff.size(); ++k) {
    TDiffFileEntry& entry = diff[k];
    if (k + 1 < diff.size()) prefetchTexts(diff[k + 1].diff);
    for (TChunk& chunk : entry.diff.chunks) {
      if (stripMarkers) stripFileEnding(chunk);
      if (stripIdentical) stripIdenticalLines(chunk, ignore);
    }
    if (stripChunks) stripUnmodifiedChunks(entry.diff);
    if (maximum != noLimit) limitUnchangedLines(entry.diff, maximum);
  }
  if (stripFiles) stripUnmodifiedFiles(diff);
}

}  // namespace diffscrub
