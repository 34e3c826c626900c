// A whole run in memory: read, clean with an option set taken from the first two bytes
// (re-alignment and the final newline as whitespace included), write, read back. The filter stage
// must give what the passes give one after the other over the whole diff; counts that agreed on
// input agree after every pass; the output reads back as itself; the input with CR LF line ends
// gives the output with CR LF line ends.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "commandline/command_line_reader.h"
#include "diffreader/diff_filtering.h"
#include "driver/option_set.h"
#include "fuzz/fuzz_support.h"
#include "runtime/run_arena.h"

namespace {

using namespace diffscrub;

struct Options {
  bool stripMarkers, stripIdentical, ignoreStart, ignoreEnd, stripChunks, stripFiles;
  int32_t maximum;
  bool realign;
  bool ignoreInner;
  bool ignoreFileEnding;

  std::string commandLine() const {
    auto flag = [](bool on, const char* name) {
      return std::string(on ? "--enable-" : "--disable-") + name + " ";
    };
    return flag(stripMarkers, "strip-file-ending") + flag(stripIdentical, "strip-identical-lines") +
           flag(ignoreStart, "ignore-starting-whitespace") +
           flag(ignoreEnd, "ignore-ending-whitespace") +
           flag(stripChunks, "strip-unmodified-chunks") +
           flag(stripFiles, "strip-unmodified-files") + "--max-unchanged-lines='" +
           std::to_string(maximum) + "' " + flag(realign, "realign-lines") +
           flag(ignoreInner, "ignore-inner-whitespace") +
           flag(ignoreFileEnding, "ignore-file-ending");
  }
};

// The passes one after the other over the whole diff, in the driver's order, checking the
// counters after each.
void runPassesInTurn(const Options& o, TMultipleDiffFiles& files, bool countsAgreed) {
  auto check = [&] {
    fuzz::require(!countsAgreed || fuzz::countsAgree(files), "counts still agree");
  };
  noteContextShape(files);
  noteHeadingStyle(files);
  if (o.stripMarkers && !o.ignoreFileEnding) stripFileEnding(files), check();
  if (o.stripIdentical) {
    TWhiteSpaceIgnore ignore;
    if (o.ignoreStart) ignore.insert(wsStart);
    if (o.ignoreEnd) ignore.insert(wsEnd);
    if (o.ignoreInner) ignore.insert(wsInner);
    if (o.ignoreFileEnding) {
      onEachFile(files, [&](TDiffFile& file) {
        onEachChunk(file, [&](TChunk& chunk) {
          withFileEndingsAside(chunk, [&](TChunk& paired, TOldEnding ending) {
            o.realign ? realignLines(paired, ignore, ending)
                      : stripIdenticalLines(paired, ignore, ending);
          });
        });
      });
    } else {
      o.realign ? realignLines(files, ignore) : stripIdenticalLines(files, ignore);
    }
    check();
  }
  if (o.stripChunks || o.stripFiles) stripUnmodifiedChunks(files), check();
  if (o.maximum != -1) limitUnchangedLines(files, o.maximum), check();
  balanceUnchangedLines(files), check();
  if (o.stripFiles) stripUnmodifiedFiles(files), check();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  TRunArena arena;
  const Options options{(data[0] & 1) != 0,
                        (data[0] & 2) != 0,
                        (data[0] & 4) != 0,
                        (data[0] & 8) != 0,
                        (data[0] & 16) != 0,
                        (data[0] & 32) != 0,
                        static_cast<int32_t>(data[1] % 16) - 3,
                        (data[0] & 64) != 0,
                        (data[0] & 128) != 0,
                        (data[1] & 16) != 0};
  const std::string_view input(reinterpret_cast<const char*>(data + 2), size - 2);
  // Where every line ends in LF alone, the same input with CR LF ends must read alike and
  // keep them.
  const bool crLfTwin = input.find('\r') == std::string_view::npos && input.ends_with('\n');
  auto withCrLf = [](std::string_view bytes) {
    std::string twin;
    for (char c : bytes) c == '\n' ? twin.append("\r\n") : twin.append(1, c);
    return twin;
  };
  auto files = fuzz::readBytes(input);
  if (!files) {
    fuzz::require(!fuzz::cleanSectionBySection(input, {}), "section by section rejects it too");
    fuzz::require(!fuzz::cleanOnThreads(input, {}, 2, 1 + (data[1] >> 6)),
                  "read on threads, it is rejected too");
    if (crLfTwin)
      fuzz::require(!fuzz::readBytes(withCrLf(input)), "its CR LF twin is rejected too");
    return 0;
  }
  const bool countsAgreed = fuzz::countsAgree(*files);
  const size_t sectionsRead = fuzz::sectionCount(*files);

  TMultipleDiffFiles inTurn = *files;
  runPassesInTurn(options, inTurn, countsAgreed);

  TCommandLineReader reader;
  reader.displayErrors = false;
  declareProgramOptions(reader);
  reader.parse(options.commandLine());
  const TFilterSettings settings = readFilterSettings(reader);
  runSelectedFilters(reader, *files);
  fuzz::require(*files == inTurn, "the filter stage gives what the passes give in turn");

  // The program cleans each section as soon as it has been read: that must write the same.
  const char lineEnd = fuzz::lineEndOf(input);
  const std::string inTurnWritten = fuzz::writeModel(inTurn, lineEnd);
  for (auto holding : {fuzz::TInputHolding::ihKeptInBlocks, fuzz::TInputHolding::ihInMemory}) {
    fuzz::require(fuzz::cleanSectionBySection(input, settings, holding) == inTurnWritten,
                  "section by section writes what the stages in turn write");
  }

  // Read on threads, in parts as small as a line, it writes the same.
  const unsigned threads = 2 + ((data[1] >> 5) & 1);
  const size_t partSize = 1 + static_cast<size_t>((data[1] >> 6) & 3) * 60;
  fuzz::require(fuzz::cleanOnThreads(input, settings, threads, partSize) == inTurnWritten,
                "read on threads, it writes what one thread writes");

  if (crLfTwin) {
    const auto twinWritten = fuzz::cleanSectionBySection(withCrLf(input), settings);
    fuzz::require(twinWritten == withCrLf(inTurnWritten),
                  "its CR LF twin writes the same with CR LF ends");
  }

  // Where no section went, the output reads back as itself. (Where one went, the text around
  // it may meet lines it never stood next to.)
  if (!countsAgreed || !fuzz::readsBackTheSame(*files)) return 0;
  if (fuzz::sectionCount(*files) != sectionsRead) return 0;
  if (inTurnWritten.empty()) return 0;
  auto again = fuzz::readBytes(inTurnWritten);
  fuzz::require(again.has_value(), "the output reads");
  fuzz::require(fuzz::writeModel(*again, fuzz::lineEndOf(inTurnWritten)) == inTurnWritten,
                "the output reads back as itself");
  return 0;
}
