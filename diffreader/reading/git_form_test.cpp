// The git form: sections, their verbatim parts and the text between them, read and written
// back in place; and which sections outlive their hunks.

#include <gtest/gtest.h>

#include <vector>

#include "diffreader/diff_filtering.h"
#include "diffreader/diff_reading.h"
#include "diffreader/diff_writing.h"
#include "diffreader/testing/diff_dump.h"
#include "runtime/testing/expect_failure.h"

namespace diffscrub {
namespace {

// The file-name flag is set for every read because the progress test needs the lines it turns on;
// the other tests pass no progress string. `bytewise` sends 1 instead of SIZE_MAX as the last
// argument, a setting that must not change what is read.
TMultipleDiffFiles readText(const std::string& bytes, bool bytewise = false,
                            std::string* progress = nullptr) {
  return readDiffText(bytes, {gfVerboseOutputFileNames}, progress, bytewise ? 1 : SIZE_MAX);
}

std::string written(const TMultipleDiffFiles& files) { return writtenDiff(files); }

// The passes as the defaults run them.
std::string cleaned(const std::string& input) {
  TMultipleDiffFiles files = readText(input);
  stripFileEnding(files);
  // With these two flags "-a" and "+a  " count as the same line, which leaves their hunk without a
  // change.
  stripIdenticalLines(files, {wsStart, wsEnd});
  stripUnmodifiedChunks(files);
  limitUnchangedLines(files, 3);
  // Has to come after the chunk pass: a section whose only hunk changed blanks still holds that
  // hunk until stripUnmodifiedChunks has taken it out.
  stripUnmodifiedFiles(files);
  return written(files);
}

// The hunk ends in a bare line end, which is an empty context line. It counts on both sides, so
// "{", the removed line and it make the 3 old lines, and "{", the added line and it the 3 new
// ones. Without it the body would run on into whatever a test appends.
const std::string modified =
    "diff --git a/f.c b/f.c\nindex 1111111..2222222 100644\n--- a/f.c\n+++ b/f.c\n"
    "@@ -4,3 +4,3 @@ int main(void)\n {\n-  return 1;\n+  return 2;\n\n";
// The name comes from "a/f.c b/f.c": 11 characters give a half of (11 - 5) / 2 = 3, and both
// halves read "f.c". The heading keeps the blank before "int", since it is all that follows the
// closing "@@".
const std::string modifiedDump =
    "Git[f.c]\nheader[diff --git a/f.c b/f.c]\nheader[index 1111111..2222222 100644]\nold[a/f.c] "
    "new[b/f.c]\n"
    "@@ -4,3 +4,3 @@ int main(void)\n {\n-  return 1;\n+  return 2;\n \n";
// Differs from the input in its last line alone: the empty context line is written with its blank
// prefix.
const std::string modifiedWritten =
    "diff --git a/f.c b/f.c\nindex 1111111..2222222 100644\n--- a/f.c\n+++ b/f.c\n"
    "@@ -4,3 +4,3 @@ int main(void)\n {\n-  return 1;\n+  return 2;\n \n";

// Only the cases built on `modified` need a text of their own in `written`, because of its empty
// context line; the others must come back byte for byte.
struct GitCase {
  const char* name;
  std::string input;
  std::string dump;
  std::string written;  // the input itself when empty
};

TEST(GitFormTest, SectionsAndTheTextAroundThemAreReadAndWrittenBack) {
  // The bare "---" line has no blank after it and so must stay text, not be taken for an old-file
  // line.
  const std::string mail =
      "From 0123456789abcdef0123456789abcdef01234567 Mon Sep 17 00:00:00 2001\nSubject: [PATCH] "
      "x\n\n---\n"
      " f.c | 2 +-\n\n";
  const std::string mailDump =
      "Text[]\nheader[From 0123456789abcdef0123456789abcdef01234567 Mon Sep 17 00:00:00 2001]\n"
      "header[Subject: [PATCH] x]\nheader[]\nheader[---]\nheader[ f.c | 2 +-]\nheader[]\n";
  // Edge cases to keep: the signature's "-- " looks like a removed line, but the hunk's counts of
  // 3 and 3 are already met, so it starts a text entry. "a/x y b/z" has no equal halves and is
  // named by what follows " b/", hence z. The binary patch ends after its second part, so the
  // empty line behind it becomes text. Mode 120000 on the index line turns the link's hunk and its
  // markers into header lines.
  const std::vector<GitCase> cases = {
      {"a heading, and an empty context line", modified, modifiedDump, modifiedWritten},
      {"a mail with a signature", mail + modified + "-- \n2.39.5\n\n",
       mailDump + modifiedDump + "Text[]\nheader[-- ]\nheader[2.39.5]\nheader[]\n",
       mail + modifiedWritten + "-- \n2.39.5\n\n"},
      {"commits of a log",
       "commit " + std::string(40, 'a') + "\nAuthor: t\n\n    msg\n\n" + modified,
       "Text[]\nheader[commit " + std::string(40, 'a') +
           "]\nheader[Author: t]\nheader[]\nheader[    msg]\nheader[]\n" + modifiedDump,
       "commit " + std::string(40, 'a') + "\nAuthor: t\n\n    msg\n\n" + modifiedWritten},
      {"header-only sections: a mode change, an empty file, a rename",
       "diff --git a/r b/r\nold mode 100644\nnew mode 100755\ndiff --git a/e b/e\nnew file mode "
       "100644\n"
       "index 0000000..e69de29\ndiff --git a/x y b/z\nsimilarity index 100%\nrename from x "
       "y\nrename to z\n",
       "Git[r]\nheader[diff --git a/r b/r]\nheader[old mode 100644]\nheader[new mode 100755]\n"
       "Git[e]\nheader[diff --git a/e b/e]\nheader[new file mode 100644]\nheader[index "
       "0000000..e69de29]\n"
       "Git[z]\nheader[diff --git a/x y b/z]\nheader[similarity index 100%]\nheader[rename from x "
       "y]\nheader[rename to z]\n",
       ""},
      {"binary files, with and without a patch",
       "diff --git a/b b/b\nindex 1..2 100644\nBinary files a/b and b/b differ\n"
       "diff --git a/c b/c\nindex 1..2 100644\nGIT binary patch\nliteral "
       "4\nLcmb=ZWT*lF1IYnw\n\nliteral "
       "3\nKcmb<ms0083<N)#j\n\n",
       "Git[b]\nheader[diff --git a/b b/b]\nheader[index 1..2 100644]\nheader[Binary files a/b and "
       "b/b differ]\n"
       "Git[c]\nheader[diff --git a/c b/c]\nheader[index 1..2 100644]\nheader[GIT binary "
       "patch]\nheader[literal 4]\n"
       "header[Lcmb=ZWT*lF1IYnw]\nheader[]\nheader[literal 3]\nheader[Kcmb<ms0083<N)#j]\n"
       "Text[]\nheader[]\n",
       ""},
      {"a symbolic link is kept as it stands",
       "diff --git a/l b/l\nindex 1..2 120000\n--- a/l\n+++ b/l\n@@ -1 +1 @@\n-one\n\\ No newline "
       "at end of file\n+two\n"
       "\\ No newline at end of file\n",
       "Git[l]\nheader[diff --git a/l b/l]\nheader[index 1..2 120000]\nheader[--- a/l]\nheader[+++ "
       "b/l]\n"
       "header[@@ -1 +1 @@]\nheader[-one]\nheader[\\ No newline at end of file]\nheader[+two]\n"
       "header[\\ No newline at end of file]\n",
       ""},
      {"a combined diff of a merge is kept as it stands",
       "commit " + std::string(64, 'b') +
           " (HEAD)\ndiff --cc m\n@@@ -1,1 -1,1 +1,1 @@@\n- a\n -b\n++c\n",
       "Text[]\nheader[commit " + std::string(64, 'b') +
           " (HEAD)]\nKept[]\nheader[diff --cc m]\nheader[@@@ -1,1 -1,1 +1,1 @@@]\n"
           "header[- a]\nheader[ -b]\nheader[++c]\n",
       ""},
  };
  for (const GitCase& c : cases) {
    TMultipleDiffFiles read = readText(c.input);
    EXPECT_EQ(dumpDiff(read), c.dump) << c.name;
    // The same dump is expected however the input arrives, so no line may depend on being read in
    // one piece.
    EXPECT_EQ(dumpDiff(readText(c.input, true)), c.dump) << c.name << ", bytewise";
    EXPECT_EQ(written(read), c.written.empty() ? c.input : c.written) << c.name;
  }
}

TEST(GitFormTest, MailAndLogHeadersAreTextBeforeTheFirstSection) {
  // Near misses of a section start: "diff -u" shares only the first word with git's line, and the
  // upper-case one fails because prefixes are compared by exact case.
  for (const std::string& first :
       std::vector<std::string>{"From " + std::string(40, 'c') + " Mon Sep 17 00:00:00 2001",
                                "commit " + std::string(64, 'e') + " (tag: v1)", "diff -u a b",
                                "From someone@example.invalid", "DIFF --GIT a/f b/f"}) {
    // The expected section is the dump of `modified` read alone, so this also checks that a line
    // before it leaves its reading unchanged.
    EXPECT_EQ(dumpDiff(readText(first + "\n" + modified)),
              "Text[]\nheader[" + first + "]\n" + dumpDiff(readText(modified)))
        << first;
  }
}

TEST(GitFormTest, NamesEachSectionOnceInTheProgress) {
  std::string progress;
  // Each section takes another way through sectionPath. "old" and "new" are equally long, so the
  // halves line up but differ, and the second name is used. The quoted names begin with a quote
  // and hold no " b/", so the whole rest of the line is reported, its backslashes unchanged.
  readText(modified +
               "diff --git a/old b/new\nrename from old\nrename to new\ndiff --git \"a/t\\tb\" "
               "\"b/t\\tb\"\n",
           false, &progress);
  EXPECT_EQ(progress,
            "Read diff for f.c\nRead diff for new\nRead diff for \"a/t\\tb\" \"b/t\\tb\"\n");
}

TEST(GitFormTest, KeepsTheErrorsOfTheHunkReader) {
  const std::string head = "diff --git a/f b/f\n--- a/f\n";
  // In the second case the input ends with one of two lines read, so nothing follows "got: ". In
  // the third, counts left out mean 1, "x" completes the body, and "+y" is refused only after the
  // hunk list has returned. The fourth has its ranges read before the short "@" is noticed, while
  // the fifth fails at once on its second blank.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {head + "--- b/f\n", "Expected +++ , but got : --- b/f"},
      {head + "+++ b/f\n@@ -1,2 +1,2 @@\n x\n", "Expected chunk line starting with - +, but got: "},
      {head + "+++ b/f\n@@ -1 +1 @@\n x\n+y\n",
       "Expected @@ for chunk or Index: for new file, but got: +y"},
      {head + "+++ b/f\n@@ -1 +1 @\n x\n", "Expected @@, but got: @"},
      {head + "+++ b/f\n@@  -1 +1 @@\n", "Expected @@ -, but got: @@  -1 +1 @@"},
      {head + "+++ b/f\n@@ -1,2 +1,2 @@\n x\nfoo\n",
       "Expected chunk line starting with - +, but got: foo"},
  };
  for (const auto& [input, message] : cases)
    EXPECT_THROW_MSG(readText(input), EParseException, message);
}

TEST(GitFormTest, SectionsWithoutHunksLeftStayOnlyForAChangeOfTheirOwn) {
  // A hunk that differs in trailing blanks alone, so cleaning leaves nothing of it.
  const std::string spaces = "@@ -1,1 +1,1 @@\n-a\n+a  \n";
  // The three sections share that hunk and differ in their header lines: "w" has only an index
  // line, "m" a mode change and "o" a rename.
  const std::string input =
      "diff --git a/w b/w\nindex 1..2 100644\n--- a/w\n+++ b/w\n" + spaces +
      "diff --git a/m b/m\nold mode 100644\nnew mode 100755\nindex 1..2\n--- a/m\n+++ b/m\n" +
      spaces +
      "diff --git a/o b/n\nsimilarity index 90%\nrename from o\nrename to n\nindex 1..2 "
      "100644\n--- a/o\n+++ b/n\n" +
      spaces + "trailing text\n";
  // "w" goes entirely. "m" and "o" keep their header lines but lose "---" and "+++" along with the
  // hunk, and the text after the last section stays.
  EXPECT_EQ(
      cleaned(input),
      "diff --git a/m b/m\nold mode 100644\nnew mode 100755\nindex 1..2\n"
      "diff --git a/o b/n\nsimilarity index 90%\nrename from o\nrename to n\nindex 1..2 100644\n"
      "trailing text\n");
}

}  // namespace
}  // namespace diffscrub
