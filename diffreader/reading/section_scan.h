#pragma once

// The reader's entry. An input is text and sections in any order: between sections the reader
// looks for the line that starts the next one, and each section is read by its own form's
// reader; every other line is text, kept where it stands.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "diffreader/diff_model.h"
#include "diffreader/reading/parse_error.h"
#include "diffreader/reading/progress_lines.h"
#include "diffreader/reading/section_sink.h"
#include "runtime/standard_streams.h"
#include "runtime/text_input.h"
#include "runtime/text_output.h"

namespace diffscrub {

// What the passes after the reader do, as far as it keeps hunks as read (cleaning/kept_hunks).
struct TKeptHunkRule;

// Reads a whole diff section by section into `sink`. Progress lines go to `progress`.
void readDiffFiles(TTextInput& input, TDiffFileSink& sink, TTextOutput& progress = standardError());

// Whether `line`, with `next` after it, starts a section whatever came before it: it does
// wherever the reader looks for a section, and no section reads it as one of its own but one
// that runs to the next Index line (a property block). Where the reader meets such a line, it
// stands as if the input began there after some sections.
inline bool startsSectionWhateverCameBefore(std::string_view line,
                                            std::optional<std::string_view> next) {
  return beginsGitDiffLine(line) || (beginsWith(line, "Index:") && next && isSeparatorLine(*next));
}

// A part of the diff to read, for readers that split the input at lines that start a section
// whatever came before them.
struct TScanRange {
  // The input starts at such a line, after sections read elsewhere.
  bool continues = false;
  // Its line ends have been chosen for the whole input.
  bool lineEndsChosen = false;
  // Reading stops before the first such line that it meets outside a section once this many
  // bytes are taken.
  size_t stopAt = SIZE_MAX;
};

// Where reading a part stopped, and what the part told of the diff.
struct TScanStop {
  size_t at = 0;       // bytes taken: before a line that starts a section, or all of them
  bool atEnd = false;  // the input is read to its end
  // The name of the first section for its progress line, where that is the part's only
  // section and a "--- " one: it is named once another section follows.
  std::optional<std::string> unnamedFirst;
};

// Reads the part of a diff that `range` gives, section by section into `sink`, as readDiffFiles
// would read it there; text before the line where it stops is complete. The hunks that the
// passes of `kept` leave as they stand are kept as read.
TScanStop readDiffFilesIn(TTextInput& input, TDiffFileSink& sink, TTextOutput& progress,
                          TScanRange range, const TKeptHunkRule& kept);

// Reads a whole diff into `result`, replacing what it held. Progress lines go to `progress`.
void readMultipleDiffFiles(TTextInput& input, TMultipleDiffFiles& result,
                           TTextOutput& progress = standardError());
// The same, with the hunks that the passes of `kept` leave as they stand kept as read.
void readMultipleDiffFiles(TTextInput& input, TMultipleDiffFiles& result, TTextOutput& progress,
                           const TKeptHunkRule& kept);

}  // namespace diffscrub
