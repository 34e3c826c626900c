#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/exception.h"

namespace diffscrub {

// A malformed command line, an undeclared option name or a read of the wrong kind.
class ECommandLineParseException : public Exception {
 public:
  explicit ECommandLineParseException(std::string message)
      : Exception("ECommandLineParseException", std::move(message)) {}
};

// The kind of a declared option and so of the value it carries.
enum TKindOfProperty : int32_t {
  kpStr,    // free text
  kpFile,   // a file name; unquoted words are joined until they name something that exists
  kpInt,    // signed 32-bit integer
  kpFloat,  // extended-precision float
  kpFlag,   // on/off switch, takes no value
};

// One declared option. Only the value fields of the option's kind have meaning; the others
// stay zero.
struct TProperty {
  std::string name;         // lower case (ASCII letters only folded)
  std::string description;  // with the default suffix that the declaration added
  std::string valueText;    // the value as text: the default's, then the command line's
  bool found = false;       // named on the command line in the last parse
  TKindOfProperty kind = kpStr;
  int32_t intValue = 0;
  long double floatValue = 0;
  bool flagValue = false;
  bool flagDefault = false;
  char abbreviation = 0;  // short option name of a flag, 0 for none
};

// A reference into the reader's table; any declaration may move the table.
using PProperty = TProperty*;

using TStringArray = std::vector<std::string>;
using TLongintArray = std::vector<int32_t>;
using TFloatArray = std::vector<long double>;
using TBooleanArray = std::vector<uint8_t>;  // one byte a value: 1 true, 0 false

enum TCommandLineReaderLanguage : int32_t { clrlEnglish, clrlGerman };

// Receives the text of a parse error.
using TCommandLineReaderShowError = void (*)(const std::string& errorText);

// A general option parser: declare options, then read their values by name. The first read
// parses the process's command line.
class TCommandLineReader {
 public:
  TCommandLineReader() = default;
  virtual ~TCommandLineReader() = default;

  // Declarations; each appends one option to `properties`.
  PProperty addProperty(std::string_view name, std::string_view description, TKindOfProperty kind,
                        std::string_view text);
  void declareString(std::string_view name, std::string_view description, std::string_view value);
  void declareFile(std::string_view name, std::string_view description, std::string_view value);
  void declareInt(std::string_view name, std::string_view description, int32_t value);
  void declareFloat(std::string_view name, std::string_view description, long double value);
  // Adds " (default: true)" to the description when the default is true.
  void declareFlag(std::string_view name, std::string_view description, bool value);
  // Stores the description unchanged.
  void declareFlag(std::string_view name, std::string_view description, bool value,
                   char abbreviation);

  // One line per declared option: "--name", " or -x" or "=", a tab, the description, CR LF.
  std::string availableOptions() const;

  // Parses the process's command line without the program name. Does nothing when the
  // command-line text is empty.
  void parseProcessCommandLine();
  // Parses `text` into the declared options and the positional arguments.
  void parse(std::string_view text);
  // Reports a parse error at `rest`, the text from the cursor on, and raises.
  [[noreturn]] void raiseParseError(std::string_view rest);

  // Named reads; each parses the process's command line first while `parsed` is false.
  PProperty findProperty(std::string_view name);
  std::string readString(std::string_view name);
  int32_t readInt(std::string_view name);
  long double readFloat(std::string_view name);
  bool readFlag(std::string_view name);
  bool existsProperty(std::string_view name);

  // The positional arguments of the last parse, as typed lists; unconvertible ones left out.
  TStringArray readPositionalStrings() const;
  TStringArray readPositionalFiles() const;
  TLongintArray readPositionalInts() const;
  TFloatArray readPositionalFloats() const;
  TBooleanArray readPositionalFlags() const;

  bool parsed = false;
  std::vector<TProperty> properties;
  TStringArray positionalArguments;
  TCommandLineReaderLanguage language = clrlEnglish;
  TCommandLineReaderShowError errorHook = nullptr;
  bool displayErrors = true;  // write parse errors to standard output
  bool slashOptions = false;  // "/" also opens a long option

 private:
  // The first option whose name equals `name` regardless of ASCII case, or null.
  PProperty lookUp(std::string_view name, bool flagsOnly);
  PProperty readable(std::string_view name);
};

// Hands the process's argument vector to the reader; the driver calls it once at start-up.
void setProcessArguments(int argc, const char* const* argv);

// The process's arguments, the program name first, joined into one text: each cut to 131070
// bytes, quoted when it holds a blank, and followed by one blank. Built at the first call.
const std::string& commandLineText();

// Joins arguments as commandLineText() does.
std::string joinCommandLine(const std::vector<std::string>& arguments);

// A command-line text without its program name: through the closing quote when it opens
// with one, else through the first blank.
std::string_view withoutProgramName(std::string_view text);

}  // namespace diffscrub
