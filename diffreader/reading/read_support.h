#pragma once

// What every form reader shares: the parse error, the progress flags and lines, where the
// sections go, and how a piece of an input line is kept in the model.

#include <optional>
#include <string>
#include <string_view>

#include "diffreader/diff_model.h"
#include "diffreader/model/line_grammar.h"
#include "runtime/ascii.h"
#include "runtime/enum_set.h"
#include "runtime/exception.h"
#include "runtime/input_stream.h"
#include "runtime/output_stream.h"

namespace diffscrub {

// Malformed diff input; the message names what was expected and quotes what was found.
class EParseException : public Exception {
 public:
  explicit EParseException(std::string message)
      : Exception("EParseException", std::move(message)) {}
};

// Which progress lines the reader writes while it reads.
enum TGlobalDiffReadFlag {
  gfVerboseOutputFileNames,  // one line per file section of a multi-file diff
  gfVerboseOutputChunks,     // one line per chunk header
};
using TGlobalDiffReadFlags = EnumSet<TGlobalDiffReadFlag>;

// Set by the driver before it reads; empty at start.
extern TGlobalDiffReadFlags globalDiffReadFlags;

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

// Whether `line` begins with `prefix`, ASCII letters compared without regard to case.
inline bool beginsWith(std::string_view line, std::string_view prefix) {
  return beginsWithIgnoringAsciiCase(line, prefix);
}

// Whether `line` is the marker "\\ No newline at end of file", with the CR of its end where
// only LF ends lines.
inline bool isMarkerLine(std::string_view line) { return withoutCr(line) == missingNewLineMarker; }

// A parse error's message: what was expected, then what was found. A line found is quoted
// without the CR of its line end.
inline std::string joined(std::string_view expected, std::string_view found) {
  found = withoutCr(found);
  std::string text;
  text.reserve(expected.size() + found.size());
  text.append(expected).append(found);
  return text;
}


// Starts an entry for text outside any section: kept as it stands, and never dropped.
TDiffFileEntry& startTextEntry(TDiffFileSink& sink);

// Appends a line of text, its line end included, to the stretches of a text entry: where it
// follows the last stretch in the input, that stretch grows over it, so that text costs
// nothing a line.
void appendTextLine(TVerbatimLines& stretches, const TextInput& input, std::string_view line);

// The name that a section of a plain or recursive diff goes by in its progress line: what its
// "+++ " line names up to a tab, prefixes kept, or its "--- " line's when that is /dev/null.
std::string_view sectionPath(std::string_view oldFile, std::string_view newFile);

// The progress line of a file section, "Read diff for NAME", when the flags ask for it.
void reportSection(TextOutput& progress, std::string_view name);

}  // namespace diffscrub
