/*
 * Picks a section's name out of its file lines, as a view into the caller's text, and writes
 * progress lines gated by one global flag set.
 */
#include "diffreader/reading/progress_lines.h"

#include "diffreader/model/line_grammar.h"

namespace diffscrub {

TGlobalDiffReadFlags globalDiffReadFlags;

std::string_view sectionPath(std::string_view oldFile, std::string_view newFile) {
  auto name = [](std::string_view file) {
    file = withoutCr(file);
    // Without a tab, find gives npos and the whole line stays; "a/x.c\t(revision 5)" gives
    // "a/x.c".
    return file.substr(0, file.find('\t'));
  };
  return name(newFile) == "/dev/null" ? name(oldFile) : name(newFile);
}

void reportSection(TTextOutput& progress, std::string_view name) {
  if (!globalDiffReadFlags.contains(gfVerboseOutputFileNames)) return;
  progress.write("Read diff for ");
  progress.writeLine(name);
}

}  // namespace diffscrub
