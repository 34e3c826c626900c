// Reading the sections of diff -r and hg: the "diff " line is kept as the section's header,
// and the hunks are read as in every form.

#include "diffreader/reading/recursive_form.h"

#include "diffreader/reading/hunk_reading.h"

namespace diffscrub {

TSectionEnd readRecursiveSection(TTextInput& input, std::string_view diffLine,
                                 TDiffFileEntry& entry, TTextOutput& progress,
                                 const TKeptHunkRule& kept) {
  entry.form = sfRecursive;
  entry.header.push_back(TLineText::borrowing(diffLine));
  entry.diff.oldFile = TLineText::borrowing(input.readLine().substr(4));
  std::string_view newLine = input.readLine();
  if (!newLine.starts_with("+++ "))
    throw EParseException(joined("Expected +++ , but got : ", newLine));
  entry.diff.newFile = TLineText::borrowing(newLine.substr(4));
  entry.indexName = TLineText::borrowing(sectionPath(entry.diff.oldFile, entry.diff.newFile));
  reportSection(progress, entry.indexName);
  TSectionEnd end = readHunkList(input, entry.diff.chunks, progress, kept);
  // A section that came without hunks says nothing that cleaning could take back.
  entry.hadChunks = !entry.diff.chunks.empty();
  if (!entry.hadChunks) entry.changeInItself = true;
  return end;
}

}  // namespace diffscrub
