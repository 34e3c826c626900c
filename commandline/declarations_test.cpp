/*
 * Checks what a fresh reader holds and what each declaration adds to it. Declarations append to
 * one list of properties, so the tests address them by position, and the help text is built from
 * that same list in the same order. No test here parses anything, so the values seen are the
 * declared defaults.
 */
#include <gtest/gtest.h>

#include "commandline/command_line_reader.h"

namespace diffscrub {
namespace {

TEST(TCommandLineReaderTest, StartsEmptyWithErrorsShown) {
  TCommandLineReader reader;
  EXPECT_FALSE(reader.parsed);
  EXPECT_TRUE(reader.properties.empty());
  EXPECT_TRUE(reader.positionalArguments.empty());
  EXPECT_EQ(reader.language, clrlEnglish);
  EXPECT_EQ(reader.errorHook, nullptr);
  EXPECT_TRUE(reader.displayErrors);
  EXPECT_FALSE(reader.slashOptions);
  EXPECT_EQ(reader.availableOptions(), "");
}

TEST(TCommandLineReaderTest, DeclarationsStoreDefaultsAndBuildTheHelpText) {
  TCommandLineReader reader;
  reader.declareFlag(
      "strip-identical-lines",
      "If unmodified lines are stored as modified, they are converted to unmodified ones", true);
  reader.declareInt("max-unchanged-lines",
                    "Removes unmodified lines at the start/end of a chunk if there are more (use "
                    "-1 for infinity)",
                    3);
  reader.declareInt("Zero", "Plain", 0);
  reader.declareInt("minus", "Negative", -1);
  reader.declareFlag("quiet", "Off by default", false);
  reader.declareFlag("xtra", "Abbreviated", true, 'x');
  // The byte C9 comes back unchanged while the letters around it are lowered: names are folded in
  // the ASCII range alone.
  reader.declareString("T\xC9XT", "Text", "value");
  reader.declareFile("file", "A file", "/tmp");
  reader.declareFloat("ratio", "Float", 0.1L);
  reader.declareInt("zero", "Declared twice", 5);

  // A default is shown for a nonzero integer and for a flag that starts as true, so 3 and -1
  // appear but 0 does not. The abbreviated flag, and the string, file and float options, show none
  // although theirs are set. A trailing "=" marks the options that take a value.
  EXPECT_EQ(reader.availableOptions(),
            "--strip-identical-lines\tIf unmodified lines are stored as modified, they are "
            "converted to unmodified ones (default: true)\r\n"
            "--max-unchanged-lines=\tRemoves unmodified lines at the start/end of a chunk if there "
            "are more (use -1 for infinity) (default: 3)\r\n"
            "--zero=\tPlain\r\n"
            "--minus=\tNegative (default: -1)\r\n"
            "--quiet\tOff by default\r\n"
            "--xtra or -x\tAbbreviated\r\n"
            "--t\xC9xt=\tText\r\n"
            "--file=\tA file\r\n"
            "--ratio=\tFloat\r\n"
            "--zero=\tDeclared twice (default: 5)\r\n");

  const auto& p = reader.properties;
  EXPECT_EQ(p[1].valueText, "3");
  EXPECT_EQ(p[1].intValue, 3);
  EXPECT_EQ(p[2].valueText, "0");
  EXPECT_EQ(p[3].valueText, "-1");
  // A flag keeps its state in flagValue and flagDefault; its text stays empty.
  EXPECT_EQ(p[0].valueText, "");
  EXPECT_TRUE(p[0].flagValue && p[0].flagDefault);
  EXPECT_EQ(p[0].abbreviation, 0);
  EXPECT_EQ(p[5].abbreviation, 'x');
  EXPECT_EQ(p[6].valueText, "value");
  EXPECT_EQ(p[8].valueText, "0.1");
  EXPECT_EQ(p[8].floatValue, 0.1L);
  for (const TProperty& property : p) EXPECT_FALSE(property.found);
  EXPECT_EQ(reader.findProperty("ZERO")->description, "Plain");  // the first of equal names
}

// The text is rounded to 15 significant digits, so 1/3 ends after fifteen threes and 1e20 takes
// the exponent form.
TEST(TCommandLineReaderTest, FloatDefaultsKeepFifteenDigits) {
  TCommandLineReader reader;
  reader.declareFloat("a", "", 1.0L / 3);
  reader.declareFloat("b", "", 1e20L);
  reader.declareFloat("c", "", -2.5L);
  EXPECT_EQ(reader.properties[0].valueText, "0.333333333333333");
  EXPECT_EQ(reader.properties[1].valueText, "1e+20");
  EXPECT_EQ(reader.properties[2].valueText, "-2.5");
}

}  // namespace
}  // namespace diffscrub
