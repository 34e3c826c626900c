/*
 * Covers how the process's arguments become one text and how values are read back by name or as
 * positional lists. The arguments are registered during static initialization, because the joined
 * text is built once, on first use, and kept. Tests that read before parsing work on that shared
 * text; the others call parse with their own, so their reads do not touch it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "commandline/command_line_reader.h"
#include "runtime/testing/expect_failure.h"

namespace diffscrub {
namespace {

// This test program's own command line, as the driver hands it over at start-up.
const char* const arguments[] = {
    "/usr/bin/my prog", "--max-unchanged-lines", "007", "--name", "two words", "pos"};
// The comma expression exists for its side effect: it registers the six arguments while the
// variable is initialized, then yields true.
const bool argumentsHandedOver = (setProcessArguments(6, arguments), true);

int hookCalls = 0;
void countError(const std::string&) { ++hookCalls; }

// An argument is quoted if it contains a blank; a tab does not count, and inner quotes are not
// escaped. Each argument is cut to 131070 bytes.
TEST(CommandLineTextTest, JoinsQuotesAndCutsArguments) {
  EXPECT_EQ(joinCommandLine({}), "");
  EXPECT_EQ(joinCommandLine({"prog"}), "prog ");
  EXPECT_EQ(joinCommandLine({"my prog", "a", "b \"c\"", "x\ty"}),
            "\"my prog\" a \"b \"c\"\" x\ty ");
  std::string huge(200000, 'a');
  EXPECT_EQ(joinCommandLine({huge}), std::string(131070, 'a') + " ");
  EXPECT_TRUE(argumentsHandedOver);
  EXPECT_EQ(commandLineText(),
            "\"/usr/bin/my prog\" --max-unchanged-lines 007 --name \"two words\" pos ");
}

// An unquoted name is removed together with the blank after it, a quoted one up to its closing
// quote, so the blank stays. Without a closing quote nothing is left.
TEST(CommandLineTextTest, TheProgramNameIsRemovedWhole) {
  EXPECT_EQ(withoutProgramName("prog "), "");
  EXPECT_EQ(withoutProgramName("prog --x "), "--x ");
  EXPECT_EQ(withoutProgramName("\"my prog\" --x "), " --x ");
  EXPECT_EQ(withoutProgramName("\"unclosed prog --x "), "");
}

TEST(NamedReadTest, TheFirstReadParsesTheProcessCommandLine) {
  TCommandLineReader reader;
  reader.declareInt("max-unchanged-lines", "Max", 3);
  reader.declareString("name", "Name", "");
  reader.declareFlag("verbose-read-files", "Files", true);
  EXPECT_TRUE(reader.readPositionalStrings().empty());  // no parse yet
  // This read triggers the parse; "007" converts to 7 while its text is kept as typed.
  EXPECT_EQ(reader.readInt("Max-Unchanged-Lines"), 7);
  EXPECT_TRUE(reader.parsed);
  EXPECT_EQ(reader.readString("max-unchanged-lines"), "007");
  EXPECT_EQ(reader.readString("name"), "two words");
  EXPECT_EQ(reader.readString("verbose-read-files"), "");
  EXPECT_TRUE(reader.readFlag("Verbose-Read-Files"));
  EXPECT_TRUE(reader.existsProperty("name"));
  EXPECT_FALSE(reader.existsProperty("verbose-read-files"));
  EXPECT_EQ(reader.readPositionalStrings(), (TStringArray{"pos"}));
  // Declared after the parse: keeps its default, no second parse.
  reader.declareInt("late", "Late", 4);
  EXPECT_EQ(reader.readInt("late"), 4);
}

TEST(NamedReadTest, UndeclaredNamesAndWrongKindsFail) {
  TCommandLineReader reader;
  reader.declareFlag("strip-file-ending", "", true);
  reader.declareInt("count", "", 3);
  // Parsing an empty text sets `parsed`, which keeps the reads below away from the process's
  // command line.
  reader.parse("");
  // This message shows the lowered name, whereas the kind errors repeat the caller's spelling.
  EXPECT_THROW_MSG(reader.readFlag("Nope"), ECommandLineParseException, "Property not found: nope");
  EXPECT_THROW_MSG(reader.readInt("Strip-File-Ending"), ECommandLineParseException,
                   "No integer property: Strip-File-Ending");
  EXPECT_THROW_MSG(reader.readFloat("Count"), ECommandLineParseException,
                   "No extended property: Count");
  EXPECT_THROW_MSG(reader.readFlag("count"), ECommandLineParseException, "No flag property: count");
  EXPECT_EQ(reader.readString("count"), "3");
  reader.parse("--count=3 ");
  EXPECT_TRUE(reader.existsProperty("count"));  // named, even with its default value
}

// The scan stores 007, then stops behind the unknown "--name", so the message holds the rest from
// that blank on. Both reads parse again, hence two hook calls.
TEST(NamedReadTest, AFailedParseIsRepeatedByTheNextRead) {
  TCommandLineReader reader;  // "--name" is not declared here
  reader.displayErrors = false;
  reader.errorHook = countError;
  reader.declareInt("max-unchanged-lines", "Max", 3);
  hookCalls = 0;
  const char* message = "Error before  \"two words\" pos ";
  EXPECT_THROW_MSG(reader.readInt("max-unchanged-lines"), ECommandLineParseException, message);
  EXPECT_FALSE(reader.parsed);
  EXPECT_THROW_MSG(reader.readInt("max-unchanged-lines"), ECommandLineParseException, message);
  EXPECT_EQ(hookCalls, 2);
  EXPECT_EQ(reader.properties[0].intValue, 7);  // stored before the failure, and kept
}

TEST(PositionalReadTest, TypedListsLeaveOutWhatDoesNotConvert) {
  TCommandLineReader reader;
  reader.parse("12 x 7 TRUE no false 2.5 $10 ");
  // "$10" is hexadecimal 16 as an integer but no valid float, and "2.5" is the reverse case. A
  // lone "x" is a hexadecimal prefix without digits and is rejected.
  EXPECT_EQ(reader.readPositionalInts(), (TLongintArray{12, 7, 16}));
  EXPECT_EQ(reader.readPositionalFloats(), (TFloatArray{12, 7, 2.5L}));
  EXPECT_EQ(reader.readPositionalFlags(), (TBooleanArray{1, 0}));
  EXPECT_EQ(reader.readPositionalFiles(), reader.readPositionalStrings());
  EXPECT_EQ(reader.readPositionalStrings().size(), 8u);
}

}  // namespace
}  // namespace diffscrub
