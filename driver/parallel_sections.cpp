#include "driver/parallel_sections.h"

#include <string.h>

#include <algorithm>
#include <atomic>
#include <chrono>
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
#include "driver/fatal_report.h"
#include "driver/section_pipeline.h"
#include "runtime/byte_sink.h"
#include "runtime/run_arena.h"
#include "runtime/worker_thread.h"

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

// Where `needle` stands first in `bytes` at a position in [from, until) (it may go on past
// `until`), or SIZE_MAX.
size_t findStartingIn(std::string_view bytes, size_t from, size_t until, std::string_view needle) {
  const size_t end = std::min(bytes.size(), until + needle.size() - 1);
  if (from >= end || end - from < needle.size()) return SIZE_MAX;
  const void* found = memmem(bytes.data() + from, end - from, needle.data(), needle.size());
  return found == nullptr ? SIZE_MAX
                          : static_cast<size_t>(static_cast<const char*>(found) - bytes.data());
}

// The first line that begins in [from, to) of `bytes` and starts a section whatever came
// before it, with a line after it; SIZE_MAX where none does. Such a line is a "diff --git"
// line, or an Index line before a line of "=" (looked for as svn writes it, "Index:": another
// case only makes no place to split at). The search goes from one such line to the next a
// stretch at a time, not line by line, so that it costs about as much as the distance to the
// line found. `from` is at least 1.
size_t firstSectionStartIn(std::string_view bytes, size_t from, size_t to, char lineEnd) {
  // Each needle begins with the line end before its line.
  const char gitBytes[] = {lineEnd, 'd', 'i', 'f', 'f', ' ', '-', '-', 'g', 'i', 't', ' '};
  const char indexBytes[] = {lineEnd, 'I', 'n', 'd', 'e', 'x', ':'};
  const std::string_view gitLine(gitBytes, sizeof gitBytes);
  const std::string_view indexLine(indexBytes, sizeof indexBytes);
  constexpr size_t stretch = 64 * 1024;
  to = std::min(to, bytes.size());
  for (size_t at = from - 1; at + 1 < to;) {
    const size_t until = std::min(to - 1, at + stretch);
    size_t git = findStartingIn(bytes, at, until, gitLine);
    size_t index = findStartingIn(bytes, at, until, indexLine);
    while (git != SIZE_MAX || index != SIZE_MAX) {
      const size_t found = std::min(git, index);
      const size_t start = found + 1;
      const auto [line, next] = lineAt(bytes, start, lineEnd);
      if (next < bytes.size() &&
          startsSectionWhateverCameBefore(line, lineAt(bytes, next, lineEnd).first)) {
        return start;
      }
      if (found == git) {
        git = findStartingIn(bytes, start, until, gitLine);
      } else {
        index = findStartingIn(bytes, start, until, indexLine);
      }
    }
    at = until;
  }
  return SIZE_MAX;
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

// One part to read on a thread, and what came of it. The input is cut into windows of one
// size; a window's part begins at the first line in it that starts a section whatever came
// before it, and is read up to the first such line that the reader meets outside a section in
// a later window, where the next part most often begins.
struct TPartRun {
  TPartRun(size_t window, size_t windowEnd) : window(window), windowEnd(windowEnd) {}

  const size_t window;     // where its window begins in the whole input
  const size_t windowEnd;  // and where the next begins
  // Found on its thread before it reads: where it begins, or none.
  size_t begin = SIZE_MAX;
  bool contextBefore = true;  // what its cleaner takes the sections before it to have shown

  TScanStop stop;
  // Its progress lines, each with the bytes of the part taken when it was written: a failing
  // standard error fails at a line, and the input is to stand where one thread left it then.
  std::string progress;
  std::vector<std::pair<size_t, size_t>> progressLineEnds;  // (taken, end in `progress`)
  std::exception_ptr failure;
  size_t takenAtFailure = 0;
  TContextSeen context;
  // The written form and what it holds that is made anew, kept until the whole is written.
  std::unique_ptr<std::pmr::monotonic_buffer_resource> store =
      std::make_unique<std::pmr::monotonic_buffer_resource>(std::pmr::new_delete_resource());
  std::optional<TRunArena> leadingMemory{std::in_place, false, false};
  TLeadingEntries leading{*leadingMemory};
  std::optional<TTextInput> input;
  std::optional<TRenderedDiff> part;
};

// Where a part's progress lines go, each noted with the bytes of the part taken when it came.
class TProgressLines : public TByteSink {
 public:
  TProgressLines(const TTextInput& input, TPartRun& run) : input_(input), run_(run) {}
  void write(const char* data, size_t size) override {
    run_.progress.append(data, size);
    run_.progressLineEnds.emplace_back(input_.bytesTaken(), run_.progress.size());
  }

 private:
  const TTextInput& input_;
  TPartRun& run_;
};

// What one thread reads parts with: its cleaner and its sections' memory, made on the thread.
class TPartReader {
 public:
  explicit TPartReader(const TFilterSettings& settings)
      : cleaner_(settings), memory_(false, false) {}

  void read(std::string_view whole, const TTextInput& lineEnds, TPartRun& run) {
    const size_t stopAt = run.windowEnd - run.begin;
    std::optional<TProgressLines> progressLines;
    std::optional<TTextOutput> progress;
    try {
      run.input.emplace(whole.substr(run.begin));
      progressLines.emplace(*run.input, run);
      // Each line goes to the sink as it is written, with where the input stands then.
      progress.emplace(*progressLines, 4096, true);
      run.input->useLineEndsOf(lineEnds);
      run.part.emplace(*run.store, *run.input);
      cleaner_.startPart(run.contextBefore);
      TCleaningSink sink(cleaner_, memory_, *run.part, &run.leading);
      run.stop = readDiffFilesIn(*run.input, sink, *progress, {true, true, stopAt},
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
    searched_.assign(runs.size(), false);
    dropped_.assign(runs.size(), false);
    threads_.reserve(threads);
    parked_ = std::make_unique<std::atomic<bool>[]>(threads);
    ended_ = std::make_unique<std::atomic<bool>[]>(threads);
    try {
      for (unsigned k = 0; k < threads; ++k)
        threads_.push_back(std::make_unique<TWorkerThread>([this, k] { work(k); }));
    } catch (const std::system_error&) {
      // The system has no more threads to give: those that started take the parts, and where
      // none did, the join reads every part in turn.
    } catch (...) {
      stop();
      throw;
    }
  }

  ~TPartThreads() { stop(); }

  // Waits until where part `index` begins is known, and, where it begins at `cursor`, until it
  // is read; parts up to `index` may be left from now on. Null where no thread reads parts, or
  // once a thread met a lost page of the input: the join reads on in turn from then on.
  TPartRun* waitFor(size_t index, size_t cursor) {
    if (threads_.empty()) return nullptr;
    std::unique_lock lock(mutex_);
    joining_ = std::max(joining_, index);
    wake_.notify_all();
    // A parked thread says nothing: the join looks now and then.
    auto until = [&](auto ready) {
      while (!ready()) {
        if (TLostInputReport::parkedAThread()) return false;
        partDone_.wait_for(lock, std::chrono::milliseconds(10));
      }
      return !TLostInputReport::parkedAThread();
    };
    if (!until([&] { return searched_[index]; })) return nullptr;
    TPartRun& run = *runs_[index];
    if (run.begin == cursor && !until([&] { return done_[index]; })) return nullptr;
    return &run;
  }

  // Lets go of what part `index` holds, which is not joined (the part before read into it, or
  // it is read again in turn): now where it is read, else once it is.
  void drop(size_t index) {
    std::lock_guard lock(mutex_);
    if (done_[index] || threads_.empty()) {
      runs_[index].reset();
    } else {
      dropped_[index] = true;
    }
  }

  // What the parts read from now on take for the sections before them.
  void knowContext(bool any) {
    std::lock_guard lock(mutex_);
    contextBefore_ = any;
  }

 private:
  void stop() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    // A thread parked on a lost page never ends: it goes with the process.
    for (;;) {
      bool running = false;
      for (size_t k = 0; k < threads_.size(); ++k) running = running || !(ended_[k] || parked_[k]);
      if (!running) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    for (size_t k = 0; k < threads_.size(); ++k) {
      if (parked_[k]) threads_[k]->detach();
    }
    threads_.clear();  // each joined as it goes
  }

  void work(unsigned thread) {
    TLostInputReport::parksThisThread(parked_[thread]);
    // Set once nothing of this thread runs any more.
    struct TEnd {
      std::atomic<bool>& ended;
      ~TEnd() { ended = true; }
    } end{ended_[thread]};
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
      const size_t begin =
          firstSectionStartIn(whole_, run.window, run.windowEnd, lineEnds_.lineEnd());
      {
        std::lock_guard lock(mutex_);
        run.begin = begin;
        searched_[index] = true;
      }
      partDone_.notify_all();
      if (begin == SIZE_MAX) {
        // No part begins in this window: the part before reads through it.
      } else if (reader) {
        reader->read(whole_, lineEnds_, run);
      } else {
        run.failure = noReader;
      }
      {
        std::lock_guard lock(mutex_);
        done_[index] = true;
        if (dropped_[index]) runs_[index].reset();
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
  std::vector<bool> searched_;  // where a part begins is known
  std::vector<bool> done_;
  std::vector<bool> dropped_;  // not to be joined: let go once read
  size_t next_ = 1;            // the next part to take; the first is read by the join
  size_t joining_ = 1;         // the part that the join waits for or will wait for next
  bool contextBefore_;         // what the parts taken from now on take for the sections before them
  bool stopping_ = false;
  std::vector<std::unique_ptr<TWorkerThread>> threads_;
  std::unique_ptr<std::atomic<bool>[]> parked_;  // for each thread: on a lost page
  std::unique_ptr<std::atomic<bool>[]> ended_;   // and its work ended
};

}  // namespace

void readAndCleanSectionsOnThreads(TTextInput& input, const TFilterSettings& settings,
                                   TRenderedDiff& rendered, TTextOutput& progress, unsigned threads,
                                   size_t partSize) {
  const std::string_view whole = input.bytesInMemory();
  const size_t size = partSize != 0 ? partSize
                                    : std::clamp<size_t>(whole.size() / (size_t{threads} * 4),
                                                         smallestPart, largestPart);
  // One window holds it all: no part is worth a thread of its own.
  if (threads < 2 || whole.size() <= size) {
    readAndCleanSections(input, settings, rendered, progress);
    return;
  }
  input.chooseLineEndsByInput();
  // Where no part begins in the windows after the first, the diff most likely has no place to
  // split at (one section, or sections of a form that may not be split): no thread is started.
  constexpr size_t probed = size_t{4} << 20;
  if (firstSectionStartIn(whole, size, size + probed, input.lineEnd()) == SIZE_MAX) {
    readAndCleanSections(input, settings, rendered, progress);
    return;
  }

  TMemoryByThread byThread;
  const size_t windows = (whole.size() + size - 1) / size;
  std::vector<std::unique_ptr<TPartRun>> runs;
  runs.reserve(windows);
  for (size_t k = 0; k < windows; ++k) {
    runs.push_back(
        std::make_unique<TPartRun>(k * size, k + 1 < windows ? (k + 1) * size : SIZE_MAX));
  }
  // The line ends chosen, for the threads to read their parts with, in an input of its own,
  // which nothing changes while they read.
  TTextInput lineEnds{std::string_view()};
  lineEnds.useLineEndsOf(input);
  // The join's own reader: the first part, and every part read again in turn.
  TPartReader reader(settings);
  TPartThreads workers(whole, lineEnds, settings, runs,
                       static_cast<unsigned>(std::min<size_t>(threads - 1, windows - 1)),
                       seemsMadeWithContext(whole, input.lineEnd()));

  TSectionCleaner& cleaner = reader.cleaner();
  // Reads here from where the input stands, as one thread would, up to the first line that
  // starts a section whatever came before it, outside a section, in a later window.
  auto readHere = [&](bool continues, bool contextBefore) {
    if (continues) cleaner.startPart(contextBefore);
    const size_t window = input.bytesTaken() / size;
    const size_t stopAt = window + 1 < windows ? (window + 1) * size : SIZE_MAX;
    TCleaningSink sink(cleaner, reader.memory(), rendered);
    return readDiffFilesIn(input, sink, progress, {continues, true, stopAt},
                           keptHunkRuleOf(settings));
  };
  // The first part is read here.
  TScanStop stop = readHere(false, false);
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
    // The next part that begins where the part before stopped, if any: parts that begin
    // before it were read into by the part before, and in some windows none begins.
    TPartRun* run = nullptr;
    while (next < windows) {
      TPartRun* candidate = workers.waitFor(next, cursor);
      const bool passed =
          candidate != nullptr && (candidate->begin == SIZE_MAX || candidate->begin < cursor);
      if (!passed) {
        if (candidate != nullptr && candidate->begin == cursor &&
            !(candidate->context.dependedOnBefore && candidate->contextBefore != context)) {
          run = candidate;
        }
        break;
      }
      workers.drop(next++);
    }
    nameFirstSection();
    if (run == nullptr) {
      // Read again in turn, from where the part before stopped.
      input.skipTo(cursor);
      stop = readHere(true, context);
      context = cleaner.contextSeen().any;
      cursor = stop.at;
      continue;
    }
    size_t written = 0;
    for (const auto& [taken, end] : run->progressLineEnds) {
      input.skipTo(run->begin + taken);
      progress.write(std::string_view(run->progress).substr(written, end - written));
      written = end;
    }
    if (run->failure) {
      input.skipTo(run->begin + run->takenAtFailure);
      std::rethrow_exception(run->failure);
    }
    for (const TDiffFileEntry* entry : run->leading.entries) rendered.append(*entry);
    rendered.takeOver(*run->part, std::move(run->store));
    context = context || run->context.shownInPart;
    stop = run->stop;
    cursor = run->begin + stop.at;
    ++next;
    // Its first entries and its progress lines are no longer needed.
    run->leading.entries.clear();
    run->leadingMemory.reset();
    run->progress = {};
    run->progressLineEnds = {};
    workers.knowContext(context);
  }
  input.skipTo(cursor);
}

}  // namespace diffscrub
