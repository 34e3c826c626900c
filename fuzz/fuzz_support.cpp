/*
 * Runs the reader, the cleaning stages and the writer on bytes in memory, and judges the models
 * they give. Each run holds its bytes as an input, sends progress to a sink that drops it, and
 * turns an error derived from Exception into an empty optional, so that a target can tell a
 * rejected input from an empty result. Both cleaning functions share one helper that renders to a
 * string and differ only in the reading call they pass to it. The checks on models change nothing.
 */
#include "fuzz/fuzz_support.h"

#include <algorithm>

#include "diffreader/diff_reading.h"
#include "diffreader/diff_writing.h"
#include "diffreader/testing/diff_dump.h"
#include "driver/parallel_sections.h"
#include "driver/section_pipeline.h"
#include "runtime/exception.h"

namespace diffscrub::fuzz {

namespace {

// Takes the bytes it is given and forgets them.
class NullSink : public TByteSink {
 public:
  void write(const char*, size_t) override {}
};

// Makes `held` an input of `bytes` (whose source, in small pieces that split CR LF pairs too,
// is `source`) held the given way.
void holdInput(std::optional<TTextInput>& held, TMemorySource& source, std::string_view bytes,
               TInputHolding holding, std::pmr::memory_resource* blocks) {
  switch (holding) {
    case TInputHolding::ihCopied:
    case TInputHolding::ihKeptInBlocks:
      held.emplace(source, *blocks, 16);
      break;
    // Neither `source` nor `blocks` is touched here, so `blocks` may be null for this holding
    // alone.
    case TInputHolding::ihInMemory:
      held.emplace(bytes);
      break;
  }
}

}  // namespace

std::optional<TMultipleDiffFiles> readBytes(std::string_view bytes, TInputHolding holding,
                                            std::pmr::memory_resource* blocks) {
  // Declared before `held`, as are the blocks, so that both are still there when the input is
  // destroyed.
  TMemorySource source{std::string(bytes), 7};
  std::pmr::monotonic_buffer_resource ownBlocks;
  // A resource passed along with ihCopied is ignored; with ihKeptInBlocks the caller must give
  // one, since holdInput dereferences it.
  if (holding == TInputHolding::ihCopied) blocks = &ownBlocks;
  std::optional<TTextInput> held;
  holdInput(held, source, bytes, holding, blocks);
  TTextInput& input = *held;
  NullSink nullSink;
  TTextOutput progress(nullSink, 256, false);
  TMultipleDiffFiles files;
  try {
    // An error halfway leaves `files` partly filled; it is dropped, and what is not an Exception
    // passes through to the caller.
    readMultipleDiffFiles(input, files, progress);
  } catch (const Exception&) {
    return std::nullopt;
  }
  // A copy's texts are its own, and outlive the blocks.
  return TMultipleDiffFiles(files);
}

namespace {

// What `clean` (input, rendered, progress) writes for the input, or nothing when it rejects it.
template <typename Clean>
std::optional<std::string> written(TTextInput& input, std::pmr::memory_resource& store,
                                   Clean clean) {
  NullSink nullSink;
  TTextOutput progress(nullSink, 256, false);
  TRenderedDiff rendered(store, input);
  try {
    clean(input, rendered, progress);
  } catch (const Exception&) {
    return std::nullopt;
  }
  TStringSink sink;
  TTextOutput out(sink, 64, false);
  rendered.write(out);
  // `out` buffers, so without this flush the end of the text could be missing from the sink when
  // it is copied out.
  out.flush();
  return sink.text();
}

}  // namespace

std::optional<std::string> cleanSectionBySection(std::string_view bytes,
                                                 const TFilterSettings& settings,
                                                 TInputHolding holding) {
  TMemorySource source{std::string(bytes), 7};
  // One store serves the input's blocks and the rendered form, and outlives both; the result is a
  // string of its own.
  std::pmr::monotonic_buffer_resource store;
  std::optional<TTextInput> held;
  holdInput(held, source, bytes, holding, &store);
  return written(*held, store,
                 [&](TTextInput& input, TRenderedDiff& rendered, TTextOutput& progress) {
                   readAndCleanSections(input, settings, rendered, progress);
                 });
}

std::optional<std::string> cleanOnThreads(std::string_view bytes, const TFilterSettings& settings,
                                          unsigned threads, size_t partSize) {
  std::pmr::monotonic_buffer_resource store;
  TTextInput held(bytes);
  return written(
      held, store, [&](TTextInput& input, TRenderedDiff& rendered, TTextOutput& progress) {
        readAndCleanSectionsOnThreads(input, settings, rendered, progress, threads, partSize);
      });
}

std::string dump(const TMultipleDiffFiles& files) { return dumpDiff(files); }

std::string writeModel(const TMultipleDiffFiles& files, char lineEnd) {
  return writtenDiff(files, lineEnd);
}

bool countsAgree(const TMultipleDiffFiles& files) {
  // Entries without chunks pass, and so does an empty model.
  for (const TDiffFileEntry& entry : files) {
    for (const TChunk& chunk : entry.diff.chunks) {
      if (counterDisagreement(chunk) != std::make_pair(0, 0)) return false;
    }
  }
  return true;
}

bool readsBackTheSame(const TMultipleDiffFiles& files) {
  for (const TDiffFileEntry& entry : files) {
    for (const TChunk& chunk : entry.diff.chunks) {
      if (chunk.newStart < 0) return false;
      // State for one chunk, begun afresh for each. Counted, marker, counted, marker takes
      // trailingMarkers through 0, 1, 0, 1 and passes; counted, marker, marker ends at 2 and
      // fails. Two markers in a row pass when a counted line follows, as it sets the number back
      // to 0.
      bool counted = false;
      int trailingMarkers = 0;
      for (const TDiffLine& line : chunk.lines) {
        if (line.lineType == ltMissingNewLine) {
          if (!counted) return false;
          ++trailingMarkers;
        } else {
          counted = true;
          trailingMarkers = 0;
        }
      }
      if (trailingMarkers > 1) return false;
    }
  }
  return true;
}

char lineEndOf(std::string_view bytes) {
  // One LF anywhere decides for LF: "a\rb" gives CR, while "a\r\nb", "a\rb\n" and empty input give
  // LF.
  return bytes.find('\n') == std::string_view::npos && bytes.find('\r') != std::string_view::npos
             ? '\r'
             : '\n';
}

size_t sectionCount(const TMultipleDiffFiles& files) {
  return static_cast<size_t>(std::count_if(files.begin(), files.end(), isSection));
}

}  // namespace diffscrub::fuzz
