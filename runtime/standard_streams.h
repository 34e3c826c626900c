#pragma once

#include <sys/types.h>

#include <memory_resource>
#include <string_view>

#include "runtime/growable_block.h"
#include "runtime/mapped_file.h"
#include "runtime/text_input.h"
#include "runtime/text_output.h"

namespace diffscrub {

// Standard input for one run, held so that every line stays in memory while it lives and the
// model can point at its texts instead of copying them: a regular file is mapped, anything
// else is read into blocks of `keepIn`, which must outlive it.
//
// A file that standard output or standard error also writes to is read whole into memory of
// the program's own before anything is written: the program's own writes would otherwise
// change the texts that the model points at, or (appended progress lines) come back in as
// input.
class TStandardInput {
 public:
  explicit TStandardInput(std::pmr::memory_resource& keepIn);
  // Leaves the offset as after a failed or partial read as well.
  ~TStandardInput() { leaveOffsetAfterReading(); }
  TStandardInput(const TStandardInput&) = delete;
  TStandardInput& operator=(const TStandardInput&) = delete;

  TTextInput& text() noexcept { return text_; }
  bool mapped() const noexcept { return file_.mapped(); }

  // A file in memory is not read as it is used, so its offset, which it shares with whoever
  // opened it (the next command of a shell group, say), stands elsewhere. This moves it to
  // where reading it block by block would have left it: at the end once the input was read to
  // its end.
  void leaveOffsetAfterReading() noexcept;

  // For a mapped file: raises EInOutError when the file is now shorter than it was mapped,
  // as when another program cut it short inside its last page, whose lost bytes then read as
  // zeros rather than failing.
  void checkStillWhole() const;

 private:
  // Whether an output writes to the file, which is then held whole rather than mapped.
  bool heldWhole_;
  // Filled while held_ is made, so declared before it.
  std::string_view heldBytes_;
  off_t heldOffset_ = 0;
  TMappedFile file_;
  TGrowableBlock held_;  // the whole file, when an output writes to it
  TDescriptorSource source_;
  TTextInput text_;
  bool offsetLeft_ = false;
};

// When standard output writes to the file that standard input reads (`diffscrub <f 1<>f`),
// cuts the file where the output ends, so that it holds exactly what the run wrote; nothing
// otherwise. Safe in a signal handler.
void endInputFileWhereOutputEnds() noexcept;

// The process's output streams over descriptors 1 and 2, opened at the first call.
// Standard output keeps a 64 KiB buffer; standard error one of 256 bytes on a terminal, where
// each flushes at every line end, and one of 64 KiB elsewhere, whose bytes go out before
// standard output's as a 256-byte buffer's would (see flushAsIfBufferedBy).
TTextOutput& standardOutput();
TTextOutput& standardError();

inline constexpr size_t standardOutputBufferSize = 64 * 1024;
inline constexpr size_t standardErrorBufferSize = 256;
inline constexpr size_t standardErrorBlockSize = 64 * 1024;  // where it is not a terminal

}  // namespace diffscrub
