#include "diffreader/reading/section_sink.h"

namespace diffscrub {

TDiffFileEntry& startTextEntry(TDiffFileSink& sink) {
  TDiffFileEntry& text = sink.start();
  text.form = sfText;
  text.hasFileLines = false;
  text.changeInItself = true;
  return text;
}

void appendTextLine(TVerbatimLines& stretches, const TTextInput& input, std::string_view line) {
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

}  // namespace diffscrub
