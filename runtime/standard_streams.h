#pragma once

#include <memory_resource>

#include "runtime/input_stream.h"
#include "runtime/mapped_file.h"
#include "runtime/output_stream.h"

namespace diffscrub {

// Standard input for one run, held so that every line stays in memory while it lives and the
// model can point at its texts instead of copying them: a regular file is mapped, anything
// else is read into blocks of `keepIn`, which must outlive it.
//
// A file that standard output or standard error also writes to is read, not mapped: the
// program's own writes would change the texts that the model points at before they are
// written out.
class StandardInput {
 public:
  explicit StandardInput(std::pmr::memory_resource& keepIn);
  // Leaves the offset as after a failed or partial read as well.
  ~StandardInput() { leaveOffsetAfterReading(); }
  StandardInput(const StandardInput&) = delete;
  StandardInput& operator=(const StandardInput&) = delete;

  TextInput& text() noexcept { return text_; }
  bool mapped() const noexcept { return file_.mapped(); }

  // A mapped file is not read, so its offset, which it shares with whoever opened it (the
  // next command of a shell group, say), has not moved. This moves it to where reading it
  // block by block would have left it: at the end once the input was read to its end.
  void leaveOffsetAfterReading() noexcept;

 private:
  MappedFile file_;
  DescriptorSource source_;
  TextInput text_;
  bool offsetLeft_ = false;
};

// The process's output streams over descriptors 1 and 2, opened at the first call.
// Standard output keeps a 64 KiB buffer, standard error one of 256 bytes; each flushes at
// every line end when its descriptor is a terminal.
TextOutput& standardOutput();
TextOutput& standardError();

inline constexpr size_t standardOutputBufferSize = 64 * 1024;
inline constexpr size_t standardErrorBufferSize = 256;

}  // namespace diffscrub
