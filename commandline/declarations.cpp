/*
 * Builds the option table that parsing and the named reads work on. Each declaration goes through
 * addProperty, which appends an entry with the default as text, and then sets the typed value
 * through the returned pointer. The help text is made from the same entries, in the order of
 * declaration.
 */
#include <charconv>

#include "commandline/command_line_reader.h"
#include "conversions/number_text.h"
#include "runtime/ascii.h"

namespace diffscrub {

// The pointer is good only until the next append, so the callers here use it at once. A repeated
// name is not rejected but gets a second entry.
PProperty TCommandLineReader::addProperty(std::string_view name, std::string_view description,
                                          TKindOfProperty kind, std::string_view text) {
  TProperty& property = properties.emplace_back();
  property.name = lowerAscii(name);
  property.description = description;
  property.kind = kind;
  property.valueText = text;
  return &property;
}

void TCommandLineReader::declareString(std::string_view name, std::string_view description,
                                       std::string_view value) {
  addProperty(name, description, kpStr, value);
}

void TCommandLineReader::declareFile(std::string_view name, std::string_view description,
                                     std::string_view value) {
  addProperty(name, description, kpFile, value);
}

void TCommandLineReader::declareInt(std::string_view name, std::string_view description,
                                    int32_t value) {
  std::string text = integerToText(value);
  std::string described(description);
  // A default of 5 adds " (default: 5)"; 0 adds nothing, though "0" is still stored as the value's
  // text.
  if (value != 0) described += " (default: " + text + ")";
  addProperty(name, described, kpInt, text)->intValue = value;
}

void TCommandLineReader::declareFloat(std::string_view name, std::string_view description,
                                      long double value) {
  // General form, at most 15 significant digits, with "." whatever the locale.
  char digits[64];
  // to_chars writes no terminating null, so the length comes from result.ptr. The text is rounded,
  // while floatValue keeps full precision: a third gives "0.333333333333333".
  auto result =
      std::to_chars(digits, digits + sizeof digits, value, std::chars_format::general, 15);
  addProperty(name, description, kpFloat,
              std::string_view(digits, static_cast<size_t>(result.ptr - digits)))
      ->floatValue = value;
}

void TCommandLineReader::declareFlag(std::string_view name, std::string_view description,
                                     bool value) {
  std::string described(description);
  if (value) described += " (default: true)";
  declareFlag(name, described, value, 0);
}

// The value is stored twice, so the declared default stays known once flagValue changes.
void TCommandLineReader::declareFlag(std::string_view name, std::string_view description,
                                     bool value, char abbreviation) {
  PProperty flag = addProperty(name, description, kpFlag, "");
  flag->flagValue = value;
  flag->flagDefault = value;
  flag->abbreviation = abbreviation;
}

// A flag "verbose" with abbreviation 'v' starts its line with "--verbose or -v", an integer
// "width" with "--width=".
std::string TCommandLineReader::availableOptions() const {
  std::string help;
  for (const TProperty& property : properties) {
    help += "--" + property.name;
    if (property.kind != kpFlag) {
      help += '=';
    } else if (property.abbreviation != 0) {
      help += " or -";
      help += property.abbreviation;
    }
    help += '\t' + property.description + "\r\n";
  }
  return help;
}

}  // namespace diffscrub
