#pragma once

// Where the reader puts the sections it reads, and the text between them.

#include <string_view>

#include "diffreader/diff_model.h"
#include "runtime/text_input.h"

namespace diffscrub {

// Where the reader puts the sections it reads, one after the other: it asks for an empty
// entry, fills it, and says when it is complete. An entry left unfinished, when reading fails
// or when the reader asks for another entry or ends instead, is never used.
class TDiffFileSink {
 public:
  virtual ~TDiffFileSink() = default;
  // An empty entry for the next section, valid until finish().
  virtual TDiffFileEntry& start() = 0;
  // The entry that start() gave is complete.
  virtual void finish() = 0;
};

// Where a section ended: the input stands at the line after it, if there is one; this says
// whether that line comes right after a hunk.
struct TSectionEnd {
  bool afterHunk = false;
};

// Starts an entry for text outside any section: kept as it stands, and never dropped.
TDiffFileEntry& startTextEntry(TDiffFileSink& sink);

// Appends a line of text, its line end included, to the stretches of a text entry: where it
// follows the last stretch in the input, that stretch grows over it, so that text costs
// nothing a line.
void appendTextLine(TVerbatimLines& stretches, const TTextInput& input, std::string_view line);

}  // namespace diffscrub
