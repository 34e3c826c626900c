/*
 * Feeds small diffs to the reader as byte strings and checks the dump of the sections, the type
 * and message of the exception, or the progress text. Most tests are tables whose rows go through
 * readText one by one. Tables that compare dumps are read twice, the second time in pieces of one
 * byte, because the result must not depend on where the input is cut. Many rows turn on
 * startsSection and continuesHunk, which decide between text, section and failure. The last tests
 * call the chunk and file readers on inputs of their own and check the prefix comparison alone.
 */
#include "diffreader/diff_reading.h"

#include <gtest/gtest.h>

#include <vector>

#include "conversions/number_text.h"
#include "diffreader/testing/diff_dump.h"
#include "runtime/run_arena.h"
#include "runtime/testing/expect_failure.h"

namespace diffscrub {
namespace {

// By default no flag is set, no progress is collected and the bytes go over in one piece; a
// pieceSize of 1 hands them over one at a time.
TMultipleDiffFiles readText(const std::string& bytes, TGlobalDiffReadFlags flags = {},
                            std::string* progress = nullptr, size_t pieceSize = SIZE_MAX) {
  return readDiffText(bytes, flags, progress, pieceSize);
}

// The dump is a normal form, not the input again: a CR shows as \x0D and a tab as \x09, a count
// that the header leaves out is written ("@@ -1 +1 @@" gives "@@ -1,1 +1,1 @@"), and the marker
// for a missing newline shrinks to a backslash. An empty dump means that the read gave no
// sections, not even one of text.
struct ReadCase {
  const char* name;
  std::string input;
  std::string dump;  // dumpDiff of the result
};

TEST(ReadMultipleDiffFilesTest, ReadsEveryAcceptedForm) {
  // One empty line after a section is swallowed and a second one becomes text: after "+++ a", two
  // empty lines leave a single header[]. Text is kept only if some section starts, so "diff -u a
  // b", "+++ a", "--- b" gives nothing at all. In a hunk header "$A" reads as 10 and the plus of
  // the new start may be missing. A start of 2147483647 is accepted here because its count is 0.
  const std::vector<ReadCase> cases = {
      {"single file, marker after the last line",
       "--- a.txt\t2020-01-01\n+++ b.txt\n@@ -1,2 +1,2 @@\n one\n-two\n+TWO\n\\ No newline at end "
       "of file\n",
       "Plain[]\nold[a.txt\\x092020-01-01] new[b.txt]\n@@ -1,2 +1,2 @@\n one\n-two\n+TWO\n\\\n"},
      {"crlf keeps its CRs in the lines", "--- a\r\n+++ b\r\n@@ -1 +1 @@\r\n-x\r\n+y\r\n",
       "Plain[]\nold[a\\x0D] new[b\\x0D]\n@@ -1,1 +1,1 @@\\x0D\n-x\\x0D\n+y\\x0D\n"},
      {"marker between the two forms of a last line",
       "--- a\n+++ b\n@@ -1,1 +1,1 @@\n-x\n\\ No newline at end of file\n+x\n",
       "Plain[]\nold[a] new[b]\n@@ -1,1 +1,1 @@\n-x\n\\\n+x\n"},
      {"index lines in any case, and without a blank",
       "index: a.txt\n===\n--- a\n+++ a\nINDEX: b.txt\n\n--- b\n+++ b\nIndex:c.txt\n=\n--- c\n+++ "
       "c\n",
       "Index[a.txt]\nold[a] new[a]\nIndex[b.txt]\nold[b] new[b]\nIndex[c.txt]\nold[c] new[c]\n"},
      {"one empty line between sections, one at the end",
       "Index: a\n==\n--- a\n+++ a\n@@ -1 +1 @@\n-1\n+2\n\nIndex: b\n==\n--- b\n+++ b\n\n",
       "Index[a]\nold[a] new[a]\n@@ -1,1 +1,1 @@\n-1\n+2\nIndex[b]\nold[b] new[b]\n"},
      {"a second empty line between sections is text",
       "Index: a\n==\n--- a\n+++ a\n\n\nIndex: b\n==\n--- b\n+++ b\n",
       "Index[a]\nold[a] new[a]\nText[]\nheader[]\nIndex[b]\nold[b] new[b]\n"},
      {"a line that starts no section is text", "Index: a\n==\n--- a\n+++ a\nInvalid\nIndex: b\n",
       "Index[a]\nold[a] new[a]\nText[]\nheader[Invalid]\nheader[Index: b]\n"},
      {"an Index section after a single-file one", "--- a\n+++ a\nIndex: b\n==\n--- b\n+++ b\n",
       "Plain[]\nold[a] new[a]\nIndex[b]\nold[b] new[b]\n"},
      {"text with no section start gives an empty result", "diff -u a b\n+++ a\n--- b\n", ""},
      {"short and empty ranges",
       "--- a\n+++ b\n@@ -1 +1 @@\n x\n@@ -0,0 +1,2 @@\n+a\n+b\n@@ -0,0 +0,0 @@\n",
       "Plain[]\nold[a] new[b]\n@@ -1,1 +1,1 @@\n x\n@@ -0,0 +1,2 @@\n+a\n+b\n@@ -0,0 +0,0 @@\n"},
      {"number forms and the sign of the new start",
       "--- a\n+++ b\n@@ -$A,0 +3,0 @@\n@@ -1,0 3,0 @@\n@@ -2147483647,0 +2147483647,0 @@\n",
       "Plain[]\nold[a] new[b]\n@@ -10,0 +3,0 @@\n@@ -1,0 +3,0 @@\n"
       "@@ -2147483647,0 +2147483647,0 @@\n"},
      {"a lone CR inside a body line is part of it", "--- a\n+++ b\n@@ -1,2 +1,2 @@\n x\ry\n z\n",
       "Plain[]\nold[a] new[b]\n@@ -1,2 +1,2 @@\n x\\x0Dy\n z\n"},
      {"empty lines of every kind", "--- a\n+++ b\n@@ -1,2 +1,2 @@\n \n-\n+\n",
       "Plain[]\nold[a] new[b]\n@@ -1,2 +1,2 @@\n \n-\n+\n"},
  };
  // The name is streamed into each comparison, since a failed EXPECT_EQ does not end the loop and
  // the row could not be told otherwise.
  for (const ReadCase& c : cases) {
    EXPECT_EQ(dumpDiff(readText(c.input)), c.dump) << c.name;
    // The same bytes handed over one at a time split every CR LF pair.
    EXPECT_EQ(dumpDiff(readText(c.input, {}, nullptr, 1)), c.dump) << c.name << ", bytewise";
  }
}

// Holds no exception type: the loop that runs the table names it, so rows that raise different
// types need different tables.
struct FailCase {
  const char* name;
  std::string input;
  // A line or header is quoted without the CR of its line end, as in "@@ -1,2 +1,1 @@ f, at: +b"
  // for a header that ends in CR LF. Where the input ends too early, nothing follows "but got: ".
  std::string message;
};

TEST(ReadMultipleDiffFilesTest, FindsWhereADiffStartsAndReadsEachForm) {
  // startsSection decides these rows. "Index: a" before "not a separator" fails its test and stays
  // text, and the "--- a" and "+++ a" after it then open a plain section. A recursive section is
  // named by its new file, or by its old one when the new one is /dev/null, with the tab and date
  // cut off the name but kept in the file line. A wholly empty line inside a hunk counts as an
  // empty context line and is dumped with its blank. A lone CR ends a line only where the input
  // has no LF.
  const std::vector<ReadCase> cases = {
      {"text before a single-file diff", "Description\n\n--- a\n+++ b\n@@ -1 +1 @@\n-x\n+y\n",
       "Text[]\nheader[Description]\nheader[]\nPlain[]\nold[a] new[b]\n@@ -1,1 +1,1 @@\n-x\n+y\n"},
      {"text before an Index section", "Subject: a patch\nIndex: a\n===\n--- a\n+++ a\n",
       "Text[]\nheader[Subject: a patch]\nIndex[a]\nold[a] new[a]\n"},
      {"an Index line needs its separator to start a section",
       "Notes\nIndex: a\nnot a separator\n--- a\n+++ a\n",
       "Text[]\nheader[Notes]\nheader[Index: a]\nheader[not a separator]\nPlain[]\nold[a] "
       "new[a]\n"},
      {"a notice first, text between sections, a diff line without a --- line",
       "Only in old: z\ndiff -r old/a new/a\n--- old/a\n+++ new/a\n@@ -1 +1 @@\n-x\n+y\n"
       "Binary files old/b and new/b differ\ndiff -r 1234 c\nBinary file c has changed\n",
       "Text[]\nheader[Only in old: z]\nRecursive[new/a]\nheader[diff -r old/a new/a]\nold[old/a] "
       "new[new/a]\n"
       "@@ -1,1 +1,1 @@\n-x\n+y\nText[]\nheader[Binary files old/b and new/b differ]\n"
       "header[diff -r 1234 c]\nheader[Binary file c has changed]\n"},
      {"a recursive section named by its old file when the new one is /dev/null",
       "diff -r 1234 gone\n--- a/gone\tThu Jan 01 00:00:00 1970 +0000\n+++ /dev/null\n@@ -1 +0,0 "
       "@@\n-x\n",
       "Recursive[a/gone]\nheader[diff -r 1234 gone]\nold[a/gone\\x09Thu Jan 01 00:00:00 1970 "
       "+0000] "
       "new[/dev/null]\n"
       "@@ -1,1 +0,0 @@\n-x\n"},
      {"a plain multi-file diff",
       "--- a\n+++ a\n@@ -1 +1 @@\n-x\n+y\n--- b\n+++ b\n@@ -1,2 +1,2 @@ f()\n \n-p\n+q\n",
       "Plain[]\nold[a] new[a]\n@@ -1,1 +1,1 @@\n-x\n+y\nPlain[]\nold[b] new[b]\n@@ -1,2 +1,2 @@ "
       "f()\n \n-p\n+q\n"},
      {"plain sections with an empty line between them", "--- a\n+++ a\n\n--- b\n+++ b\n",
       "Plain[]\nold[a] new[a]\nPlain[]\nold[b] new[b]\n"},
      {"headings and empty context lines in the Index form, CR LF ends",
       "Index: a\r\n====\r\n--- a\r\n+++ a\r\n@@ -1,2 +1,2 @@ f(void)\r\n\r\n-x\r\n+y\r\n",
       "Index[a]\nold[a\\x0D] new[a\\x0D]\n@@ -1,2 +1,2 @@ f(void)\\x0D\n \\x0D\n-x\\x0D\n"
       "+y\\x0D\n"},
      {"no section start anywhere", "hello\nIndex: a\n--- a\n", ""},
      {"a lone CR inside a git diff's line is part of it",
       "diff --git a/f b/f\n--- a/f\n+++ b/f\n@@ -1,2 +1,2 @@\n a\rb\n-c\n+d\n",
       "Git[f]\nheader[diff --git a/f b/f]\nold[a/f] new[b/f]\n@@ -1,2 +1,2 @@\n "
       "a\\x0Db\n-c\n+d\n"},
      {"a heading in a git diff whose every line ends in CR LF keeps its CRs",
       "diff --git a/f b/f\r\n--- a/f\r\n+++ b/f\r\n@@ -1,2 +1,1 @@ f()\r\n\r\n-c\r\n\\ No newline "
       "at end of file\r\n",
       "Git[f]\nheader[diff --git a/f b/f\\x0D]\nold[a/f\\x0D] new[b/f\\x0D]\n@@ -1,2 +1,1 @@ "
       "f()\\x0D\n \\x0D\n-c\\x0D\n\\\n"},
      {"text before a recursive section keeps its CRs",
       "notes\na\rnote\ndiff -r x f\n--- f\n+++ f\n",
       "Text[]\nheader[notes]\nheader[a\\x0Dnote]\nRecursive[f]\nheader[diff -r x f]\nold[f] "
       "new[f]\n"},
      {"text before a single-file section keeps its CRs", "a\rnote\r\n--- f\r\n+++ f\r\n",
       "Text[]\nheader[a\\x0Dnote\\x0D]\nPlain[]\nold[f\\x0D] new[f\\x0D]\n"},
      {"lines end at a lone CR where the input holds no LF",
       "note\r--- f\r+++ f\r@@ -1 +1 @@\r-x\r+y\r",
       "Text[]\nheader[note]\nPlain[]\nold[f] new[f]\n@@ -1,1 +1,1 @@\n-x\n+y\n"},
  };
  for (const ReadCase& c : cases) {
    EXPECT_EQ(dumpDiff(readText(c.input)), c.dump) << c.name;
    EXPECT_EQ(dumpDiff(readText(c.input, {}, nullptr, 1)), c.dump) << c.name << ", bytewise";
  }
  std::string progress;
  // Plain sections have no name line, so the report takes the new file up to its tab, "a/x" out of
  // "a/x", tab, "date". The second section's new file is /dev/null, which leaves the old name "b".
  readText("--- a\n+++ a/x\tdate\n--- b\n+++ /dev/null\n", {gfVerboseOutputFileNames}, &progress);
  EXPECT_EQ(progress, "Read diff for a/x\nRead diff for b\n");
  // These lines follow a hunk whose counts are met, and continuesHunk claims them, so they fail
  // instead of turning into text. " y" fails only because a "@@" line comes next. "--- b" before
  // "foo" starts no section and is no signature line, so it could only be one more removed line.
  const std::vector<FailCase> failures = {
      {"a hunk line after the counts of a recursive section",
       "diff -r o/a n/a\n--- o/a\n+++ n/a\n@@ -1 +1 @@\n-x\n+y\n y\n@@ -3 +3 @@\n-p\n+q\n",
       "Expected @@ for chunk or Index: for new file, but got:  y"},
      {"a second marker in a recursive section",
       "diff -r o/a n/a\n--- o/a\n+++ n/a\n@@ -1 +1 @@\n-x\n+y\n\\ No newline at end of file\n\\ "
       "No newline at end of file\n",
       "Expected @@ for chunk or Index: for new file, but got: \\ No newline at end of file"},
      {"a --- line without a +++ line right after a hunk",
       "--- a\n+++ a\n@@ -1 +1 @@\n-x\n+y\n--- b\nfoo\n",
       "Expected @@ for chunk or Index: for new file, but got: --- b"},
  };
  for (const FailCase& c : failures) {
    // Names the row in any failure reported within this pass of the loop, including those raised
    // inside the macro.
    SCOPED_TRACE(c.name);
    EXPECT_THROW_MSG(readText(c.input), EParseException, c.message);
  }
}

TEST(ReadMultipleDiffFilesTest, RejectsMalformedInputWithItsMessage) {
  // A hunk takes body lines until both counts are met, so a short body makes the next header the
  // offending line: " x" under "@@ -1,2 +1,2 @@" leaves one line owed on each side when "@@ -5 +5
  // @@" arrives. The row with a NUL byte passes its lengths, 37 and 53, because a string built
  // from the bare literal would stop at the NUL; they must change with the text. In the last row 1
  // + 2147483646 still fits the largest line number, so the header passes and the failure comes at
  // the end of the input.
  const std::vector<FailCase> cases = {
      {"empty input", "", "No input"},
      {"nothing but line ends", "\n\r\n\n", "No input"},
      {"no file header", "Index: a\n==\nfoo\n", "Expected --- , but got : foo"},
      {"no new file line in a git section", "diff --git a/f b/f\n--- a/f\n",
       "Expected +++ , but got : "},
      {"a one-@ header after a section's file lines",
       "diff --git a/f b/f\n--- a/f\n+++ b/f\n@ -1 +1 @\n", "Expected @@ -, but got: @ -1 +1 @"},
      {"three @", "--- a\n+++ b\n@@@ -1 +1 @@\n", "Expected @@ -, but got: @@@ -1 +1 @@"},
      {"two blanks after @@", "--- a\n+++ b\n@@  -1 +1 @@\n",
       "Expected @@ -, but got: @@  -1 +1 @@"},
      {"too few body lines", "--- a\n+++ b\n@@ -1,2 +1,2 @@\n x\n@@ -5 +5 @@\n",
       "Expected chunk line starting with - +, but got: @@ -5 +5 @@"},
      {"too many body lines", "--- a\n+++ b\n@@ -1 +1 @@\n x\n+y\n",
       "Expected @@ for chunk or Index: for new file, but got: +y"},
      {"end inside a body", "--- a\n+++ b\n@@ -1,2 +1,2 @@\n x\n",
       "Expected chunk line starting with - +, but got: "},
      {"marker spelled differently",
       "--- a\n+++ b\n@@ -1,2 +1,2 @@\n-x\n\\ no newline at end of file\n",
       "Expected chunk line starting with - +, but got: \\ no newline at end of file"},
      {"a second marker after a chunk",
       "--- a\n+++ b\n@@ -1 +1 @@\n x\n\\ No newline at end of file\n\\ No newline at end of "
       "file\n",
       "Expected @@ for chunk or Index: for new file, but got: \\ No newline at end of file"},
      {"a marker after a chunk without lines",
       "--- a\n+++ b\n@@ -0,0 +0,0 @@\n\\ No newline at end of file\n",
       "Expected @@ for chunk or Index: for new file, but got: \\ No newline at end of file"},
      {"a body line that begins with a NUL byte",
       std::string("--- a\n+++ b\n@@ -1,2 +1,2 @@\n x\n\0lost\n", 37),
       std::string("Expected chunk line starting with - +, but got: \0lost", 53)},
      {"a body line that begins with byte 255", "--- a\n+++ b\n@@ -1,2 +1,2 @@\n x\n\xFFlost\n",
       "Expected chunk line starting with - +, but got: \xFFlost"},
      {"two billion lines announced", "--- a\n+++ b\n@@ -1,2147483646 +1,2147483646 @@\n x\n",
       "Expected chunk line starting with - +, but got: "},
  };
  for (const FailCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_THROW_MSG(readText(c.input), EParseException, c.message);
  }
}

TEST(ReadMultipleDiffFilesTest, LinesWhereNoSectionStartsAreText) {
  // The counterpart of the failing rows: lines that neither start a section nor continue a hunk
  // are kept as text. "=== " is no separator because of its trailing blank. After a hunk, "--" is
  // a signature line, and " z" is text since no "@@" line follows it. "--- c" is text here because
  // it follows other text, not a hunk, and has no "+++ " line after it. The binary patch ends
  // without an empty line because "Index: c" followed by "===" starts a section.
  const std::vector<ReadCase> cases = {
      {"an empty line before the text", "\nDescription\n--- a\n+++ a\n",
       "Text[]\nheader[]\nheader[Description]\nPlain[]\nold[a] new[a]\n"},
      {"a diffstat's separator, then a section", "---\n a | 2 +-\n--- a\n+++ a\n",
       "Text[]\nheader[---]\nheader[ a | 2 +-]\nPlain[]\nold[a] new[a]\n"},
      {"an Index line with neither a separator nor an empty line", "Index: a\n=== \n", ""},
      {"an Index line at the end", "Index: a\n", ""},
      {"a --- line at the end, or before another", "--- a\n--- b\n", ""},
      {"a line after a section's file lines", "--- a\n+++ b\nxyz\n--- c\n",
       "Plain[]\nold[a] new[b]\nText[]\nheader[xyz]\nheader[--- c]\n"},
      {"a mail signature without its blank after a hunk",
       "--- a\n+++ a\n@@ -1 +1 @@\n-x\n+y\n--\n2.30.2\n",
       "Plain[]\nold[a] new[a]\n@@ -1,1 +1,1 @@\n-x\n+y\nText[]\nheader[--]\nheader[2.30.2]\n"},
      {"a context line past the counts", "--- a\n+++ a\n@@ -1 +1 @@\n-x\n+y\n z\n",
       "Plain[]\nold[a] new[a]\n@@ -1,1 +1,1 @@\n-x\n+y\nText[]\nheader[ z]\n"},
      {"text between plain sections after their empty line",
       "--- a\n+++ a\n@@ -1 +1 @@\n-x\n+y\n\n=== modified file 'b'\n--- b\n+++ b\n",
       "Plain[]\nold[a] new[a]\n@@ -1,1 +1,1 @@\n-x\n+y\nText[]\nheader[=== modified file "
       "'b']\nPlain[]\nold[b] new[b]\n"},
      {"a plain section after a git one",
       "diff --git a/f b/f\n--- a/f\n+++ b/f\n@@ -1 +1 @@\n-x\n+y\n--- g\n+++ g\n",
       "Git[f]\nheader[diff --git a/f b/f]\nold[a/f] new[b/f]\n@@ -1,1 +1,1 @@\n-x\n+y\nPlain[]\n"
       "old[g] new[g]\n"},
      {"a git section after text, its diff line holding a lone CR",
       "note\ndiff --git a/f b/f\rjunk\nindex 1..2\n",
       "Text[]\nheader[note]\nGit[f\\x0Djunk]\nheader[diff --git a/f b/f\\x0Djunk]\nheader[index "
       "1..2]\n"},
      {"a binary patch with no empty line after it",
       "Index: b\n===\ndiff --git a/b b/b\nGIT binary patch\nliteral 3\nKcmb<ms0083<N)#j\nIndex: "
       "c\n===\n--- c\n+++ c\n",
       "Index[b]\nheader[diff --git a/b b/b]\nheader[GIT binary patch]\nheader[literal 3]\n"
       "header[Kcmb<ms0083<N)#j]\nIndex[c]\nold[c] new[c]\n"},
  };
  for (const ReadCase& c : cases) {
    EXPECT_EQ(dumpDiff(readText(c.input)), c.dump) << c.name;
    EXPECT_EQ(dumpDiff(readText(c.input, {}, nullptr, 1)), c.dump) << c.name << ", bytewise";
  }
}

TEST(ReadMultipleDiffFilesTest, BadHeaderNumbersRaiseTheConversionFailure) {
  // The message quotes what was taken for a number. It is empty where the blanks of the header do
  // not stand where they are expected, or where the header ends early.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"@@ -a,3 +1,4 @@", "\"a\" is an invalid integer"},
      {"@@ -1,3  +1,4 @@", "\"\" is an invalid integer"},  // two blanks between the ranges
      {"@@ -1,3 +1,4@@", "\"\" is an invalid integer"},    // no blank before the closing @@
      {"@@ -1,x +1 @@", "\"x\" is an invalid integer"},
      {"@@ -1", "\"\" is an invalid integer"},
  };
  for (const auto& [header, message] : cases) {
    SCOPED_TRACE(header);
    // The type matters here: text that is no number raises EConvertError, while numbers that
    // convert but make no valid range raise EParseException, as the next test shows.
    EXPECT_THROW_MSG(readText("--- a\n+++ b\n" + header + "\n"), EConvertError, message);
  }
}

// A header that no applier reads, or whose body would be longer than its counts, is refused:
// written back, it would disagree with its lines.
TEST(ReadMultipleDiffFilesTest, RejectsHeadersThatDisagreeWithTheirBodies) {
  // Start plus count may reach 2147483647 but not pass it: 2147483647 + 1 and 1 + 2147483647 are
  // refused. The later rows meet one side while the other still owes lines. Under "@@ -1,1 +1,2
  // @@", "-a" uses up the old side, so " x", which needs a line on both sides, is one too many
  // although the new side still owes two. An empty line counts as context there too. Once both
  // sides are met, an extra line gets the "Expected @@" message instead.
  const std::vector<FailCase> cases = {
      {"a second old range", "--- a\n+++ b\n@@ -1,1 -1,1 @@\n",
       "Invalid hunk header: @@ -1,1 -1,1 @@"},
      {"a minus before a new start of 0", "--- a\n+++ b\n@@ -1 -0 @@\n",
       "Invalid hunk header: @@ -1 -0 @@"},
      {"two signs before the new range", "--- a\n+++ b\n@@ -1 ++1 @@\n",
       "Invalid hunk header: @@ -1 ++1 @@"},
      {"a plus and a minus", "--- a\n+++ b\n@@ -1 +-1 @@\n", "Invalid hunk header: @@ -1 +-1 @@"},
      {"a negative old start", "--- a\n+++ b\n@@ --1,1 +1,1 @@\n",
       "Invalid hunk header: @@ --1,1 +1,1 @@"},
      {"a negative count", "--- a\n+++ b\n@@ -1,-1 +1,0 @@\n",
       "Invalid hunk header: @@ -1,-1 +1,0 @@"},
      {"the lowest count", "--- a\n+++ b\n@@ -1,-2147483648 +1,-2147483648 @@\n",
       "Invalid hunk header: @@ -1,-2147483648 +1,-2147483648 @@"},
      {"a range past the last line number", "--- a\n+++ b\n@@ -1 +2147483647,1 @@\n",
       "Invalid hunk header: @@ -1 +2147483647,1 @@"},
      {"a range past it by its count", "--- a\n+++ b\n@@ -1,2147483647 +1 @@\r\n",
       "Invalid hunk header: @@ -1,2147483647 +1 @@"},
      {"more old lines than counted", "--- a\n+++ b\n@@ -1,3 +1,3 @@\n-a\n-b\n-c\n-d\n+x\n",
       "More lines than the counts of @@ -1,3 +1,3 @@, at: -d"},
      {"more old lines, then the new ones", "--- a\n+++ b\n@@ -1 +1 @@\n- A\n- A\n+  A\n",
       "More lines than the counts of @@ -1 +1 @@, at: - A"},
      {"more new lines than counted", "--- a\n+++ b\n@@ -1,2 +1,1 @@ f\r\n+a\r\n+b\r\n",
       "More lines than the counts of @@ -1,2 +1,1 @@ f, at: +b"},
      {"context once one side is met", "--- a\n+++ b\n@@ -1,1 +1,2 @@\n-a\n x\n",
       "More lines than the counts of @@ -1,1 +1,2 @@, at:  x"},
      {"an empty context line once one side is met", "--- a\n+++ b\n@@ -1,1 +1,2 @@\n+a\n+b\n\n",
       "More lines than the counts of @@ -1,1 +1,2 @@, at: "},
      {"a side met, in a git section",
       "diff --git a/f b/f\n--- a/f\n+++ b/f\n@@ -1,1 +1,2 @@\n-a\n-b\n",
       "More lines than the counts of @@ -1,1 +1,2 @@, at: -b"},
  };
  for (const FailCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_THROW_MSG(readText(c.input), EParseException, c.message);
    // The failure must be the same, message included, when the reader gets one byte at a time.
    EXPECT_THROW_MSG(readText(c.input, {}, nullptr, 1), EParseException, c.message);
  }
}

TEST(ReadMultipleDiffFilesTest, ReportsFilesAndChunksAsAsked) {
  // The names on the Index lines differ from those on the file lines, so the expected reports show
  // which are used: "a.txt", not "a". The omitted old count of "@@ -12 +12,2 @@" is reported as 1.
  const std::string diff =
      "Index: a.txt\n===\n--- a\n+++ a\n@@ -12 +12,2 @@\n x\n+y\n"
      "Index: b.txt\n===\n--- b\n+++ b\n@@ -1,0 +0,0 @@\n";
  // The two flags work independently; with both set, a file's name comes before its chunks.
  const std::vector<std::pair<TGlobalDiffReadFlags, std::string>> cases = {
      {{}, ""},
      {{gfVerboseOutputFileNames}, "Read diff for a.txt\nRead diff for b.txt\n"},
      {{gfVerboseOutputChunks}, "  Read chunk: -12,1  +12,2\n  Read chunk: -1,0  +0,0\n"},
      {{gfVerboseOutputFileNames, gfVerboseOutputChunks},
       "Read diff for a.txt\n  Read chunk: -12,1  +12,2\nRead diff for b.txt\n  Read chunk: -1,0  "
       "+0,0\n"},
  };
  for (const auto& [flags, expected] : cases) {
    // Declared inside the loop, so that each row starts from an empty text.
    std::string progress;
    readText(diff, flags, &progress);
    EXPECT_EQ(progress, expected);
  }
  // A single-file diff names no file.
  std::string progress;
  readText("--- a\n+++ a\n", {gfVerboseOutputFileNames}, &progress);
  EXPECT_EQ(progress, "");
}

TEST(ReadMultipleDiffFilesTest, ReportsComeBeforeTheFailuresThatFollowThem) {
  std::string progress;
  // The name is reported once the Index line and its separator are read, before "x" turns up in
  // place of the "--- " line.
  EXPECT_THROW(readText("Index: a\n==\nx\n", {gfVerboseOutputFileNames}, &progress),
               EParseException);
  EXPECT_EQ(progress, "Read diff for a\n");
  // The "x" after the closing @@ is the hunk's heading, not a body line, so the header is reported
  // and the read then fails for want of a body. The same string is passed again, and the
  // comparison below expects the report of this read alone.
  EXPECT_THROW(readText("--- a\n+++ b\n@@ -1 +1 @@ x\n", {gfVerboseOutputChunks}, &progress),
               EParseException);
  EXPECT_EQ(progress, "  Read chunk: -1,1  +1,1\n");
}

TEST(ReadMultipleDiffFilesTest, AFailedReadLeavesNoLinesOfItsArenaBehind) {
  // Held by pointer so that the arena can be destroyed in the middle of the test, before the
  // second read.
  auto arena = std::make_unique<TRunArena>();
  // The first chunk is complete when the second one's body fails.
  EXPECT_THROW(
      readText("--- a\n+++ b\n@@ -1 +1 @@\n-w\n+v\n@@ -1,3 +1,3 @@\n-x\n+y\n@@ -9 +9 @@\n"),
      EParseException);
  // An owned TLineText gives its bytes back to the resource it came from, so a text left over from
  // the failed read must not be released after this point if it was made in the arena. The failed
  // read had one finished chunk and two lines of the next one when it threw.
  arena.reset();
  // Nothing kept from the failed read may reach the arena now; the sanitizers see it if so.
  EXPECT_EQ(dumpDiff(readText("--- a\n+++ b\n@@ -1 +1 @@\n-x\n+y\n")),
            "Plain[]\nold[a] new[b]\n@@ -1,1 +1,1 @@\n-x\n+y\n");
}

TEST(ReadChunkTest, ConvenienceFormsReadTheirFirstLine) {
  TMemorySource source("@@ -3,1 +3,1 @@\n-a\n+b\nrest\n");
  // Declared before the inputs that are given it, and so destroyed after them; both inputs share
  // it.
  std::pmr::monotonic_buffer_resource blocks;
  TTextInput input(source, blocks);
  TChunk chunk;
  // Called on a fresh input, this form takes the "@@" line itself instead of being handed it.
  readChunk(input, chunk);
  EXPECT_EQ(dumpChunk(chunk), "@@ -3,1 +3,1 @@\n-a\n+b\n");
  // One "-" line and one "+" line meet both counts, and reading stops there without taking a line
  // more.
  EXPECT_EQ(input.readLine(), "rest");

  TMemorySource fileSource("--- a\n+++ b\nIndex: c\n");
  TTextInput fileInput(fileSource, blocks);
  TDiffFile file;
  readDiffFile(fileInput, file);
  EXPECT_EQ(file.oldFile, "a");
  // Unlike readChunk, this reads past what it returns: it needs the line after "+++ b" to see
  // whether a hunk follows, so "Index: c" is already gone from the input though it belongs to no
  // part of the file.
  EXPECT_TRUE(fileInput.atEnd());
}

TEST(BeginsWithTest, FoldsOnlyAsciiLetters) {
  EXPECT_TRUE(beginsWith("INDEX: x", "Index:"));
  EXPECT_TRUE(beginsWith("in", "In"));
  // A line shorter than the prefix does not match, even where all its bytes do.
  EXPECT_FALSE(beginsWith("I", "In"));
  EXPECT_FALSE(beginsWith("", "@@"));
  // The bytes C9 and E9 differ by 20 hex, just as "A" and "a" do, and so do "[" and "{" in the
  // next check. Folding by that one bit without first testing for a letter would make both pairs
  // equal.
  EXPECT_FALSE(beginsWith("\xC9n", "\xE9n"));  // bytes above 127 are not letters
  EXPECT_FALSE(beginsWith("[@", "{@"));        // nor are the neighbours of the letters
}

}  // namespace
}  // namespace diffscrub
