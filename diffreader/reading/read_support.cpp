#include "diffreader/reading/read_support.h"

namespace diffscrub {

TGlobalDiffReadFlags globalDiffReadFlags;

TDiffFileEntry& startTextEntry(TDiffFileSink& sink) {
  TDiffFileEntry& text = sink.start();
  text.form = sfText;
  text.hasFileLines = false;
  text.changeInItself = true;
  return text;
}

std::string_view sectionPath(std::string_view oldFile, std::string_view newFile) {
  auto name = [](std::string_view file) {
    file = withoutCr(file);
    return file.substr(0, file.find('\t'));
  };
  return name(newFile) == "/dev/null" ? name(oldFile) : name(newFile);
}

void reportSection(TextOutput& progress, std::string_view name) {
  if (!globalDiffReadFlags.contains(gfVerboseOutputFileNames)) return;
  progress.write("Read diff for ");
  progress.writeLine(name);
}

}  // namespace diffscrub
