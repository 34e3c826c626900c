// Command-line parsing: the process's arguments become one text, and the text is scanned
// word by word for long options ("--name", "--name=value", "--enable-name",
// "--disable-name"), clusters of short flags ("-ab"), quoted and bare values, and positional
// arguments. A blank (0x20) is the only separator; there is no escape character.

#include <sys/stat.h>

#include "commandline/command_line_reader.h"
#include "conversions/number_text.h"
#include "runtime/ascii.h"
#include "runtime/standard_streams.h"

namespace diffscrub {

namespace {

constexpr size_t maximumArgumentLength = 131070;
constexpr size_t shownErrorLength = 100;

std::vector<std::string>& processArguments() {
  static std::vector<std::string> arguments;
  return arguments;
}

// Whether anything at all (file, directory, link, device) exists under `path`.
bool pathExists(const std::string& path) {
  if (path.find('\0') != std::string::npos) return false;
  struct stat status;
  return lstat(path.c_str(), &status) == 0;
}

size_t endOfWord(std::string_view text, size_t from) {
  size_t blank = text.find(' ', from);
  return blank == std::string_view::npos ? text.size() : blank;
}

}  // namespace

void setProcessArguments(int argc, const char* const* argv) {
  processArguments().assign(argv, argv + argc);
}

std::string joinCommandLine(const std::vector<std::string>& arguments) {
  std::string text;
  for (const std::string& argument : arguments) {
    std::string_view cut = std::string_view(argument).substr(0, maximumArgumentLength);
    if (cut.find(' ') != std::string_view::npos) {
      text.append("\"").append(cut).append("\"");
    } else {
      text.append(cut);
    }
    text += ' ';
  }
  return text;
}

const std::string& commandLineText() {
  static const std::string text = joinCommandLine(processArguments());
  return text;
}

std::string_view withoutProgramName(std::string_view text) {
  size_t end = text.front() == '"' ? text.find('"', 1) : text.find(' ');
  return end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
}

void TCommandLineReader::parseProcessCommandLine() {
  const std::string& text = commandLineText();
  if (text.empty()) return;
  parse(withoutProgramName(text));
}

PProperty TCommandLineReader::lookUp(std::string_view name, bool flagsOnly) {
  for (TProperty& property : properties) {
    if ((!flagsOnly || property.kind == kpFlag) && equalIgnoringAsciiCase(property.name, name)) {
      return &property;
    }
  }
  return nullptr;
}

void TCommandLineReader::parse(std::string_view text) {
  positionalArguments.clear();
  for (TProperty& property : properties) property.found = false;
  PProperty pending = nullptr;  // the option that takes the next word as its value
  size_t cursor = 0;
  while (cursor < text.size()) {
    const char c = text[cursor];
    if (c == '-' || (c == '/' && slashOptions)) {
      if (c == '/' || (cursor + 1 < text.size() && text[cursor + 1] == '-')) {
        cursor += c == '/' ? 1 : 2;
        size_t nameStart = cursor;
        while (cursor < text.size() && text[cursor] != ' ' && text[cursor] != '=') ++cursor;
        std::string_view name = text.substr(nameStart, cursor - nameStart);
        pending = nullptr;
        bool enable = beginsWithIgnoringAsciiCase(name, "enable-");
        if (enable || beginsWithIgnoringAsciiCase(name, "disable-")) {
          // A name that matches no flag is ignored.
          if (PProperty flag = lookUp(name.substr(enable ? 7 : 8), true)) {
            flag->flagValue = enable;
            flag->found = true;
          }
        } else {
          PProperty option = lookUp(name, false);
          if (!option) raiseParseError(text.substr(cursor));
          if (option->kind == kpFlag) {
            option->flagValue = !option->flagDefault;
          } else {
            pending = option;
          }
          option->found = true;
        }
      } else {
        if (cursor + 1 == text.size() || text[cursor + 1] == ' ')
          raiseParseError(text.substr(cursor));
        // A cluster of short flags; it leaves a pending option pending.
        for (++cursor; cursor < text.size() && text[cursor] != ' '; ++cursor) {
          for (TProperty& property : properties) {
            if (property.kind == kpFlag && property.abbreviation == text[cursor]) {
              property.flagValue = !property.flagDefault;
              property.found = true;
            }
          }
        }
      }
    } else if (c == '"' || c == '\'') {
      size_t close = text.find(c, cursor + 1);
      if (close == std::string_view::npos) close = text.size();
      std::string_view value = text.substr(cursor + 1, close - cursor - 1);
      cursor = close;
      if (pending) {
        // A quoted number that does not convert fails with the conversion's own error.
        pending->valueText = value;
        if (pending->kind == kpInt) pending->intValue = textToInteger(value);
        if (pending->kind == kpFloat) pending->floatValue = textToFloat(value);
      } else {
        positionalArguments.emplace_back(value);
      }
      pending = nullptr;
    } else if (c != ' ') {
      size_t valueStart = cursor;
      cursor = endOfWord(text, cursor);
      std::string_view value = text.substr(valueStart, cursor - valueStart);
      if (!pending) {
        positionalArguments.emplace_back(value);
      } else {
        pending->valueText = value;
        if (pending->kind == kpFile) {
          // An unquoted name with blanks is put together word by word until it names
          // something that exists; at the end of the text the parse ends with it.
          while (!pathExists(pending->valueText)) {
            while (cursor < text.size() && text[cursor] == ' ') ++cursor;
            cursor = endOfWord(text, cursor);
            pending->valueText = text.substr(valueStart, cursor - valueStart);
            if (cursor == text.size()) break;
          }
        } else if (pending->kind == kpInt || pending->kind == kpFloat) {
          try {
            if (pending->kind == kpInt) {
              pending->intValue = textToInteger(value);
            } else {
              pending->floatValue = textToFloat(value);
            }
          } catch (const EConvertError&) {
            raiseParseError(text.substr(cursor));
          }
        }
      }
      pending = nullptr;
    }
    if (cursor == text.size()) break;
    ++cursor;  // over the "=", blank or closing quote that ended the element
  }
  parsed = true;
}

void TCommandLineReader::raiseParseError(std::string_view rest) {
  if (errorHook || displayErrors) {
    std::string errorText = "Parse error at this position: ";
    errorText.append(rest.substr(0, shownErrorLength)).append("\r\n");
    if (!properties.empty()) {
      errorText += "The following command line options are valid: \r\n" + availableOptions();
    } else {
      errorText += "you are not allowed to use command line options starting with -";
    }
    if (errorHook) errorHook(errorText);
    if (displayErrors) standardOutput().writeLine(errorText);
  }
  throw ECommandLineParseException("Error before " + std::string(rest));
}

}  // namespace diffscrub
