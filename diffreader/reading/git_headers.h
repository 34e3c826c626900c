#pragma once

// What the git form and git's headers inside svn's Index sections share: git's extended header
// lines (their table is the model's), and git's binary patches.

#include <optional>
#include <string_view>

#include "diffreader/diff_model.h"
#include "diffreader/model/git_header_lines.h"
#include "runtime/text_input.h"

namespace diffscrub {

// Whether a mode line names a symbolic link or a submodule, whose one line is a link target or
// a commit id that the passes must not touch (dropping its end-of-file marker would point the
// link elsewhere).
bool namesLinkOrSubmodule(std::string_view modeLine);

// Reads the one or two "literal N" or "delta N" parts that follow a "GIT binary patch" line,
// each a line of its kind and base-85 data lines, with one empty line between the two, into
// `lines`, up to the line after them.
void readGitBinaryBlocks(TTextInput& input, TVerbatimLines& lines);

}  // namespace diffscrub
