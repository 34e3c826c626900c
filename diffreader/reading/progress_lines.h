#pragma once

// The progress lines that the reader writes on standard error, and the flags that ask for them.

#include <string_view>

#include "runtime/enum_set.h"
#include "runtime/text_output.h"

namespace diffscrub {

// Which progress lines the reader writes while it reads.
enum TGlobalDiffReadFlag {
  gfVerboseOutputFileNames,  // one line per file section of a multi-file diff
  gfVerboseOutputChunks,     // one line per chunk header
};
using TGlobalDiffReadFlags = TEnumSet<TGlobalDiffReadFlag>;

// Set by the driver before it reads; empty at start.
extern TGlobalDiffReadFlags globalDiffReadFlags;

// The name that a section of a plain or recursive diff goes by in its progress line: what its
// "+++ " line names up to a tab, prefixes kept, or its "--- " line's when that is /dev/null.
std::string_view sectionPath(std::string_view oldFile, std::string_view newFile);

// The progress line of a file section, "Read diff for NAME", when the flags ask for it.
void reportSection(TTextOutput& progress, std::string_view name);

}  // namespace diffscrub
