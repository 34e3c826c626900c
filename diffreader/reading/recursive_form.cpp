// Reading the recursive form. Sections are told by their "diff " line and the "--- " line
// right after it; the hunks are read as in every form, and the text around them is kept in
// place, as in the git form.

#include "diffreader/reading/recursive_form.h"

#include <optional>

#include "diffreader/reading/hunk_reading.h"

namespace diffscrub {

namespace {

class RecursiveFormReader {
 public:
  RecursiveFormReader(TextInput& input, TDiffFileSink& sink, TextOutput& progress)
      : input_(input), sink_(sink), progress_(progress) {}

  void read(std::string_view firstLine) {
    std::optional<std::string_view> line = firstLine;
    TDiffFileEntry* text = nullptr;
    while (line) {
      if (line->starts_with("diff ")) {
        // Whether a section starts here shows in the next line; the "diff " line is kept
        // meanwhile, as reading on may move it.
        const THeldLine diffLine(input_, *line);
        std::optional<std::string_view> next = nextLine();
        if (next && next->starts_with("--- ")) {
          input_.unreadLine(*next);
          if (text != nullptr) sink_.finish();
          text = nullptr;
          line = readSection(diffLine.view(), sink_.start());
          sink_.finish();
          continue;
        }
        keepAsText(text, diffLine.view());
        line = next;
        continue;
      }
      keepAsText(text, *line);
      line = nextLine();
    }
    if (text != nullptr) sink_.finish();
  }

 private:
  std::optional<std::string_view> nextLine() { return nextLineOf(input_); }

  TLineText kept(std::string_view line) const { return keptText(input_, line); }

  void keepAsText(TDiffFileEntry*& text, std::string_view line) {
    if (text == nullptr) text = &startTextEntry(sink_);
    text->header.push_back(kept(line));
  }

  // Reads one section after its "diff " line; returns the line after it.
  std::optional<std::string_view> readSection(std::string_view diffLine, TDiffFileEntry& entry) {
    entry.form = sfGit;
    entry.header.push_back(kept(diffLine));
    entry.diff.oldFile = kept(input_.readLine().substr(4));
    std::string_view newLine = input_.readLine();
    if (!newLine.starts_with("+++ "))
      throw EParseException(joined("Expected +++ , but got : ", newLine));
    entry.diff.newFile = kept(newLine.substr(4));
    entry.indexName = kept(sectionPath(entry.diff.oldFile, entry.diff.newFile));
    reportSection(progress_, entry.indexName);
    // A line that could only continue a hunk means that the counts are wrong; kept as text, it
    // would change what the patch does.
    return readHunkList(input_, entry.diff.chunks, {.markers = true}, progress_);
  }

  TextInput& input_;
  TDiffFileSink& sink_;
  TextOutput& progress_;
};

}  // namespace

bool beginsRecursiveSection(std::string_view line, std::string_view next) {
  return line.starts_with("diff ") && next.starts_with("--- ");
}

void readRecursiveForm(TextInput& input, std::string_view firstLine, TDiffFileSink& sink,
                       TextOutput& progress) {
  RecursiveFormReader(input, sink, progress).read(firstLine);
}

}  // namespace diffscrub
