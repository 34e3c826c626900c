/*
 * Runs the command-line parser over literal texts and compares the state it leaves in the reader.
 * The parse tests share one set of declared options; the table test flattens the whole reader into
 * one line, so an unwanted change to another option shows up too. Failures are observed twice,
 * through the exception and through the text given to the error hook. The recorded hook texts live
 * in a variable shared by all tests, so a test that looks at them has to clear it first.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "commandline/command_line_reader.h"
#include "conversions/number_text.h"
#include "runtime/testing/expect_failure.h"

namespace diffscrub {
namespace {

// The reader every table row parses with; parse errors are caught through the hook.
std::vector<std::string> hookCalls;
void recordError(const std::string& text) { hookCalls.push_back(text); }

// Declaration order matters, because the summaries list the options in this order. The letter 'a'
// is given to two flags on purpose: a cluster sets every flag with a matching letter, so "-ab"
// changes three flags.
void declareOptions(TCommandLineReader& reader) {
  // The hook still runs with this off; it just keeps the error text from standard output.
  reader.displayErrors = false;
  reader.errorHook = recordError;
  reader.declareInt("max-unchanged-lines", "Max", 3);
  reader.declareFlag("strip-identical-lines", "Strip", true);
  reader.declareFlag("verbose-read-chunks", "Chunks", false);
  reader.declareString("name", "Name", "none");
  reader.declareFloat("ratio", "Ratio", 0.5L);
  reader.declareFlag("a-flag", "A", false, 'a');
  reader.declareFlag("b-flag", "B", false, 'b');
  reader.declareFlag("also-a", "Also a", false, 'a');
}

// Every option as name=value, with "*" when it was found, then the positional arguments.
std::string summary(const TCommandLineReader& reader) {
  std::string text;
  for (const TProperty& p : reader.properties) {
    text += p.name + "=";
    // Integers are printed from the converted number, so "$10" shows as 16 rather than as typed.
    // Flags have no text to print. The other kinds show their stored text, which for a float is
    // the spelling on the command line.
    switch (p.kind) {
      case kpInt:
        text += integerToText(p.intValue);
        break;
      case kpFlag:
        text += p.flagValue ? "1" : "0";
        break;
      default:
        text += p.valueText;
    }
    text += p.found ? "* " : " ";
  }
  text += "|";
  for (const std::string& arg : reader.positionalArguments) text += " [" + arg + "]";
  return text;
}

// Also the expected result for rows that parse without touching an option, such as "-A -z ", where
// abbreviations are matched with case and unknown letters are skipped.
const std::string defaults =
    "max-unchanged-lines=3 strip-identical-lines=1 verbose-read-chunks=0 name=none ratio=0.5 "
    "a-flag=0 b-flag=0 also-a=0 |";

// An option that needs a value stays pending until a word or quoted text arrives, which is why
// "=5", " 5" and "= 5" are equal. A flag never waits, so in "--strip-identical-lines=x" the x
// becomes positional. Naming a flag stores the opposite of its default instead of toggling, so
// naming it twice still gives 0. A quote counts only at the start of an element: "it's" is a plain
// word, and an unclosed quote runs to the end of the text, trailing blank included.
TEST(ParseTest, ReadsEveryFormOfOptionAndValue) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", defaults},
      {"--max-unchanged-lines=5 ",
       "max-unchanged-lines=5* strip-identical-lines=1 verbose-read-chunks=0 name=none ratio=0.5 "
       "a-flag=0 b-flag=0 also-a=0 |"},
      {"--max-unchanged-lines 5 ",
       "max-unchanged-lines=5* strip-identical-lines=1 verbose-read-chunks=0 name=none ratio=0.5 "
       "a-flag=0 b-flag=0 also-a=0 |"},
      {"--max-unchanged-lines= 5 ",
       "max-unchanged-lines=5* strip-identical-lines=1 verbose-read-chunks=0 name=none ratio=0.5 "
       "a-flag=0 b-flag=0 also-a=0 |"},
      {"--Max-Unchanged-Lines=$10 ",
       "max-unchanged-lines=16* strip-identical-lines=1 verbose-read-chunks=0 name=none ratio=0.5 "
       "a-flag=0 b-flag=0 also-a=0 |"},
      {"--disable-strip-identical-lines --enable-verbose-read-chunks ",
       "max-unchanged-lines=3 strip-identical-lines=0* verbose-read-chunks=1* name=none ratio=0.5 "
       "a-flag=0 b-flag=0 also-a=0 |"},
      {"--Disable-strip-identical-lines --ENABLE-verbose-read-chunks ",
       "max-unchanged-lines=3 strip-identical-lines=0* verbose-read-chunks=1* name=none ratio=0.5 "
       "a-flag=0 b-flag=0 also-a=0 |"},
      {"--strip-identical-lines --strip-identical-lines --verbose-read-chunks ",
       "max-unchanged-lines=3 strip-identical-lines=0* verbose-read-chunks=1* name=none ratio=0.5 "
       "a-flag=0 b-flag=0 also-a=0 |"},
      // An unquoted -1 is a cluster of short flags: the option stays pending and unchanged.
      {"--max-unchanged-lines -1 ",
       "max-unchanged-lines=3* strip-identical-lines=1 verbose-read-chunks=0 name=none ratio=0.5 "
       "a-flag=0 b-flag=0 also-a=0 |"},
      {"--max-unchanged-lines=-1 ",
       "max-unchanged-lines=3* strip-identical-lines=1 verbose-read-chunks=0 name=none ratio=0.5 "
       "a-flag=0 b-flag=0 also-a=0 |"},
      {"--max-unchanged-lines='-1' ",
       "max-unchanged-lines=-1* strip-identical-lines=1 verbose-read-chunks=0 name=none ratio=0.5 "
       "a-flag=0 b-flag=0 also-a=0 |"},
      {"--max-unchanged-lines \"-1\" ",
       "max-unchanged-lines=-1* strip-identical-lines=1 verbose-read-chunks=0 name=none ratio=0.5 "
       "a-flag=0 b-flag=0 also-a=0 |"},
      {"--max-unchanged-lines -ab 7 ",
       "max-unchanged-lines=7* strip-identical-lines=1 verbose-read-chunks=0 name=none ratio=0.5 "
       "a-flag=1* b-flag=1* also-a=1* |"},
      {"-A -z ", defaults},
      {"\"--max-unchanged-lines=5 x\" ", defaults + " [--max-unchanged-lines=5 x]"},
      {"--name \"a b\" ",
       "max-unchanged-lines=3 strip-identical-lines=1 verbose-read-chunks=0 name=a b* ratio=0.5 "
       "a-flag=0 b-flag=0 also-a=0 |"},
      {"--name=it's ",
       "max-unchanged-lines=3 strip-identical-lines=1 verbose-read-chunks=0 name=it's* ratio=0.5 "
       "a-flag=0 b-flag=0 also-a=0 |"},
      {"--name 'open to the end ",
       "max-unchanged-lines=3 strip-identical-lines=1 verbose-read-chunks=0 name=open to the end * "
       "ratio=0.5 a-flag=0 b-flag=0 also-a=0 |"},
      {"--ratio=2.5 ",
       "max-unchanged-lines=3 strip-identical-lines=1 verbose-read-chunks=0 name=none ratio=2.5* "
       "a-flag=0 b-flag=0 also-a=0 |"},
      {"--strip-identical-lines=x ",
       "max-unchanged-lines=3 strip-identical-lines=0* verbose-read-chunks=0 name=none ratio=0.5 "
       "a-flag=0 b-flag=0 also-a=0 | [x]"},
      {"--enable-max-unchanged-lines --disable-nothing ", defaults},
      {"--max-unchanged-lines ",
       "max-unchanged-lines=3* strip-identical-lines=1 verbose-read-chunks=0 name=none ratio=0.5 "
       "a-flag=0 b-flag=0 also-a=0 |"},
      {"x 'y z' \"w\"  /tmp/p ", defaults + " [x] [y z] [w] [/tmp/p]"},
  };
  for (const auto& [text, expected] : cases) {
    // A new reader for each row, since values set by one parse survive the next.
    TCommandLineReader reader;
    declareOptions(reader);
    reader.parse(text);
    EXPECT_TRUE(reader.parsed) << text;
    EXPECT_EQ(summary(reader), expected) << text;
  }
}

TEST(ParseTest, SlashOptionsOpenLongOptions) {
  TCommandLineReader reader;
  declareOptions(reader);
  reader.parse("/max-unchanged-lines=5 ");
  EXPECT_EQ(reader.readInt("max-unchanged-lines"), 3);
  // With slashOptions off, the slash is an ordinary first character and the whole word is
  // positional.
  EXPECT_EQ(reader.positionalArguments, (TStringArray{"/max-unchanged-lines=5"}));
  reader.slashOptions = true;
  reader.parse("/max-unchanged-lines=6 ");
  EXPECT_EQ(reader.readInt("max-unchanged-lines"), 6);
  // The name runs to the next blank or "=", so this looks up "tmp/x" and fails. With slash options
  // on, an absolute path has to be quoted or follow another character to be read as a value.
  EXPECT_THROW(reader.parse("/tmp/x "), ECommandLineParseException);
}

// Each parse clears the found marks and the positional list before it scans, but does not go back
// to the declared defaults. The 9 and the flag's 0 therefore remain, now without their "*".
TEST(ParseTest, ParsingAgainResetsFoundAndPositionalsButNotValues) {
  TCommandLineReader reader;
  declareOptions(reader);
  reader.parse("--max-unchanged-lines=9 --strip-identical-lines p ");
  reader.parse("q ");
  EXPECT_EQ(summary(reader),
            "max-unchanged-lines=9 strip-identical-lines=0 verbose-read-chunks=0 name=none "
            "ratio=0.5 a-flag=0 b-flag=0 also-a=0 | [q]");
}

// One failing text and the two views of its remainder: the error text shows at most 100 characters
// of it, the exception message carries all of it.
struct ErrorCase {
  std::string text;
  std::string shownRest;  // what the error text shows after "Parse error at this position: "
  std::string message;
};

// The remainder starts where the scan stood. After an unknown name or a bad number that is behind
// the word, so "--foo " leaves one blank; for a lone "-" it is the dash itself.
TEST(ParseTest, ErrorsShowTheRestAndTheValidOptions) {
  // A blank and 150 letters make 151 characters: the hook gets the blank and 99 letters, the
  // message the full 151.
  const std::string longRest = " " + std::string(150, 'x');
  const std::vector<ErrorCase> cases = {
      {"--foo ", " ", "Error before  "},
      {"-- ", " ", "Error before  "},
      {"x - y", "- y", "Error before - y"},
      {"x -", "-", "Error before -"},
      {"--max-unchanged-lines=abc --name=z", " --name=z", "Error before  --name=z"},
      {"--ratio=1,5 rest", " rest", "Error before  rest"},
      {"--unknown" + longRest, longRest.substr(0, 100), "Error before " + longRest},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.text);
    TCommandLineReader reader;
    declareOptions(reader);
    hookCalls.clear();
    EXPECT_THROW_MSG(reader.parse(c.text), ECommandLineParseException, c.message);
    // The mark is set as the last step of a parse, so an exception leaves it as it was, here
    // false.
    EXPECT_FALSE(reader.parsed);
    ASSERT_EQ(hookCalls.size(), 1u);
    EXPECT_EQ(hookCalls[0], "Parse error at this position: " + c.shownRest +
                                "\r\nThe following command line options are valid: \r\n" +
                                reader.availableOptions());
  }
}

// With no properties the error text ends in a fixed sentence instead of the option list. The word
// "pos" is accepted before the failure, and the blank after "--x" is the whole remainder.
TEST(ParseTest, WithoutDeclarationsNoOptionIsAllowed) {
  TCommandLineReader reader;
  reader.displayErrors = false;
  reader.errorHook = recordError;
  hookCalls.clear();
  EXPECT_THROW_MSG(reader.parse("pos --x "), ECommandLineParseException, "Error before  ");
  EXPECT_EQ(hookCalls,
            (std::vector<std::string>{"Parse error at this position:  \r\nyou are not allowed to "
                                      "use command line options starting with -"}));
}

// An unquoted bad number is turned into a parse error, but the quoted branch lets the conversion's
// exception pass. The hook is therefore not called, and a caller has to catch a different type.
TEST(ParseTest, QuotedValuesThatAreNoNumbersRaiseTheConversionFailure) {
  TCommandLineReader reader;
  declareOptions(reader);
  hookCalls.clear();
  EXPECT_THROW_MSG(reader.parse("--max-unchanged-lines='abc' "), EConvertError,
                   "\"abc\" is an invalid integer");
  EXPECT_THROW_MSG(reader.parse("--ratio \"x\" "), EConvertError, "\"x\" is an invalid float");
  EXPECT_TRUE(hookCalls.empty());
  EXPECT_FALSE(reader.parsed);
}

TEST(ParseTest, FileValuesJoinWordsUntilAPathExists) {
  namespace fs = std::filesystem;
  // The process id keeps test programs running at the same time out of each other's directory.
  fs::path dir = fs::temp_directory_path() / ("diffscrub-files-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  // The temporary stream closes at the end of this statement, so the file exists before the first
  // parse looks for it.
  std::ofstream(dir / "my file") << "x";
  const std::string base = dir.string() + "/";

  TCommandLineReader reader;
  declareOptions(reader);
  reader.declareFile("file", "File", "");
  // The path ending in "my" does not exist, so the next word is added; "my file" exists, the
  // joining stops, and "--name=q" is read as an option again.
  reader.parse("--file " + base + "my file --name=q ");
  EXPECT_EQ(reader.readString("file"), base + "my file");
  EXPECT_EQ(reader.readString("name"), "q");

  reader.parse("--file " + base + "my ");  // nothing of that name: the value runs to the end
  EXPECT_EQ(reader.readString("file"), base + "my ");

  // No longer prefix exists either, so the value swallows the following option and the final
  // blank. The parse still succeeds.
  reader.parse("--file " + base + "no such --name=r ");
  EXPECT_EQ(reader.readString("file"), base + "no such --name=r ");
  EXPECT_EQ(reader.readString("name"), "q");  // not parsed: it was part of the value
  EXPECT_TRUE(reader.parsed);

  reader.parse("--file " + dir.string() + " --name=s ");  // a directory exists too
  EXPECT_EQ(reader.readString("file"), dir.string());
  EXPECT_EQ(reader.readString("name"), "s");

  // This file was never created: quoted values skip the existence check.
  reader.parse("--file '" + base + "quoted name' ");  // quoted: taken as it is
  EXPECT_EQ(reader.readString("file"), base + "quoted name");
  fs::remove_all(dir);
}

}  // namespace
}  // namespace diffscrub
