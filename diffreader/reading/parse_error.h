#pragma once

// The reader's failure: what was expected, and the line found.

#include <string>
#include <string_view>

#include "diffreader/model/line_grammar.h"
#include "runtime/exception.h"

namespace diffscrub {

// Malformed diff input; the message names what was expected and quotes what was found.
class EParseException : public Exception {
 public:
  explicit EParseException(std::string message)
      : Exception("EParseException", std::move(message)) {}
};

// A parse error's message: what was expected, then what was found. A line found is quoted
// without the CR of its line end.
inline std::string joined(std::string_view expected, std::string_view found) {
  found = withoutCr(found);
  std::string text;
  text.reserve(expected.size() + found.size());
  text.append(expected).append(found);
  return text;
}

}  // namespace diffscrub
