// Runs the built program on every case file in cases/ and compares its whole standard output,
// standard error and exit status with the file's.
//
// A case file is a series of sections, each opened by a line "#### NAME [FLAGS]":
//   about       free text, not used
//   args        the arguments, one per line
//   stdin       the bytes on standard input (empty when missing)
//   stdin-path  instead: a path (the section's one line) opened as standard input; a
//               relative path names a file under inputs/
//   stdin-closed  instead: standard input is closed
//   stdout, stderr  the expected bytes (empty when missing)
//   stdout-path a path opened as standard output instead of a capture, e.g. /dev/full
//   stdout-closed  standard output is closed
//   status      the expected exit status (0 when missing)
// Every case whose standard input is a regular file runs twice: once with the file itself as
// standard input, which the program maps, and once with its bytes sent through a pipe, which
// the program reads.
// A section's bytes are its lines, each ended by LF. The flag "noeol" drops the last LF, and
// "escaped" reads \r, \n, \t, \0, \xHH and \\ in the text.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Section {
  std::string text;
  bool present = false;
};

std::string unescape(const std::string& text) {
  std::string bytes;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      bytes += text[i];
      continue;
    }
    char c = text[++i];
    switch (c) {
      case 'r':
        bytes += '\r';
        break;
      case 'n':
        bytes += '\n';
        break;
      case 't':
        bytes += '\t';
        break;
      case '0':
        bytes += '\0';
        break;
      case 'x':
        bytes += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
        i += 2;
        break;
      default:
        bytes += c;
    }
  }
  return bytes;
}

std::map<std::string, Section> readCase(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::map<std::string, Section> sections;
  std::string line, name, flags;
  auto finish = [&] {
    if (name.empty()) return;
    Section& s = sections[name];
    if (flags.find("noeol") != std::string::npos && !s.text.empty()) s.text.pop_back();
    if (flags.find("escaped") != std::string::npos) s.text = unescape(s.text);
  };
  while (std::getline(file, line)) {
    if (line.rfind("#### ", 0) == 0) {
      finish();
      std::istringstream header(line.substr(5));
      name.clear();
      flags.clear();
      header >> name;
      std::getline(header, flags);
      sections[name].present = true;
      continue;
    }
    sections[name].text += line + "\n";
  }
  finish();
  return sections;
}

std::string slurp(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

std::string firstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

class CliCase : public testing::TestWithParam<std::tuple<fs::path, bool>> {};

TEST_P(CliCase, MatchesItsExpectedOutput) {
  auto [casePath, piped] = GetParam();
  auto sections = readCase(casePath);
  fs::path work = fs::temp_directory_path() / ("diffscrub-cli-" + std::to_string(getpid()));
  fs::create_directories(work);
  std::ofstream(work / "stdin", std::ios::binary) << sections["stdin"].text;

  std::vector<std::string> args = {DIFFSCRUB_BINARY};
  std::istringstream argLines(sections["args"].text);
  for (std::string arg; std::getline(argLines, arg);) args.push_back(arg);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  std::string stdinPath = (work / "stdin").string();
  if (sections["stdin-path"].present) {
    stdinPath = (fs::path(DIFFSCRUB_CLI_INPUTS) / firstLine(sections["stdin-path"].text)).string();
  }
  std::string stdoutPath = sections["stdout-path"].present ? firstLine(sections["stdout-path"].text)
                                                           : (work / "stdout").string();
  std::string stderrPath = (work / "stderr").string();
  int pipeEnds[2] = {-1, -1};
  if (piped) {
    if (sections["stdin-closed"].present || !fs::is_regular_file(stdinPath)) {
      posix_spawn_file_actions_destroy(&actions);
      fs::remove_all(work);
      GTEST_SKIP() << "standard input is not a file";
    }
    ASSERT_EQ(pipe2(pipeEnds, O_CLOEXEC), 0);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[0], 0);
  } else if (sections["stdin-closed"].present) {
    posix_spawn_file_actions_addclose(&actions, 0);
  } else {
    posix_spawn_file_actions_addopen(&actions, 0, stdinPath.c_str(), O_RDONLY, 0);
  }
  if (sections["stdout-closed"].present) {
    posix_spawn_file_actions_addclose(&actions, 1);
  } else {
    posix_spawn_file_actions_addopen(&actions, 1, stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
  }
  posix_spawn_file_actions_addopen(&actions, 2, stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  pid_t pid;
  ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  if (piped) {
    // A program that ends without reading closes the pipe; the write then fails quietly.
    close(pipeEnds[0]);
    signal(SIGPIPE, SIG_IGN);
    std::string bytes = slurp(stdinPath);
    for (size_t at = 0; at < bytes.size();) {
      ssize_t n = write(pipeEnds[1], bytes.data() + at, bytes.size() - at);
      if (n <= 0) break;
      at += static_cast<size_t>(n);
    }
    close(pipeEnds[1]);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);

  ASSERT_TRUE(WIFEXITED(status)) << "the program did not exit normally";
  int expectedStatus = sections["status"].present ? std::stoi(sections["status"].text) : 0;
  EXPECT_EQ(WEXITSTATUS(status), expectedStatus);
  if (!sections["stdout-path"].present && !sections["stdout-closed"].present) {
    EXPECT_EQ(slurp(work / "stdout"), sections["stdout"].text) << "standard output";
  }
  EXPECT_EQ(slurp(stderrPath), sections["stderr"].text) << "standard error";
  fs::remove_all(work);
}

std::vector<fs::path> caseFiles() {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(DIFFSCRUB_CLI_CASES)) {
    if (entry.path().extension() == ".case") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

INSTANTIATE_TEST_SUITE_P(Cases, CliCase,
                         testing::Combine(testing::ValuesIn(caseFiles()), testing::Bool()),
                         [](const testing::TestParamInfo<std::tuple<fs::path, bool>>& info) {
                           std::string name = std::get<0>(info.param).stem().string() +
                                              (std::get<1>(info.param) ? "_piped" : "");
                           for (char& c : name) {
                             bool alnum = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') ||
                                          (c >= 'A' && c <= 'Z');
                             if (!alnum) c = '_';
                           }
                           return name;
                         });

}  // namespace
