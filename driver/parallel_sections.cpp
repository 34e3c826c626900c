#include "driver/parallel_sections.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <memory>
#include <memory_resource>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "diffreader/diff_reading.h"
#include "driver/section_pipeline.h"
#include "runtime/byte_sink.h"
#include "runtime/run_arena.h"

namespace diffscrub {

namespace {

// A part is at least this large, so that what a part costs besides its reading (a thread's
// turn, its first entries written in turn) stays small; and at most this large, so that the
// threads share the work evenly and little is read ahead of what has been joined.
constexpr size_t smallestPart = size_t{1} << 20;
constexpr size_t largestPart = size_t{16} << 20;
// Parts read ahead of the one being joined, for each thread.
constexpr size_t partsAheadPerThread = 2;

// The line of `bytes` that begins at `start`, without its line end, and where the next begins.
std::pair<std::string_view, size_t> lineAt(std::string_view bytes, size_t start, char lineEnd) {
  const void* found = std::memchr(bytes.data() + start, lineEnd, bytes.size() - start);
  const size_t end = found == nullptr
                         ? bytes.size()
                         : static_cast<size_t>(static_cast<const char*>(found) - bytes.data());
  return {bytes.substr(start, end - start), found == nullptr ? bytes.size() : end + 1};
}

// Where the parts begin: at 0, and then at the first line that starts a section whatever came
// before it at least `size` bytes after the last start. Lines end as the input's reader ends
// them: at `lineEnd` alone.
std::vector<size_t> partStarts(std::string_view bytes, char lineEnd, size_t size) {
  std::vector<size_t> starts{0};
  size_t from = size;
  while (from < bytes.size()) {
    size_t start = from;
    if (bytes[start - 1] != lineEnd) start = lineAt(bytes, start, lineEnd).second;
    bool found = false;
    while (start < bytes.size()) {
      const auto [line, next] = lineAt(bytes, start, lineEnd);
      // A line with nothing after it is no place to split at.
      if (next >= bytes.size()) break;
      if (startsSectionWhateverCameBefore(line, lineAt(bytes, next, lineEnd).first)) {
        found = true;
        break;
      }
      start = next;
    }
    // None further on: every later search would find none either.
    if (!found) break;
    starts.push_back(start);
    from = start + size;
  }
  return starts;
}

// Whether the diff seems made with context, by its first hunk: where it has unchanged lines.
// A part's sections may rely on what the sections before it showed, so the threads take this
// for what those did until the join knows; a wrong guess costs a part read again, not a byte.
bool seemsMadeWithContext(std::string_view bytes, char lineEnd) {
  constexpr size_t lookedAt = size_t{1} << 20;
  bool inHunk = false;
  for (size_t start = 0; start < bytes.size() && start < lookedAt;) {
    const auto [line, next] = lineAt(bytes, start, lineEnd);
    if (inHunk) {
      if (line.starts_with(' ')) return true;
      if (!line.starts_with('-') && !line.starts_with('+') && !line.starts_with('\\')) return false;
    } else {
      inHunk = line.starts_with("@@ -");
    }
    start = next;
  }
  return true;
}

// One part to read on a thread, and what came of it.
struct TPartRun {
  TPartRun(size_t begin, size_t stopAt) : begin(begin), stopAt(stopAt) {}

  const size_t begin;         // in the whole input
  const size_t stopAt;        // bytes of the part, from `begin`
  bool contextBefore = true;  // what its cleaner takes the sections before it to have shown

  TScanStop stop;
  std::string progress;
  std::exception_ptr failure;
  size_t takenAtFailure = 0;
  TContextSeen context;
  // The written form and what it holds that is made anew, kept until the whole is written.
  std::unique_ptr<std::pmr::monotonic_buffer_resource> store =
      std::make_unique<std::pmr::monotonic_buffer_resource>(std::pmr::new_delete_resource());
  std::pmr::monotonic_buffer_resource leadingMemory{std::pmr::new_delete_resource()};
  TLeadingEntries leading{leadingMemory};
  std::optional<TTextInput> input;
  std::optional<TRenderedDiff> part;
};

// What one thread reads parts with: its cleaner and its sections' memory, made on the thread.
class TPartReader {
 public:
  explicit TPartReader(const TFilterSettings& settings) : cleaner_(settings), memory_(false) {}

  void read(std::string_view whole, const TTextInput& lineEnds, TPartRun& run) {
    std::optional<TStringSink> progressLines;
    std::optional<TTextOutput> progress;
    try {
      progressLines.emplace();
      progress.emplace(*progressLines, 64 * 1024, false);
      run.input.emplace(whole.substr(run.begin));
      run.input->useLineEndsOf(lineEnds);
      run.part.emplace(*run.store, *run.input);
      cleaner_.startPart(run.contextBefore);
      TCleaningSink sink(cleaner_, memory_, *run.part, &run.leading);
      run.stop = readDiffFilesIn(*run.input, sink, *progress, {true, true, run.stopAt},
                                 keptHunkRuleOf(cleaner_.settings()));
    } catch (...) {
      run.failure = std::current_exception();
      if (run.input) run.takenAtFailure = run.input->bytesTaken();
    }
    run.context = cleaner_.contextSeen();
    if (progress) {
      // A sink in memory takes every byte (or fails as memory runs out, which is reported).
      try {
        progress->flush();
        run.progress = progressLines->text();
      } catch (...) {
        if (!run.failure) run.failure = std::current_exception();
      }
    }
  }

  TSectionCleaner& cleaner() { return cleaner_; }
  TRunArena& memory() { return memory_; }

 private:
  TSectionCleaner cleaner_;
  TRunArena memory_;
};

// The threads that read parts ahead of the join, in input order, a bounded number ahead.
class TPartThreads {
 public:
  TPartThreads(std::string_view whole, const TTextInput& lineEnds, const TFilterSettings& settings,
               std::vector<std::unique_ptr<TPartRun>>& runs, unsigned threads, bool contextBefore)
      : whole_(whole),
        lineEnds_(lineEnds),
        settings_(settings),
        runs_(runs),
        ahead_(partsAheadPerThread * threads),
        contextBefore_(contextBefore) {
    done_.assign(runs.size(), false);
    threads_.reserve(threads);
    try {
      for (unsigned k = 0; k < threads; ++k) threads_.emplace_back([this] { work(); });
    } catch (const std::system_error&) {
      // The system has no more threads to give: those that started take the parts, and where
      // none did, the join reads every part in turn.
    }
  }

  ~TPartThreads() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& thread : threads_) thread.join();
  }

  // Waits until part `index` is read; parts up to `index` may be left from now on. Null
  // where no thread reads parts.
  TPartRun* waitFor(size_t index) {
    if (threads_.empty()) return nullptr;
    std::unique_lock lock(mutex_);
    joining_ = std::max(joining_, index);
    wake_.notify_all();
    partDone_.wait(lock, [&] { return done_[index]; });
    return runs_[index].get();
  }

  // What the parts read from now on take for the sections before them.
  void knowContext(bool any) {
    std::lock_guard lock(mutex_);
    contextBefore_ = any;
  }

 private:
  void work() {
    std::optional<TPartReader> reader;
    std::exception_ptr noReader;
    try {
      reader.emplace(settings_);
    } catch (...) {
      // Memory ran out: the parts this thread takes say so when they are joined.
      noReader = std::current_exception();
    }
    for (;;) {
      size_t index;
      {
        std::unique_lock lock(mutex_);
        wake_.wait(
            lock, [&] { return stopping_ || (next_ < runs_.size() && next_ < joining_ + ahead_); });
        if (stopping_) return;
        index = next_++;
        runs_[index]->contextBefore = contextBefore_;
      }
      TPartRun& run = *runs_[index];
      if (reader) {
        reader->read(whole_, lineEnds_, run);
      } else {
        run.failure = noReader;
      }
      {
        std::lock_guard lock(mutex_);
        done_[index] = true;
      }
      partDone_.notify_all();
    }
  }

  const std::string_view whole_;
  const TTextInput& lineEnds_;
  const TFilterSettings& settings_;
  std::vector<std::unique_ptr<TPartRun>>& runs_;
  const size_t ahead_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable partDone_;
  std::vector<bool> done_;
  size_t next_ = 1;     // the next part to take; the first is read by the join
  size_t joining_ = 1;  // the part that the join waits for or will wait for next
  bool contextBefore_;  // what the parts taken from now on take for the sections before them
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace

void readAndCleanSectionsOnThreads(TTextInput& input, const TFilterSettings& settings,
                                   TRenderedDiff& rendered, TTextOutput& progress, unsigned threads,
                                   size_t partSize) {
  const std::string_view whole = input.bytesInMemory();
  if (threads < 2 || whole.empty()) {
    readAndCleanSections(input, settings, rendered, progress);
    return;
  }
  input.chooseLineEndsByInput();
  const size_t size = partSize != 0 ? partSize
                                    : std::clamp<size_t>(whole.size() / (size_t{threads} * 4),
                                                         smallestPart, largestPart);
  const std::vector<size_t> starts = partStarts(whole, input.lineEnd(), size);
  if (starts.size() < 2) {
    readAndCleanSections(input, settings, rendered, progress);
    return;
  }

  TMemoryByThread byThread;
  std::vector<std::unique_ptr<TPartRun>> runs;
  runs.reserve(starts.size());
  for (size_t k = 0; k < starts.size(); ++k) {
    const size_t stopAt = k + 1 < starts.size() ? starts[k + 1] - starts[k] : SIZE_MAX;
    runs.push_back(std::make_unique<TPartRun>(starts[k], stopAt));
  }
  // The line ends chosen, for the threads to read their parts with, in an input of its own,
  // which nothing changes while they read.
  TTextInput lineEnds{std::string_view()};
  lineEnds.useLineEndsOf(input);
  // The join's own reader: the first part, and every part read again in turn.
  TPartReader reader(settings);
  TPartThreads workers(whole, lineEnds, settings, runs,
                       static_cast<unsigned>(std::min<size_t>(threads - 1, starts.size() - 1)),
                       seemsMadeWithContext(whole, input.lineEnd()));

  // The first part is read here, as one thread would read it.
  TSectionCleaner& cleaner = reader.cleaner();
  auto readHere = [&](size_t stopAt, bool continues, bool contextBefore) {
    if (continues) cleaner.startPart(contextBefore);
    TCleaningSink sink(cleaner, reader.memory(), rendered);
    return readDiffFilesIn(input, sink, progress, {continues, true, stopAt},
                           keptHunkRuleOf(settings));
  };
  TScanStop stop = readHere(starts[1], false, false);
  bool context = cleaner.contextSeen().any;
  // The first section is named once a second one follows.
  std::optional<std::string> unnamedFirst = stop.unnamedFirst;
  auto nameFirstSection = [&] {
    if (unnamedFirst) reportSection(progress, *unnamedFirst);
    unnamedFirst.reset();
  };

  size_t cursor = stop.at;
  size_t next = 1;
  while (!stop.atEnd) {
    // Parts that begin before where the part before stopped were read into by it.
    while (next < starts.size() && starts[next] < cursor) ++next;
    TPartRun* run = nullptr;
    if (next < starts.size() && starts[next] == cursor) {
      run = workers.waitFor(next);
      if (run != nullptr && run->context.dependedOnBefore && run->contextBefore != context) {
        run = nullptr;
      }
    }
    nameFirstSection();
    if (run == nullptr) {
      // Read again in turn, from where the part before stopped.
      const size_t until = next < starts.size() && starts[next] == cursor ? next + 1 : next;
      input.skipTo(cursor);
      stop = readHere(until < starts.size() ? starts[until] : SIZE_MAX, true, context);
      context = cleaner.contextSeen().any;
      cursor = stop.at;
    } else {
      progress.write(run->progress);
      if (run->failure) {
        input.skipTo(run->begin + run->takenAtFailure);
        std::rethrow_exception(run->failure);
      }
      for (const TDiffFileEntry* entry : run->leading.entries) rendered.append(*entry);
      rendered.takeOver(*run->part, std::move(run->store));
      context = context || run->context.shownInPart;
      stop = run->stop;
      cursor = run->begin + stop.at;
      // Its first entries and its progress lines are no longer needed.
      run->leading.entries.clear();
      run->leadingMemory.release();
      run->progress.clear();
      run->progress.shrink_to_fit();
    }
    workers.knowContext(context);
    if (next < starts.size() && starts[next] <= cursor) ++next;
  }
  input.skipTo(cursor);
}

}  // namespace diffscrub
