#include "driver/option_set.h"

#include <algorithm>

#include "diffreader/diff_filtering.h"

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
constexpr const char* realignLinesOption = "realign-lines";
constexpr const char* ignoreInnerWhitespaceOption = "ignore-inner-whitespace";
constexpr const char* ignoreFileEndingOption = "ignore-file-ending";
constexpr const char* threadsOption = "threads";

}  // namespace

void declareProgramOptions(TCommandLineReader& reader) {
  reader.declareFlag(
      stripIdenticalLinesOption,
      "If unmodified lines are stored as modified, they are converted to unmodified ones", true);
  reader.declareFlag(stripUnmodifiedChunksOption, "Removes chunks which aren't modified", true);
  reader.declareFlag(stripUnmodifiedFilesOption,
                     "Remove files which aren't modified (implies strip-unmodified-chunks)", true);
  reader.declareFlag(stripFileEndingOption, "Don't care if the file ends with a new line", true);
  reader.declareFlag(ignoreStartingWhitespaceOption, "Ignore change of white space at line start",
                     true);
  reader.declareFlag(ignoreEndingWhitespaceOption, "Ignore change of white space at line end",
                     true);
  reader.declareInt(maxUnchangedLinesOption,
                    "Removes unmodified lines at the start/end of a chunk if there are more (use "
                    "-1 for infinity)",
                    3);
  reader.declareFlag(verboseReadFilesOption,
                     "Prints a list of all files contained in the diff while reading", true);
  reader.declareFlag(verboseReadChunksOption, "Prints a list of all chunks contained in the diff",
                     false);
  reader.declareFlag(realignLinesOption,
                     "Finds unmodified lines stored as modified anywhere in a chunk, by aligning "
                     "its old and new lines afresh",
                     false);
  reader.declareFlag(ignoreInnerWhitespaceOption, "Ignore change of white space inside a line",
                     false);
  reader.declareFlag(
      ignoreFileEndingOption,
      "Ignore change of the new line at file end, but keep the marker after lines that stay",
      false);
  reader.declareInt(threadsOption,
                    "Reads and cleans file sections on this many threads (0 for each core the "
                    "program may use)",
                    0);
}

unsigned readThreadCount(TCommandLineReader& reader, unsigned cores) {
  const int32_t asked = reader.readInt(threadsOption);
  if (asked <= 0) return cores;
  return std::min(static_cast<unsigned>(asked), cores);
}

TGlobalDiffReadFlags readVerbosity(TCommandLineReader& reader) {
  TGlobalDiffReadFlags flags;
  if (reader.readFlag(verboseReadFilesOption)) flags.insert(gfVerboseOutputFileNames);
  if (reader.readFlag(verboseReadChunksOption)) flags.insert(gfVerboseOutputChunks);
  return flags;
}

TFilterSettings readFilterSettings(TCommandLineReader& reader) {
  TFilterSettings settings;
  // Markers that pair as whitespace are kept, whatever strip-file-ending says.
  const bool ignoreFileEnding = reader.readFlag(ignoreFileEndingOption);
  settings.stripMarkers = !ignoreFileEnding && reader.readFlag(stripFileEndingOption);
  settings.stripIdentical = reader.readFlag(stripIdenticalLinesOption);
  if (settings.stripIdentical) {
    settings.pairFileEndings = ignoreFileEnding;
    // Read only here: without identical-line stripping the two have no effect.
    if (reader.readFlag(ignoreStartingWhitespaceOption)) settings.ignore.insert(wsStart);
    if (reader.readFlag(ignoreEndingWhitespaceOption)) settings.ignore.insert(wsEnd);
    if (reader.readFlag(ignoreInnerWhitespaceOption)) settings.ignore.insert(wsInner);
    settings.realign = reader.readFlag(realignLinesOption);
  }
  settings.stripFiles = reader.readFlag(stripUnmodifiedFilesOption);
  settings.stripChunks = reader.readFlag(stripUnmodifiedChunksOption) || settings.stripFiles;
  // Values below -1 reach the pass, which takes every negative maximum as no limit.
  settings.maximum = reader.readInt(maxUnchangedLinesOption);
  return settings;
}

// The order is fixed: markers go first, so that a line that differed only by its missing
// final newline pairs (or, with ignore-file-ending, are out of the way only while lines pair,
// and come back after the lines that end their files); only chunks that keep a change are
// trimmed; the context is balanced once it is trimmed, against the shape each chunk had as
// read, and the headings follow the lines cut before a change as the section made its
// headings as read; files go last. Every pass works on one file at a time and never looks at
// another, so each file can be taken through all of them, while its lines are still in the
// cache, with the same result as running each pass over the whole diff in turn.
bool TSectionCleaner::clean(TDiffFileEntry& entry) {
  noteContextShape(entry.diff, contextSeen_);
  noteHeadingStyle(entry);
  onEachChunk(entry.diff, [this](TChunk& chunk) {
    // The reader keeps a chunk as read only where these passes leave it as it stands.
    if (chunk.keptAsRead) return;
    if (settings_.stripMarkers) stripFileEnding(chunk);
    if (!settings_.stripIdentical) return;
    if (settings_.pairFileEndings) {
      withFileEndingsAside(
          chunk, [this](TChunk& paired, TOldEnding ending) { pairIdenticalLines(paired, ending); });
    } else {
      pairIdenticalLines(chunk, oeAsWritten);
    }
  });
  if (settings_.stripChunks) stripUnmodifiedChunks(entry.diff);
  trimAndBalanceContext(entry.diff, settings_.maximum);
  return !settings_.stripFiles || !entry.diff.chunks.empty() || isChangeInItself(entry);
}

// Identical-line stripping of one chunk, by the plain pass or by re-alignment.
void TSectionCleaner::pairIdenticalLines(TChunk& chunk, TOldEnding ending) {
  const size_t lines = chunk.lines.size();
  if (settings_.realign) {
    realignLines(chunk, settings_.ignore, ending, workspace_);
  } else {
    stripIdenticalLines(chunk, settings_.ignore, ending, workspace_.pairing);
  }
  workspace_.afterChunk(lines);
}

TKeptHunkRule keptHunkRuleOf(const TFilterSettings& settings) {
  TKeptHunkRule rule;
  // Re-alignment may pair any removed line with any added one, which most hunks have.
  rule.keeps = settings.keepHunksAsRead && !settings.realign;
  rule.pairs = settings.stripIdentical;
  rule.dropsMarkers = settings.stripMarkers;
  rule.ignore = settings.ignore;
  return rule;
}

void runSelectedFilters(TCommandLineReader& reader, TMultipleDiffFiles& diff) {
  TSectionCleaner cleaner(readFilterSettings(reader));
  for (size_t k = 0; k < diff.size(); ++k) {
    if (k + 1 < diff.size()) prefetchTexts(diff[k + 1].diff);
    cleaner.clean(diff[k]);
  }
  if (cleaner.settings().stripFiles) stripUnmodifiedFiles(diff);
}

}  // namespace diffscrub
