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

void appendTextLine(TVerbatimLines& stretches, const TextInput& input, std::string_view line) {
  // Text is written byte for byte: the last line of an input that ends without a line end
  // stays without one.
  if (line.data() == nullptr) return;  // the end of the input, which is no line
  const size_t size = line.size() + (input.endsWithoutTerminator(line) ? 0 : 1);
  if (!stretches.empty()) {
    TLineText& last = stretches.back();
    if (last.data() + last.size() == line.data() && last.lengthenBorrowed(size)) return;
  }
  stretches.push_back(TLineText::borrowing({line.data(), size}));
}

std::string_view sectionPath(std::string_view oldFile, std::string_view newFile) {
  auto name = [](std::string_view file) {
    file = withoutCr(file);
    // Without a tab, find gives npos and the whole line is the name.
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
