#pragma once

#include <exception>
#include <string>

namespace diffscrub {

// The common base of every failure the program reports: a class name and a message. The one
// handler, the driver's fatal error report, prints both.
class Exception : public std::exception {
 public:
  Exception(std::string className, std::string message)
      : className_(std::move(className)), message_(std::move(message)) {}

  const std::string& className() const { return className_; }
  const std::string& message() const { return message_; }
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string className_;
  std::string message_;
};

// A failed read from standard input or a failed write to an output stream.
class EInOutError : public Exception {
 public:
  explicit EInOutError(std::string message) : Exception("EInOutError", std::move(message)) {}
};

// Memory exhaustion; the driver turns std::bad_alloc into this.
class EOutOfMemory : public Exception {
 public:
  EOutOfMemory() : Exception("EOutOfMemory", "Out of memory") {}
};

// An array that would be sized to a negative length.
class ERangeError : public Exception {
 public:
  ERangeError() : Exception("ERangeError", "Range check error") {}
};

}  // namespace diffscrub
