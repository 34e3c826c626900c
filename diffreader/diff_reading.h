#pragma once

#include <string>
#include <string_view>

#include "diffreader/diff_model.h"
#include "runtime/enum_set.h"
#include "runtime/exception.h"
#include "runtime/input_stream.h"
#include "runtime/output_stream.h"
#include "runtime/standard_streams.h"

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
// entry, fills it, and says when it is complete. An entry left unfinished when reading fails
// is never used.
class TDiffFileSink {
 public:
  virtual ~TDiffFileSink() = default;
  // An empty entry for the next section, valid until finish().
  virtual TDiffFileEntry& start() = 0;
  // The entry that start() gave is complete.
  virtual void finish() = 0;
};

// Reads a whole diff section by section into `sink`. Progress lines go to `progress`.
void readDiffFiles(TextInput& input, TDiffFileSink& sink, TextOutput& progress = standardError());

// Reads a whole single-file or multi-file diff into `result`, replacing what it held.
// Progress lines go to `progress`.
void readMultipleDiffFiles(TextInput& input, TMultipleDiffFiles& result,
                           TextOutput& progress = standardError());

// Reads one file section whose first line has been read already. `lookAhead` receives the
// line that ended the section when it belongs to what follows ("Index: ..."), else "".
void readDiffFile(TextInput& input, std::string_view firstLine, TDiffFile& result,
                  std::string& lookAhead, TextOutput& progress = standardError());
// The same, reading the first line itself and dropping the look-ahead line.
void readDiffFile(TextInput& input, TDiffFile& result, TextOutput& progress = standardError());

// Reads one chunk whose header line has been read already; the body ends when the counts
// of the header are met.
void readChunk(TextInput& input, std::string_view headerLine, TChunk& result,
               TextOutput& progress = standardError());
// The same, reading the header line itself.
void readChunk(TextInput& input, TChunk& result, TextOutput& progress = standardError());

// Whether `line` begins with `prefix`, ASCII letters compared without regard to case.
bool beginsWith(std::string_view line, std::string_view prefix);

}  // namespace diffscrub
