// The program against hostile streams and inputs: a slow non-blocking pipe, a reader that
// goes away, a 100 MB line, 100,000 file sections, and address-space limits. Each run must
// end in a correct output or the program's own report, never in a crash or a hang.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Outcome {
  bool exited = false;
  int status = -1;  // the exit status, or the signal when it did not exit
  double cpuSeconds = 0;
};

// Runs the program with the given descriptors as its standard input and output (standard
// error goes to `errorPath`), under an address-space limit when `memoryLimit` is not 0, and
// kills it when it outlasts its patience. Descriptors the test keeps must be close-on-exec,
// or the program would hold its own pipes open.
class ProgramRun {
 public:
  // `argument`, where given, is the program's one argument; `cutTo`, where given, cuts the
  // input file to that size right after the program maps it.
  ProgramRun(int in, int out, const std::string& errorPath, rlim_t memoryLimit = 0,
             const char* argument = nullptr, const char* cutTo = nullptr) {
    pid_ = fork();
    if (pid_ == 0) {
      dup2(in, 0);
      dup2(out, 1);
      int err = open(errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(err, 2);
      if (memoryLimit != 0) {
        struct rlimit limit = {memoryLimit, memoryLimit};
        setrlimit(RLIMIT_AS, &limit);
      }
      signal(SIGPIPE, SIG_DFL);
      if (cutTo != nullptr) {
        setenv("LD_PRELOAD", DIFFSCRUB_CUT_INPUT_SHIM, 1);
        setenv("DIFFSCRUB_TEST_CUT_INPUT_TO", cutTo, 1);
      }
      execl(DIFFSCRUB_BINARY, DIFFSCRUB_BINARY, argument, static_cast<char*>(nullptr));
      _exit(127);
    }
  }

  Outcome wait(std::chrono::seconds patience = std::chrono::seconds(60)) {
    Outcome outcome;
    auto deadline = std::chrono::steady_clock::now() + patience;
    int status = 0;
    struct rusage usage {};
    while (wait4(pid_, &status, WNOHANG, &usage) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        kill(pid_, SIGKILL);
        wait4(pid_, &status, 0, &usage);
        ADD_FAILURE() << "the program did not end";
        return outcome;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    outcome.exited = WIFEXITED(status);
    outcome.status = outcome.exited ? WEXITSTATUS(status) : WTERMSIG(status);
    outcome.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    return outcome;
  }

 private:
  pid_t pid_;
};

class StreamFaultsTest : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("diffscrub-faults-" + std::to_string(getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string path(const char* name) const { return (dir_ / name).string(); }

  void spill(const char* name, const std::string& text) const {
    std::ofstream(dir_ / name, std::ios::binary) << text;
  }

  std::string slurp(const char* name) const {
    std::ifstream in(dir_ / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // Runs the program from file to file, or with the file's bytes sent through a pipe.
  Outcome runFiles(const char* input, const char* output, rlim_t memoryLimit = 0,
                   bool piped = false) const {
    int in = open(path(input).c_str(), O_RDONLY | O_CLOEXEC);
    int out = open(path(output).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (!piped) {
      ProgramRun run(in, out, path("stderr"), memoryLimit);
      close(in);
      close(out);
      return run.wait();
    }
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) return {};
    ProgramRun run(pipeEnds[0], out, path("stderr"), memoryLimit);
    close(pipeEnds[0]);
    close(out);
    // A program that fails half-way closes the pipe; the copying then stops quietly.
    signal(SIGPIPE, SIG_IGN);
    char buffer[1 << 16];
    for (ssize_t n; (n = read(in, buffer, sizeof buffer)) > 0;) {
      if (write(pipeEnds[1], buffer, static_cast<size_t>(n)) != n) break;
    }
    close(pipeEnds[1]);
    close(in);
    return run.wait();
  }

  fs::path dir_;
};

const std::string section =
    "Index: a.c\n===================================================================\n"
    "--- a.c\n+++ a.c\n@@ -1,4 +1,4 @@\n one\n-two\n+TWO\n three\n four\n";

TEST_F(StreamFaultsTest, ASlowNonBlockingPipeIsReadCompletelyWithoutSpinning) {
  std::string input;
  for (int k = 0; k < 200; ++k) input += section;
  spill("input", input);
  ASSERT_EQ(runFiles("input", "expected").status, 0);

  int pipeEnds[2];
  ASSERT_EQ(pipe2(pipeEnds, O_NONBLOCK | O_CLOEXEC), 0);
  int out = open(path("output").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ProgramRun run(pipeEnds[0], out, path("stderr"));
  close(pipeEnds[0]);
  close(out);
  const size_t pieces = 20;
  for (size_t k = 0; k < pieces; ++k) {
    std::string_view piece =
        std::string_view(input).substr(k * input.size() / pieces, input.size() / pieces + pieces);
    if (k + 1 < pieces) piece = piece.substr(0, input.size() / pieces);
    ASSERT_EQ(write(pipeEnds[1], piece.data(), piece.size()), static_cast<ssize_t>(piece.size()));
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  close(pipeEnds[1]);
  Outcome outcome = run.wait();
  EXPECT_TRUE(outcome.exited);
  EXPECT_EQ(outcome.status, 0);
  EXPECT_TRUE(slurp("output") == slurp("expected"));
  // Feeding took half a second; a reader that spins on the empty pipe would burn all of it.
  EXPECT_LT(outcome.cpuSeconds, 0.2);
}

TEST_F(StreamFaultsTest, AnInputFileIsReadFromWhereItsOffsetStands) {
  // More than a page of other bytes first, so that the mapping starts inside a page.
  const std::string skipped(5000, '#');
  spill("input", skipped + "\n" + section);
  int in = open(path("input").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(lseek(in, static_cast<off_t>(skipped.size() + 1), SEEK_SET),
            static_cast<off_t>(skipped.size() + 1));
  int out = open(path("output").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ProgramRun run(in, out, path("stderr"));
  close(in);
  close(out);
  EXPECT_EQ(run.wait().status, 0);
  EXPECT_EQ(slurp("output"), section);
}

TEST_F(StreamFaultsTest, OutputWrittenOverItsOwnInputFileIsRight) {
  // Short headers that the writer writes out in full make the output longer than the input;
  // long context that is trimmed makes it shorter. Both are far longer than the output buffer.
  std::string growing, shrinking;
  for (int k = 0; k < 3000; ++k) growing += "Index: g\n=\n--- g\n+++ g\n@@ -1 +1 @@\n-a\n+b\n";
  for (int k = 0; k < 3000; ++k) shrinking += section + " five\n six\n seven\n eight\n";
  for (int k = 0; k < 3000; ++k)
    shrinking.replace(shrinking.find("@@ -1,4 +1,4 @@"), 15, "@@ -1,8 +1,8 @@");
  for (const std::string& input : {growing, shrinking}) {
    spill("input", input);
    ASSERT_EQ(runFiles("input", "expected").status, 0);
    const std::string expected = slurp("expected");
    ASSERT_NE(expected.size(), input.size());
    // As `diffscrub <f 1<>f`: the output goes over the file from its start, and the file
    // ends where the output ends.
    int in = open(path("input").c_str(), O_RDONLY | O_CLOEXEC);
    int out = open(path("input").c_str(), O_RDWR | O_CLOEXEC);
    ProgramRun run(in, out, path("stderr"));
    close(in);
    close(out);
    EXPECT_EQ(run.wait().status, 0);
    EXPECT_TRUE(slurp("input") == expected)
        << input.size() << " bytes in, " << expected.size() << " out";
  }
  // A failed run leaves exactly its report, whatever it read.
  spill("input", shrinking + "@@ bad\n");
  int in = open(path("input").c_str(), O_RDONLY | O_CLOEXEC);
  int out = open(path("input").c_str(), O_RDWR | O_CLOEXEC);
  ProgramRun run(in, out, path("stderr"));
  close(in);
  close(out);
  EXPECT_EQ(run.wait().status, 217);
  EXPECT_EQ(slurp("input"),
            "An unhandled exception occurred at $00000000 :\n"
            "EParseException : Expected @@ -, but got: @@ bad\n  $00000000\n\n");
}

TEST_F(StreamFaultsTest, ProgressAppendedToTheInputFileIsNotReadBack) {
  // As `diffscrub <f 2>>f`: every progress line goes to the end of the file being read.
  std::string input;
  for (int k = 0; k < 3000; ++k) input += section;
  spill("input", input);
  ASSERT_EQ(runFiles("input", "expected").status, 0);
  int in = open(path("input").c_str(), O_RDONLY | O_CLOEXEC);
  int out = open(path("output").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  pid_t pid = fork();
  if (pid == 0) {
    dup2(in, 0);
    dup2(out, 1);
    int err = open(path("input").c_str(), O_WRONLY | O_APPEND);
    dup2(err, 2);
    execl(DIFFSCRUB_BINARY, DIFFSCRUB_BINARY, static_cast<char*>(nullptr));
    _exit(127);
  }
  close(in);
  close(out);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_TRUE(slurp("output") == slurp("expected"));
  EXPECT_TRUE(slurp("input").starts_with(input));
}

// The offset that a run leaves on its input file, which it shares with whoever opened it.
// With `readByCalls` standard output is the input file too, opened for appending, so that the
// program reads the file instead of mapping it.
off_t offsetAfterRun(const std::string& inputPath, const std::string& outputPath,
                     const std::string& errorPath, bool readByCalls) {
  int in = open(inputPath.c_str(), O_RDONLY | O_CLOEXEC);
  int out = readByCalls ? open(inputPath.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC)
                        : open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ProgramRun run(in, out, errorPath);
  close(out);
  run.wait();
  off_t offset = lseek(in, 0, SEEK_CUR);
  close(in);
  return offset;
}

TEST_F(StreamFaultsTest, AnInputFileIsLeftWhereReadingItWouldLeaveIt) {
  // As `{ diffscrub; diffscrub; } < f`: the second run finds nothing left to read.
  spill("input", section);
  int in = open(path("input").c_str(), O_RDONLY | O_CLOEXEC);
  for (const char* output : {"first", "second"}) {
    int out = open(path(output).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ProgramRun run(in, out, path("stderr"));
    close(out);
    EXPECT_EQ(run.wait().status, std::string(output) == "first" ? 0 : 217) << output;
  }
  close(in);
  EXPECT_EQ(slurp("first"), section);
  EXPECT_EQ(slurp("second"),
            "An unhandled exception occurred at $00000000 :\nEParseException : No input\n  "
            "$00000000\n\n");

  // Read to its end, read in part (reading stops at the first line that is not an index line,
  // well before the end of a file of three blocks' worth), and failed: the mapped file's
  // offset ends where reading the file by read calls leaves it.
  const std::string rest(3 << 20, '#');
  for (const std::string& input :
       {section + section, section + "\nnot a diff\n" + rest, section + "@@ bad\n" + rest}) {
    spill("input", input);
    off_t mapped = offsetAfterRun(path("input"), path("output"), path("stderr"), false);
    off_t read = offsetAfterRun(path("input"), path("output"), path("stderr"), true);
    EXPECT_EQ(mapped, read) << input.size();
    EXPECT_GT(mapped, 0);
  }
}

// Runs the program on the file at `inputPath` with its output to a pipe that is read late: once the
// pipe is full the program has read everything and waits in the writer, with the rest of the texts
// still to come from the file, which is then cut to `cutTo` bytes. Gives the output.
std::string outputOfACutRun(const std::string& inputPath, const std::string& errorPath, off_t cutTo,
                            Outcome& outcome) {
  int in = open(inputPath.c_str(), O_RDONLY | O_CLOEXEC);
  int pipeEnds[2];
  if (pipe2(pipeEnds, O_CLOEXEC) != 0) return {};
  ProgramRun run(in, pipeEnds[1], errorPath);
  close(in);
  close(pipeEnds[1]);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  int buffered = 0;
  while (ioctl(pipeEnds[0], FIONREAD, &buffered) == 0 && buffered < 65536 &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(truncate(inputPath.c_str(), cutTo), 0);
  std::string output;
  char buffer[1 << 16];
  for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
    output.append(buffer, static_cast<size_t>(n));
  close(pipeEnds[0]);
  outcome = run.wait();
  return output;
}

const std::string lostInputReport =
    "An unhandled exception occurred at $00000000 :\n"
    "EInOutError : Read failed: the input file was cut short or could not be read\n  $00000000\n\n";

TEST_F(StreamFaultsTest, AnInputFileCutShortWhileInUseEndsInTheReport) {
  std::string input;
  for (int k = 0; k < 100000; ++k) input += section;  // about 12 MB
  spill("input", input);
  Outcome outcome;
  const std::string output = outputOfACutRun(path("input"), path("stderr"), 0, outcome);
  EXPECT_TRUE(outcome.exited);
  EXPECT_EQ(outcome.status, 217);
  ASSERT_GE(output.size(), lostInputReport.size());
  EXPECT_EQ(output.substr(output.size() - lostInputReport.size()), lostInputReport);
  EXPECT_TRUE(input.starts_with(output.substr(0, 65536)));
}

#ifndef DIFFSCRUB_SANITIZED  // the sanitizers' runtime must be the first library loaded

// Cut short before it is read: the threads that read ahead meet the lost pages first, yet the
// run ends as on one thread, with the progress lines that one thread writes before the report.
TEST_F(StreamFaultsTest, AnInputCutShortBeforeItIsReadEndsAsOnOneThread) {
  std::string input;
  for (int k = 0; k < 60000; ++k) {
    const std::string name = "dir/file" + std::to_string(k) + ".c";
    input += "diff --git a/" + name + " b/" + name + "\n--- a/" + name + "\n+++ b/" + name +
             "\n@@ -1 +1 @@\n-a\n+b\n";
  }
  spill("input", input);  // about 6 MB
  std::string outputs[2];
  for (int run = 0; run < 2; ++run) {
    int in = open(path("input").c_str(), O_RDWR | O_CLOEXEC);
    int out = open(path("output").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ProgramRun program(in, out, path("stderr"), 0, run == 0 ? "--threads=1" : "--threads=4",
                       "4000000");
    close(in);
    close(out);
    const Outcome outcome = program.wait();
    EXPECT_TRUE(outcome.exited);
    EXPECT_EQ(outcome.status, 217);
    outputs[run] = slurp("output") + "\n---\n" + slurp("stderr");
    spill("input", input);
  }
  EXPECT_TRUE(outputs[0].starts_with(lostInputReport));
  EXPECT_GT(outputs[0].size(), 65536u);  // progress lines came before the report
  EXPECT_TRUE(outputs[0] == outputs[1]);
}

#endif

TEST_F(StreamFaultsTest, AnInputFileCutShortInsideItsLastPageEndsInTheReport) {
  // The pages left read as zeros where the lost bytes were, so nothing faults: the file's
  // size is what tells.
  std::string input;
  for (int k = 0; k < 3000; ++k) input += section;  // about 370 KB, more than the pipe holds
  spill("input", input);
  Outcome outcome;
  const std::string output = outputOfACutRun(path("input"), path("stderr"),
                                             static_cast<off_t>(input.size() - 20), outcome);
  EXPECT_TRUE(outcome.exited);
  EXPECT_EQ(outcome.status, 217);
  ASSERT_GE(output.size(), lostInputReport.size());
  EXPECT_EQ(output.substr(output.size() - lostInputReport.size()), lostInputReport);
}

TEST_F(StreamFaultsTest, AReaderThatGoesAwayEndsTheRunThroughTheBrokenPipe) {
  std::string input;
  for (int k = 0; k < 100000; ++k) input += section;  // about 12 MB
  spill("input", input);
  int in = open(path("input").c_str(), O_RDONLY);
  int pipeEnds[2];
  ASSERT_EQ(pipe2(pipeEnds, O_CLOEXEC), 0);
  ProgramRun run(in, pipeEnds[1], path("stderr"));
  close(in);
  close(pipeEnds[1]);
  char c = 0;
  while (read(pipeEnds[0], &c, 1) == 1 && c != '\n') {
  }
  close(pipeEnds[0]);  // like `| head -1`
  Outcome outcome = run.wait(std::chrono::seconds(30));
  EXPECT_FALSE(outcome.exited);
  EXPECT_EQ(outcome.status, SIGPIPE);
}

#ifndef DIFFSCRUB_SANITIZED  // the sanitizers' shadow memory does not fit in a small address space

TEST_F(StreamFaultsTest, AHundredMegabyteLineIsReadAndWrittenWhole) {
  const std::string longLine(100u << 20, 'x');
  spill("input", "--- a\n+++ b\n@@ -1,1 +1,1 @@\n-" + longLine + "\n+y\n");
  // A mapped file is not copied, so it fits in little more than its own size.
  for (auto [piped, limit] :
       {std::pair{false, rlim_t{160} << 20}, std::pair{true, rlim_t{2} << 30}}) {
    Outcome outcome = runFiles("input", "output", limit, piped);
    EXPECT_EQ(outcome.status, 0) << (piped ? "piped" : "mapped");
    EXPECT_TRUE(slurp("output") == "--- a\n+++ b\n@@ -1,1 +1,1 @@\n-" + longLine + "\n+y\n");
  }
}

TEST_F(StreamFaultsTest, RunningOutOfMemoryEndsInTheReport) {
  spill("input", "--- a\n+++ b\n@@ -1,1 +1,1 @@\n-" + std::string(100u << 20, 'x') + "\n+y\n");
  Outcome outcome = runFiles("input", "output", rlim_t{160} << 20, true);
  EXPECT_TRUE(outcome.exited);
  EXPECT_EQ(outcome.status, 217);
  EXPECT_EQ(slurp("output"),
            "An unhandled exception occurred at $00000000 :\nEOutOfMemory : Out of memory\n  "
            "$00000000\n\n");
}

TEST_F(StreamFaultsTest, NoMemoryEvenToStartEndsInTheReport) {
  // From the smallest address space in which the program can be loaded at all up to one in
  // which it completes, every run ends in the report or in the right output.
  spill("input", section);
  ASSERT_EQ(runFiles("input", "expected").status, 0);
  const std::string expected = slurp("expected");
  const std::string report =
      "An unhandled exception occurred at $00000000 :\nEOutOfMemory : Out of memory\n  "
      "$00000000\n\n";
  bool loaded = false, completed = false;
  // Finely where the start-up runs out, coarsely where the run itself does.
  for (rlim_t limit = rlim_t{2} << 20; limit < rlim_t{64} << 20 && !completed;
       limit += limit < rlim_t{8} << 20 ? 8 << 10 : 256 << 10) {
    Outcome outcome = runFiles("input", "output", limit);
    ASSERT_TRUE(outcome.exited) << "signal " << outcome.status << " under a limit of " << limit;
    if (outcome.status == 127 && !loaded) continue;  // the loader could not map the program
    loaded = true;
    if (outcome.status == 0) {
      completed = true;
      EXPECT_TRUE(slurp("output") == expected) << limit;
    } else {
      ASSERT_EQ(outcome.status, 217) << limit;
      ASSERT_EQ(slurp("output"), report) << limit;
    }
  }
  EXPECT_TRUE(completed);
}

TEST_F(StreamFaultsTest, AHundredThousandFileSectionsUnderAMemoryLimit) {
  std::string input, expected, progress;
  for (int k = 0; k < 100000; ++k) {
    std::string name = std::to_string(k);
    input += "Index: f" + name + "\n=\n--- f" + name + "\n+++ f" + name + "\n@@ -1 +1 @@\n-a\n+b\n";
    expected += "Index: f" + name +
                "\n===================================================================\n--- f" +
                name + "\n+++ f" + name + "\n@@ -1,1 +1,1 @@\n-a\n+b\n";
    progress += "Read diff for f" + name + "\n";
  }
  spill("input", input);
  Outcome outcome = runFiles("input", "output", rlim_t{1} << 30);
  EXPECT_EQ(outcome.status, 0);
  EXPECT_TRUE(slurp("output") == expected);
  EXPECT_TRUE(slurp("stderr") == progress);
}

#endif

}  // namespace
