/*
 * Gives typed access to what a parse stored. Reads by name go through one helper that parses the
 * process's command line if no parse has succeeded yet, then looks the property up and checks its
 * kind. Reads of positional arguments are const and never start a parse, so before one they return
 * empty lists.
 */
#include "commandline/command_line_reader.h"
#include "conversions/number_text.h"
#include "runtime/ascii.h"

namespace diffscrub {

// Compares exactly after lowering the requested name, which relies on names being stored in lower
// case. The first of equal names wins, and the result points at the stored entry itself.
PProperty TCommandLineReader::findProperty(std::string_view name) {
  std::string lowered = lowerAscii(name);
  for (TProperty& property : properties) {
    if (property.name == lowered) return &property;
  }
  throw ECommandLineParseException("Property not found: " + lowered);
}

// A parse that throws leaves `parsed` false, so the next read parses and fails again. An empty
// command line also leaves it false, and the declared defaults are read.
PProperty TCommandLineReader::readable(std::string_view name) {
  if (!parsed) parseProcessCommandLine();
  return findProperty(name);
}

// Works for every kind: an integer gives its text as typed, such as "007", and a flag gives "".
std::string TCommandLineReader::readString(std::string_view name) {
  return readable(name)->valueText;
}

int32_t TCommandLineReader::readInt(std::string_view name) {
  PProperty property = readable(name);
  if (property->kind != kpInt)
    throw ECommandLineParseException("No integer property: " + std::string(name));
  return property->intValue;
}

long double TCommandLineReader::readFloat(std::string_view name) {
  PProperty property = readable(name);
  if (property->kind != kpFloat)
    throw ECommandLineParseException("No extended property: " + std::string(name));
  return property->floatValue;
}

bool TCommandLineReader::readFlag(std::string_view name) {
  PProperty property = readable(name);
  if (property->kind != kpFlag)
    throw ECommandLineParseException("No flag property: " + std::string(name));
  return property->flagValue;
}

// Tells whether the latest parse named the option, even if the value given equals the default.
bool TCommandLineReader::existsProperty(std::string_view name) { return readable(name)->found; }

TStringArray TCommandLineReader::readPositionalStrings() const { return positionalArguments; }

TStringArray TCommandLineReader::readPositionalFiles() const { return positionalArguments; }

namespace {

// The positional arguments that `convert` accepts, converted; the others are left out.
template <typename List, typename Convert>
List convertedArguments(const TStringArray& arguments, Convert convert) {
  List values;
  for (const std::string& argument : arguments) {
    try {
      // When the conversion throws, nothing has been appended yet. Results can thus be fewer than
      // the arguments, and their indexes need not match.
      values.push_back(convert(argument));
    } catch (const EConvertError&) {
      // not a number: left out
    }
  }
  return values;
}

}  // namespace

TLongintArray TCommandLineReader::readPositionalInts() const {
  return convertedArguments<TLongintArray>(positionalArguments, textToInteger);
}

TFloatArray TCommandLineReader::readPositionalFloats() const {
  return convertedArguments<TFloatArray>(positionalArguments, textToFloat);
}

// Words other than "true" and "false", in any letter case, are left out rather than read as false.
TBooleanArray TCommandLineReader::readPositionalFlags() const {
  TBooleanArray values;
  for (const std::string& argument : positionalArguments) {
    std::string lowered = lowerAscii(argument);
    if (lowered == "true") values.push_back(1);
    if (lowered == "false") values.push_back(0);
  }
  return values;
}

}  // namespace diffscrub
