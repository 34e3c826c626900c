#pragma once

// The sections that open with their file lines ("--- " then "+++ ", as diff -u writes them, one
// or several one after the other) and the Index sections that svn writes ("Index: name" and a
// line of "=" before the file lines, svn's own blocks around the hunks).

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

// Reads one file section whose first line has been read already. `lookAhead` receives the
// line that ended the section, else "" (the one empty line after a section is its own).
void readDiffFile(TTextInput& input, std::string_view firstLine, TDiffFile& result,
                  std::string& lookAhead, TTextOutput& progress = standardError());
// The same, reading the first line itself and dropping the look-ahead line.
void readDiffFile(TTextInput& input, TDiffFile& result, TTextOutput& progress = standardError());

// Reads a section that opens with its "--- " line, which has been read, into `entry`; the
// "+++ " line follows. With `report`, it is named in a progress line once its file lines
// are read.
TSectionEnd readPlainSection(TTextInput& input, std::string_view oldLine, TDiffFileEntry& entry,
                             bool report, TTextOutput& progress, const TKeptHunkRule& kept);

// Reads an Index section whose index line and separator have been read into `entry`;
// `separatorCr` says whether the separator ended in CR LF.
TSectionEnd readIndexSection(TTextInput& input, std::string_view indexLine, bool separatorCr,
                             TDiffFileEntry& entry, TTextOutput& progress,
                             const TKeptHunkRule& kept);

}  // namespace diffscrub
