#pragma once

#include "commandline/command_line_reader.h"
#include "diffreader/diff_filtering.h"
#include "diffreader/diff_model.h"
#include "diffreader/diff_reading.h"

namespace diffscrub {

// Declares the program's options on `reader`, in the order the help list shows them: the
// nine it has always had, then the ones added since, so that lists of them only grow at the end.
void declareProgramOptions(TCommandLineReader& reader);

// The reader's progress lines that the two verbosity options select. The first read parses
// the command line, so a malformed one fails here, before any input is read.
TGlobalDiffReadFlags readVerbosity(TCommandLineReader& reader);

// How many threads read and clean the sections: as many as asked, at most `cores`, the cores
// that the program may use; all of them where the option asks for 0 or fewer.
unsigned readThreadCount(TCommandLineReader& reader, unsigned cores);

// The clean-up passes that the options select. These reads cannot fail once the command
// line has been parsed, so they may be made before the input is read.
struct TFilterSettings {
  bool stripMarkers = false;
  bool stripIdentical = false;
  bool realign = false;          // identical lines are found by re-aligning each chunk
  bool pairFileEndings = false;  // markers are out of the way while lines pair, then come back
  TWhiteSpaceIgnore ignore;
  bool stripChunks = false;
  bool stripFiles = false;
  int32_t maximum = -1;  // no limit
  // The reader keeps the hunks that these passes leave as they stand as read: a shortcut that
  // gives the same bytes, off only for the tests that hold it against the passes.
  bool keepHunksAsRead = true;
};
TFilterSettings readFilterSettings(TCommandLineReader& reader);

// What the passes of `settings` do, for the reader to keep the hunks they leave as they stand
// as read.
TKeptHunkRule keptHunkRuleOf(const TFilterSettings& settings);

// Takes file sections through the selected passes in their order: markers, identical lines
// (with the markers out of the way while they pair, where they are kept), unchanged chunks,
// context and its balance. One cleaner takes every section of a run, in input order: what
// the sections before told of the diff's shape goes on to the next. It owns the working
// arrays of the passes, so two cleaners (one for each thread that cleans) never share them.
class TSectionCleaner {
 public:
  explicit TSectionCleaner(const TFilterSettings& settings) : settings_(settings) {}

  // Cleans one section; false when the unchanged-file pass, which comes last, drops it.
  bool clean(TDiffFileEntry& entry);

  const TFilterSettings& settings() const { return settings_; }

  // For a cleaner that takes a part of the diff: what the sections before the part are taken
  // to have told of the diff's shape, and what the part's sections told and relied on.
  void startPart(bool contextBefore) { contextSeen_ = {contextBefore, false, false}; }
  const TContextSeen& contextSeen() const { return contextSeen_; }

 private:
  void pairIdenticalLines(TChunk& chunk, TOldEnding ending);

  const TFilterSettings settings_;
  TContextSeen contextSeen_;      // from section to section
  TCleaningWorkspace workspace_;  // the passes' working arrays, this cleaner's alone
};

// Runs the clean-up passes that the options select over the whole diff, always in the same
// order: markers, identical lines, unchanged chunks, context and its balance, unchanged files.
void runSelectedFilters(TCommandLineReader& reader, TMultipleDiffFiles& diff);

}  // namespace diffscrub
