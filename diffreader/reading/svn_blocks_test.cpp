// The parts that real svn output adds around the hunks: property blocks, binary notices and
// sections without file lines are read whole, kept verbatim and written back in place.

#include <gtest/gtest.h>

#include <vector>

#include "diffreader/diff_filtering.h"
#include "diffreader/diff_reading.h"
#include "diffreader/diff_writing.h"
#include "diffreader/testing/diff_dump.h"
#include "runtime/testing/expect_failure.h"

namespace diffscrub {
namespace {

// The reader accepts a run of "=" of any length and keeps only whether it ended in CR. Output can
// therefore equal the input only if this is the very line that the writer puts out.
const std::string separator =
    "===================================================================\n";

// Read one byte at a time when `bytewise`, so that no line's view outlives a read.
TMultipleDiffFiles readText(const std::string& bytes, bool bytewise = false) {
  return readDiffText(bytes, {}, nullptr, bytewise ? 1 : SIZE_MAX);
}

std::string written(const TMultipleDiffFiles& files) { return writtenDiff(files); }

const std::string block =
    "Property changes on: a.txt\n"
    "___________________________________________________________________\n"
    "Added: svn:eol-style\n## -0,0 +1 ##\n+native\n\\ No newline at end of property\n";
// One dump line for each line of the block, "## -0,0 +1 ##" and "+native" included, as nothing in
// a block is read as a hunk.
const std::string blockDump =
    "property[Property changes on: a.txt]\n"
    "property[___________________________________________________________________]\n"
    "property[Added: svn:eol-style]\nproperty[## -0,0 +1 ##]\nproperty[+native]\n"
    "property[\\ No newline at end of property]\n";

struct SvnCase {
  const char* name;
  std::string input;
  std::string dump;     // dumpDiff of what is read
  std::string written;  // what the writer makes of it; the input itself when empty
};

TEST(SvnPartsTest, AreReadWholeAndWrittenBackInPlace) {
  const std::string hunk =
      "--- a.txt\t(revision 1)\n+++ a.txt\t(working copy)\n@@ -1,1 +1,1 @@\n-b\n+B\n";
  // The names keep everything after the four characters of "--- " and "+++ ", so the tab, dumped
  // as \x09, and the revision note stay in them.
  const std::string hunkDump =
      "old[a.txt\\x09(revision 1)] new[a.txt\\x09(working copy)]\n@@ -1,1 +1,1 @@\n-b\n+B\n";
  // Its index line is what ends a block or a notice placed before it.
  const std::string next = "Index: n\n" + separator + "--- n\n+++ n\n";
  const std::string nextDump = "Index[n]\nold[n] new[n]\n";
  // Two cases are not written back as they came. A block that directly follows the hunks gets an
  // empty line before it. A bare "Index:" has 6 characters, too few for a name to be taken from
  // position 7, so the name stays empty and the line is written with a space after the colon. In
  // the block that runs to the end, "@@ x" stays a property line, because only an index line ends
  // a block.
  const std::vector<SvnCase> cases = {
      {"a block after the hunks, then the next section",
       "Index: a.txt\n" + separator + hunk + "\n" + block + next,
       "Index[a.txt]\n" + hunkDump + blockDump + nextDump, ""},
      {"a block right after the hunks, without the empty line",
       "Index: a.txt\n" + separator + hunk + block, "Index[a.txt]\n" + hunkDump + blockDump,
       "Index: a.txt\n" + separator + hunk + "\n" + block},
      {"a block runs to the end of the input, empty lines and all",
       "Index: a.txt\n" + separator + hunk + "\n" + block + "\n@@ x\n",
       "Index[a.txt]\n" + hunkDump + blockDump + "property[]\nproperty[@@ x]\n", ""},
      {"several properties, a marker amid a hunk, mergeinfo lines",
       "Index: d\n" + separator +
           "--- d\t(revision 1)\n+++ d\t(working copy)\n\nProperty changes on: d\n___\n"
           "Modified: p\n## -1 +1 ##\n-old\n\\ No newline at end of property\n+new\n\\ No newline "
           "at end of property\n"
           "Added: svn:mergeinfo\n## -0,0 +0,1 ##\n   Merged /b/d:r2-3\n",
       "Index[d]\nold[d\\x09(revision 1)] new[d\\x09(working copy)]\nproperty[Property changes on: "
       "d]\nproperty[___]\n"
       "property[Modified: p]\nproperty[## -1 +1 ##]\nproperty[-old]\nproperty[\\ No newline at "
       "end of property]\n"
       "property[+new]\nproperty[\\ No newline at end of property]\nproperty[Added: "
       "svn:mergeinfo]\n"
       "property[## -0,0 +0,1 ##]\nproperty[   Merged /b/d:r2-3]\n",
       ""},
      {"a binary notice, then the next section",
       "Index: bin.dat\n" + separator +
           "Cannot display: file marked as a binary type.\nsvn:mime-type = "
           "application/octet-stream\n" +
           next,
       "Index[bin.dat]\nheader[Cannot display: file marked as a binary "
       "type.]\nheader[svn:mime-type = application/octet-stream]\n" +
           nextDump,
       ""},
      {"a binary notice with a block",
       "Index: bin.dat\n" + separator + "Cannot display: file marked as a binary type.\n\n" + block,
       "Index[bin.dat]\nheader[Cannot display: file marked as a binary type.]\n" + blockDump, ""},
      {"an empty line in a notice that no block follows stays",
       "Index: bin.dat\n" + separator + "Cannot display: x\n\nmore\n",
       "Index[bin.dat]\nheader[Cannot display: x]\nheader[]\nheader[more]\n", ""},
      {"added empty files, before another section and at the end",
       "Index: e1\n" + separator + next + "Index: e2\n" + separator,
       "Index[e1]\n" + nextDump + "Index[e2]\n", ""},
      {"an added empty file with a block", "Index: e\n" + separator + "\n" + block,
       "Index[e]\n" + blockDump, ""},
      {"a lone section without file lines keeps its index header", "Index:\n" + separator,
       "Index[]\n", "Index: \n" + separator},
  };
  for (const SvnCase& c : cases) {
    TMultipleDiffFiles read = readText(c.input);
    EXPECT_EQ(dumpDiff(read), c.dump) << c.name;
    // The dump must not depend on how the bytes arrive: a kept text that still pointed into a line
    // already read past could differ here.
    EXPECT_EQ(dumpDiff(readText(c.input, true)), c.dump) << c.name << ", bytewise";
    EXPECT_EQ(written(read), c.written.empty() ? c.input : c.written) << c.name;
  }
}

TEST(SvnPartsTest, BelongOnlyToIndexSections) {
  // After a section of another form a property block is text, and the Index form still
  // rejects what is neither a file header nor one of the svn parts.
  for (const std::string blank : {"\n", ""}) {
    // Both inputs give one dump: the empty line after a section is the section's and is dropped,
    // so it never reaches the text entry.
    EXPECT_EQ(dumpDiff(readText("--- a\n+++ a\n" + blank + "Property changes on: a\n")),
              "Plain[]\nold[a] new[a]\nText[]\nheader[Property changes on: a]\n");
  }
  // Without a separator the index line is text. No section is read, so the text entry is never
  // finished and is dropped, yet a line that is not empty spares the input the "No input" error.
  EXPECT_EQ(dumpDiff(readText("Index: a\n")), "");
  // After the separator and an empty line only a property block or the end of the input may
  // follow; this message does not quote the line found.
  EXPECT_THROW_MSG(readText("Index: a\n" + separator + "\nfoo\n"), EParseException,
                   "Expected --- , but got : ");
  // Here the line itself is taken for the "--- " line, so the message quotes it.
  EXPECT_THROW_MSG(readText("Index: a\n" + separator + "foo\n"), EParseException,
                   "Expected --- , but got : foo");
}

TEST(SvnPartsTest, SectionsThatAreAChangeInThemselvesOutliveTheirHunks) {
  // Three sections to tell apart: a.txt has a property block, e has no file lines, and plain has
  // nothing but its hunk. The first two count as changes in themselves, the third does not.
  const std::string input = "Index: a.txt\n" + separator +
                            "--- a.txt\n+++ a.txt\n@@ -1,1 +1,1 @@\n-x\n+x \n\n" + block +
                            "Index: e\n" + separator + "Index: plain\n" + separator +
                            "--- plain\n+++ plain\n@@ -1,1 +1,1 @@\n-y\n+y\n";
  TMultipleDiffFiles files = readText(input);
  // With wsEnd, "x" and "x " count as identical, so a.txt loses its only hunk; the "y" lines are
  // equal anyway.
  stripIdenticalLines(files, {wsEnd});
  stripUnmodifiedChunks(files);
  stripUnmodifiedFiles(files);
  // The file lines of a.txt stay although its hunk is gone, and plain disappears with its index
  // line and separator.
  EXPECT_EQ(written(files), "Index: a.txt\n" + separator + "--- a.txt\n+++ a.txt\n\n" + block +
                                "Index: e\n" + separator);
}

}  // namespace
}  // namespace diffscrub
