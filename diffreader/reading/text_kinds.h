#pragma once

// What the scan for sections learns from the lines of text around them: notices that diff
// tools write about files, the diffstat that a mail puts before its patch, and the signs of
// an input that holds a diff no reader can see.

#include <optional>
#include <string_view>

#include "diffreader/diff_model.h"
#include "diffreader/model/line_grammar.h"

namespace diffscrub {

// Whether a line is one that a diff tool writes about files instead of a section: "Only in X:
// Y", "Binary files X and Y differ", "Files X and Y differ", "File X is a T while file Y is a
// U", "Binary file X has changed", "Submodule X a..b:". Such a line is a difference of its own.
bool isNoticeLine(std::string_view line);

// Whether a line may stand in a mail's diffstat, between its "---" line and its patch: the
// lines of the files and the summary begin with a blank, and an empty line ends it.
inline bool isDiffstatLine(std::string_view line) {
  return line.empty() || line.front() == ' ' || line == "\r";
}

// Why an input without any section cannot be read as a diff, judged from its text (all of the
// input, kept as stretches), or nothing when it is plain text: the end of the report "No diff
// found in the input: ".
std::optional<std::string_view> unreadableDiffReason(const TVerbatimLines& text, char lineEnd);

}  // namespace diffscrub
