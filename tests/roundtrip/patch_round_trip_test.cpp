// Patch round trips: random pairs of old and new files are diffed with `diff -u` (single
// files, and trees in the Index form), the diff goes through the program under several option
// sets, and its output is applied to a copy of the old files. The result must equal the new
// files: byte for byte when no whitespace is ignored and markers are kept, and up to the
// whitespace at line ends and a missing final newline otherwise.
//
// Appliers: with context, plain `git apply` and, where the context is trimmed, GNU patch at
// its default fuzz; both take a hunk without trailing context for one at the end of the file,
// so a hunk that lost its trailing context in mid-file fails. Without context, GNU patch -F0,
// which places a hunk by its old-side numbers and so checks them (`git apply --unidiff-zero`
// where CR LF files need whitespace ignored). The files repeat lines (blank lines, braces,
// equal rows) so that edits often stand next to equal lines.
//
// DIFFSCRUB_ROUNDTRIP_SEED sets the seed ("random" for a new one each run, printed) and
// DIFFSCRUB_ROUNDTRIP_CASES the number of cases.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct FileText {
  std::vector<std::string> lines;
  bool finalNewline = true;
  bool crlf = false;

  std::string render() const {
    std::string text;
    const char* end = crlf ? "\r\n" : "\n";
    for (size_t k = 0; k < lines.size(); ++k) {
      text += lines[k];
      if (k + 1 < lines.size() || finalNewline) text += end;
    }
    return text;
  }
};

struct OptionSet {
  const char* name;
  std::vector<std::string> arguments;
  bool exact;        // no whitespace ignored and markers kept
  bool noContext;    // max-unchanged-lines=0
  bool keepsMarkers;
  bool trimmed;      // a limit on the context
};

const std::vector<OptionSet> optionSets = {
    {"exact", {"--strip-file-ending", "--disable-ignore-starting-whitespace", "--disable-ignore-ending-whitespace"}, true, false, true, true},
    {"exact without context", {"--strip-file-ending", "--disable-ignore-starting-whitespace", "--disable-ignore-ending-whitespace", "--max-unchanged-lines=0"}, true, true, true, true},
    {"defaults", {}, false, false, false, true},
    {"defaults without context", {"--max-unchanged-lines=0"}, false, true, false, true},
    {"markers kept, one line of context", {"--strip-file-ending", "--max-unchanged-lines=1", "--disable-ignore-ending-whitespace"}, false, false, true, true},
    {"no trimming", {"--max-unchanged-lines='-1'", "--disable-ignore-starting-whitespace"}, false, false, false, false},
    {"realigned", {"--realign-lines"}, false, false, false, true},
    {"realigned without context", {"--realign-lines", "--max-unchanged-lines=0"}, false, true, false, true},
    {"realigned, markers kept, no trimming", {"--realign-lines", "--strip-file-ending", "--max-unchanged-lines='-1'"}, false, false, true, false},
};

std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void spill(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Lines without the whitespace at their ends, without empty lines at the end.
std::vector<std::string> normalized(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    size_t start = 0, end = line.size();
    while (start < end && static_cast<unsigned char>(line[start]) <= 32) ++start;
    while (end > start && static_cast<unsigned char>(line[end - 1]) <= 32) --end;
    lines.push_back(line.substr(start, end - start));
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

std::string quoted(const fs::path& path) { return std::string(path.string()).insert(0, 1, '\'').append(1, '\''); }

int run(const std::string& command) {
  int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class Generator {
 public:
  explicit Generator(uint64_t seed) : random_(seed) {}

  FileText oldFile() {
    FileText f;
    size_t n = pick(5) == 0 ? pick(2) : 2 + pick(24);
    while (f.lines.size() < n) {
      std::string text = line();
      // Runs of equal lines, as blank lines, closing braces and table rows make them.
      for (size_t copies = pick(2) == 0 ? 2 + pick(5) : 1; copies > 0; --copies) f.lines.push_back(text);
    }
    f.finalNewline = pick(5) != 0;
    f.crlf = pick(6) == 0;
    return f;
  }

  FileText edited(const FileText& old) {
    FileText f = old;
    for (size_t edits = 1 + pick(4); edits > 0; --edits) {
      size_t at = f.lines.empty() ? 0 : pick(f.lines.size());
      switch (pick(7)) {
        case 0: if (!f.lines.empty()) f.lines.erase(f.lines.begin() + at); break;
        case 1: f.lines.insert(f.lines.begin() + at, line()); break;
        case 2: if (!f.lines.empty()) f.lines[at] = line(); break;
        case 3: if (!f.lines.empty()) f.lines[at] += pick(2) ? " " : "\t"; break;
        case 4: if (!f.lines.empty()) f.lines[at].insert(0, pick(2) ? "  " : "\t"); break;
        case 5: if (!f.lines.empty()) f.lines.insert(f.lines.begin() + at, f.lines[at]); break;
        default:
          if (!f.lines.empty()) {
            std::string& s = f.lines[at];
            while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
            while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.erase(0, 1);
          }
      }
    }
    if (pick(5) == 0) f.finalNewline = !f.finalNewline;
    return f;
  }

  size_t pick(size_t n) { return static_cast<size_t>(random_() % n); }

 private:
  std::string line() {
    static const char* const texts[] = {"alpha", "beta", "gamma", "{", "}", "return x;", "", "  indented", "\tx = 1;", "end "};
    std::string text = texts[pick(std::size(texts))];
    if (pick(4) == 0) text += std::to_string(pick(5));
    return text;
  }

  std::mt19937_64 random_;
};

TEST(PatchRoundTripTest, OutputAppliesToTheOldFilesAndGivesTheNewOnes) {
  const char* seedText = std::getenv("DIFFSCRUB_ROUNDTRIP_SEED");
  uint64_t seed = 20261222;
  if (seedText && std::string(seedText) == "random") {
    seed = std::random_device()();
  } else if (seedText) {
    seed = std::stoull(seedText);
  }
  const char* casesText = std::getenv("DIFFSCRUB_ROUNDTRIP_CASES");
  const int cases = casesText ? std::stoi(casesText) : 120;
  std::printf("round trips: seed %llu, %d cases\n", static_cast<unsigned long long>(seed), cases);

  Generator generate(seed);
  const fs::path root = fs::temp_directory_path() / ("diffscrub-roundtrip-" + std::to_string(::getpid()));
  int failures = 0;
  for (int number = 0; number < cases && failures < 5; ++number) {
    const fs::path dir = root / std::to_string(number);
    fs::create_directories(dir / "old");
    fs::create_directories(dir / "new");
    const bool indexForm = generate.pick(2) == 0;
    const size_t fileCount = indexForm ? 1 + generate.pick(3) : 1;
    std::vector<std::string> names;
    std::string diff;
    for (size_t k = 0; k < fileCount; ++k) {
      std::string name = "f";
      name += std::to_string(k) + ".txt";
      FileText oldText = generate.oldFile();
      FileText newText = generate.edited(oldText);
      spill(dir / "old" / name, oldText.render());
      spill(dir / "new" / name, newText.render());
      names.push_back(name);
      run("cd " + quoted(dir) + " && diff -u --label " + name + " --label " + name + " old/" + name + " new/" + name +
          " > one.diff");
      std::string one = slurp(dir / "one.diff");
      if (one.empty()) continue;
      if (indexForm) diff += "Index: " + name + "\n===================================================================\n";
      diff += one;
    }
    if (diff.empty()) {
      fs::remove_all(dir);
      continue;
    }
    spill(dir / "in.diff", diff);

    for (const OptionSet& options : optionSets) {
      std::string arguments;
      for (const std::string& a : options.arguments) arguments += " \"" + a + "\"";
      ASSERT_EQ(run(std::string(DIFFSCRUB_BINARY) + arguments + " < " + quoted(dir / "in.diff") + " > " +
                    quoted(dir / "out.diff") + " 2>/dev/null"),
                0);
      bool crlf = false;
      for (const std::string& name : names) {
        crlf = crlf || slurp(dir / "old" / name).find('\r') != std::string::npos ||
               slurp(dir / "new" / name).find('\r') != std::string::npos;
      }
      // The output has LF line ends only, so CR LF files need an applier that takes the CR
      // for the whitespace it is; GNU patch does not.
      const std::string ignoreCr = crlf ? " --ignore-whitespace" : "";
      const std::string patchArguments = " -s -p0 --no-backup-if-mismatch -r /dev/null < ../out.diff";
      std::vector<std::string> appliers;
      if (!options.noContext) {
        appliers.push_back("git apply -p0" + ignoreCr + " ../out.diff");
        // GNU patch takes a hunk whose context at one end is shorter than at the other by more
        // than its fuzz for one at the start or end of the file. Untrimmed, lines turned back
        // into context can make the leading context that much longer; trimmed, the ends
        // differ by at most the limit less the one line that a hunk always keeps.
        if (!crlf && options.trimmed) appliers.push_back("patch" + patchArguments);
      } else if (!crlf) {
        appliers.push_back("patch -F0" + patchArguments);
      } else {
        appliers.push_back("git apply --unidiff-zero -p0" + ignoreCr + " ../out.diff");
      }
      for (const std::string& apply : appliers) {
        fs::remove_all(dir / "work");
        fs::create_directories(dir / "work");
        for (const std::string& name : names) {
          std::string text = slurp(dir / "old" / name);
          // Without markers no hunk can reach a last line that lacks its newline.
          if (!options.keepsMarkers && !text.empty() && text.back() != '\n') text += '\n';
          spill(dir / "work" / name, text);
        }
        bool applied = slurp(dir / "out.diff").empty() ||
                       run("cd " + quoted(dir / "work") + " && " + apply + " > ../apply.log 2>&1") == 0;
        bool equal = applied;
        for (const std::string& name : names) {
          std::string got = slurp(dir / "work" / name);
          std::string want = slurp(dir / "new" / name);
          equal = equal && (options.exact && !crlf ? got == want : normalized(got) == normalized(want));
        }
        if (!equal) {
          ++failures;
          ADD_FAILURE() << "seed " << seed << ", case " << number << ", options \"" << options.name << "\", "
                        << apply.substr(0, apply.find(" -p0")) << ": " << (applied ? "wrong result" : "does not apply")
                        << "; files kept in " << dir;
          break;
        }
      }
      if (failures > 0) break;
    }
    if (failures == 0) fs::remove_all(dir);
  }
  if (failures == 0) fs::remove_all(root);
}

}  // namespace
