#include "diffreader/reading/read_support.h"

namespace diffscrub {

TGlobalDiffReadFlags globalDiffReadFlags;

void reportSection(TextOutput& progress, std::string_view name) {
  if (!globalDiffReadFlags.contains(gfVerboseOutputFileNames)) return;
  progress.write("Read diff for ");
  progress.writeLine(name);
}

}  // namespace diffscrub
