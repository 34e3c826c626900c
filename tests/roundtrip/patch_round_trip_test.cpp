// Patch round trips: pairs of old and new files are diffed with `diff -U0`, `-U1` and `-U3`
// (single files, and trees in the Index form), the diff goes through the program under
// several option sets, and its output is applied to a copy of the old files with the strict
// appliers: GNU patch at fuzz 0 and plain `git apply` (with `--unidiff-zero` only for a patch
// without any context), each where it takes the input itself. The result must equal the new
// files: byte for byte when no whitespace is ignored and markers are kept, and up to the
// whitespace at line ends and a missing final newline otherwise. At fuzz 0 both appliers tie
// a hunk with less context after its changes than before them to the end of the file, so a
// hunk whose context cleaning left unbalanced in mid-file fails. The files repeat lines (blank
// lines, braces, equal rows) so that edits often stand next to equal lines; a table of
// fixtures holds the shapes that once failed.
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
  bool exact;      // no whitespace ignored and markers kept
  bool noContext;  // max-unchanged-lines=0
  bool keepsMarkers;
};

const std::vector<OptionSet> optionSets = {
    {"exact",
     {"--strip-file-ending", "--disable-ignore-starting-whitespace",
      "--disable-ignore-ending-whitespace"},
     true,
     false,
     true},
    {"exact without context",
     {"--strip-file-ending", "--disable-ignore-starting-whitespace",
      "--disable-ignore-ending-whitespace", "--max-unchanged-lines=0"},
     true,
     true,
     true},
    {"defaults", {}, false, false, false},
    {"defaults without context", {"--max-unchanged-lines=0"}, false, true, false},
    {"markers kept, one line of context",
     {"--strip-file-ending", "--max-unchanged-lines=1", "--disable-ignore-ending-whitespace"},
     false,
     false,
     true},
    {"no trimming",
     {"--max-unchanged-lines='-1'", "--disable-ignore-starting-whitespace"},
     false,
     false,
     false},
    {"realigned", {"--realign-lines"}, false, false, false},
    {"realigned without context",
     {"--realign-lines", "--max-unchanged-lines=0"},
     false,
     true,
     false},
    {"realigned, markers kept, no trimming",
     {"--realign-lines", "--strip-file-ending", "--max-unchanged-lines='-1'"},
     false,
     false,
     true},
};

std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void spill(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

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

std::string quoted(const fs::path& path) {
  return std::string(path.string()).insert(0, 1, '\'').append(1, '\'');
}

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
      for (size_t copies = pick(2) == 0 ? 2 + pick(5) : 1; copies > 0; --copies)
        f.lines.push_back(text);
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
        case 0:
          if (!f.lines.empty()) f.lines.erase(f.lines.begin() + at);
          break;
        case 1:
          f.lines.insert(f.lines.begin() + at, line());
          break;
        case 2:
          if (!f.lines.empty()) f.lines[at] = line();
          break;
        case 3:
          if (!f.lines.empty()) f.lines[at] += pick(2) ? " " : "\t";
          break;
        case 4:
          if (!f.lines.empty()) f.lines[at].insert(0, pick(2) ? "  " : "\t");
          break;
        case 5:
          if (!f.lines.empty()) f.lines.insert(f.lines.begin() + at, f.lines[at]);
          break;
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
    static const char* const texts[] = {"alpha",     "beta", "gamma",      "{",        "}",
                                        "return x;", "",     "  indented", "\tx = 1;", "end "};
    std::string text = texts[pick(std::size(texts))];
    if (pick(4) == 0) text += std::to_string(pick(5));
    return text;
  }

  std::mt19937_64 random_;
};

// Pairs of files, by name, in a folder with old/ and new/.
struct RoundTrip {
  fs::path dir;
  std::vector<std::string> names;
};

// Writes the diff of every pair with `context` lines of context to `file` (in.diff), in the
// Index form when asked; false when the files do not differ.
bool makeDiff(const RoundTrip& trip, int context, bool indexForm,
              const std::string& file = "in.diff") {
  std::string diff;
  for (const std::string& name : trip.names) {
    run("cd " + quoted(trip.dir) + " && diff -U" + std::to_string(context) + " --label " + name +
        " --label " + name + " old/" + name + " new/" + name + " > one.diff");
    std::string one = slurp(trip.dir / "one.diff");
    if (one.empty()) continue;
    if (indexForm)
      diff += "Index: " + name +
              "\n===================================================================\n";
    diff += one;
  }
  spill(trip.dir / file, diff);
  return !diff.empty();
}

// Applies `patch`, a file of the trip's folder, to a copy of the old files with `apply` (in
// which PATCH stands for it), each old file's last newline added where asked; true when the
// result is the new files, exactly or up to whitespace at line ends.
bool appliesAndGivesTheNewFiles(const RoundTrip& trip, const std::string& apply,
                                const std::string& patch, bool addFinalNewline, bool exact,
                                bool* applied = nullptr) {
  fs::remove_all(trip.dir / "work");
  fs::create_directories(trip.dir / "work");
  for (const std::string& name : trip.names) {
    std::string text = slurp(trip.dir / "old" / name);
    if (addFinalNewline && !text.empty() && text.back() != '\n') text += '\n';
    spill(trip.dir / "work" / name, text);
  }
  std::string command = apply;
  command.replace(command.find("PATCH"), 5, "../" + patch);
  const bool ran =
      slurp(trip.dir / patch).empty() ||
      run("cd " + quoted(trip.dir / "work") + " && " + command + " > ../apply.log 2>&1") == 0;
  if (applied != nullptr) *applied = ran;
  bool equal = ran;
  for (const std::string& name : trip.names) {
    std::string got = slurp(trip.dir / "work" / name);
    std::string want = slurp(trip.dir / "new" / name);
    equal = equal && (exact ? got == want : normalized(got) == normalized(want));
  }
  return equal;
}

// Runs the program on in.diff with each option set and applies its output with each strict
// applier that takes the input itself; returns a description of the first failure, or "".
// An output without any context is held to what the applier makes of diff's own output
// without context, in0.diff (git apply --unidiff-zero misplaces some of those).
std::string checkOutputs(const RoundTrip& trip, int inputContext, bool indexForm) {
  makeDiff(trip, 0, indexForm, "in0.diff");
  for (const OptionSet& options : optionSets) {
    std::string arguments;
    for (const std::string& a : options.arguments) arguments += " \"" + a + "\"";
    if (run(std::string(DIFFSCRUB_BINARY) + arguments + " < " + quoted(trip.dir / "in.diff") +
            " > " + quoted(trip.dir / "out.diff") + " 2>/dev/null") != 0) {
      return std::string("options \"") + options.name + "\": the program failed";
    }
    // git apply takes a hunk without context after its changes for one at the end of the
    // file, unless told that the patch has no context: where it was made without any, or
    // its context was all trimmed, or none is left.
    const bool noContext = options.noContext || inputContext == 0 ||
                           slurp(trip.dir / "out.diff").find("\n ") == std::string::npos;
    const std::vector<std::string> appliers = {
        "patch -F0 -s -p0 --no-backup-if-mismatch -r /dev/null < PATCH",
        std::string("git apply -p0") + (noContext ? " --unidiff-zero" : "") + " PATCH"};
    for (const std::string& apply : appliers) {
      // An applier that gets the input itself wrong (git apply --unidiff-zero at a file's end
      // without its newline, say) says nothing of the output.
      if (!appliesAndGivesTheNewFiles(trip, apply, noContext ? "in0.diff" : "in.diff", false, true))
        continue;
      bool applied = false;
      // Without markers no hunk can reach a last line that lacks its newline.
      if (!appliesAndGivesTheNewFiles(trip, apply, "out.diff", !options.keepsMarkers, options.exact,
                                      &applied)) {
        return "-U" + std::to_string(inputContext) + ", options \"" + options.name + "\", " +
               apply.substr(0, apply.find(" -")) + ": " +
               (applied ? "wrong result" : "does not apply");
      }
    }
  }
  return "";
}

// Shapes that once gave hunks that the strict appliers rejected: lines turned back into context
// before a real change and none after it (the output of -U0 and -U1), and a removed line that
// cleaning moves past an equal neighbour at the end of a hunk.
TEST(PatchRoundTripTest, FixturesApplyAtFuzzZero) {
  auto numbered = [](int from, int to) {
    std::vector<std::string> lines;
    for (int k = from; k <= to; ++k) lines.push_back("line " + std::to_string(k));
    return lines;
  };
  struct Fixture {
    const char* name;
    std::vector<std::string> oldLines;
    std::vector<std::string> newLines;
  };
  std::vector<Fixture> fixtures;
  {
    std::vector<std::string> changed = numbered(1, 12);
    for (int k = 3; k <= 5; ++k) changed[k] += "  ";
    changed[6] = "changed";
    fixtures.push_back({"trailing blanks before a real change", numbered(1, 12), changed});
  }
  {
    std::vector<std::string> changed = numbered(1, 12);
    changed[4] = "changed";
    for (int k = 5; k <= 7; ++k) changed[k] = "\t" + changed[k];
    fixtures.push_back({"a real change before re-indented lines", numbered(1, 12), changed});
  }
  fixtures.push_back({"a removal next to an equal line",
                      {"a", "b", "c", "X", "Y", "Z", "X", "d", "e", "f", "g"},
                      {"a", "b", "c", "X", "d", "e", "f", "g"}});
  {
    std::vector<std::string> changed = numbered(1, 20);
    changed[9] = "  line 10";
    changed[10] = "line 11 ";
    changed[11] = "new";
    changed.insert(changed.begin() + 12, "added");
    fixtures.push_back({"whitespace, then a change and an addition", numbered(1, 20), changed});
  }
  fixtures.push_back(
      {"a one-line file re-indented, a line added", {"\tx = 1;"}, {"x = 1;", "x = 1;\t"}});
  const fs::path root =
      fs::temp_directory_path() / ("diffscrub-fixtures-" + std::to_string(::getpid()));
  for (size_t k = 0; k < fixtures.size(); ++k) {
    RoundTrip trip{root / std::to_string(k), {"f.txt"}};
    fs::create_directories(trip.dir / "old");
    fs::create_directories(trip.dir / "new");
    spill(trip.dir / "old" / "f.txt", FileText{fixtures[k].oldLines}.render());
    spill(trip.dir / "new" / "f.txt", FileText{fixtures[k].newLines}.render());
    for (int context : {0, 1, 3}) {
      ASSERT_TRUE(makeDiff(trip, context, false));
      EXPECT_EQ(checkOutputs(trip, context, false), "")
          << fixtures[k].name << "; files kept in " << trip.dir;
    }
  }
  if (!HasFailure()) fs::remove_all(root);
}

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
  const fs::path root =
      fs::temp_directory_path() / ("diffscrub-roundtrip-" + std::to_string(::getpid()));
  int failures = 0;
  for (int number = 0; number < cases && failures < 5; ++number) {
    RoundTrip trip{root / std::to_string(number), {}};
    fs::create_directories(trip.dir / "old");
    fs::create_directories(trip.dir / "new");
    const bool indexForm = generate.pick(2) == 0;
    const size_t fileCount = indexForm ? 1 + generate.pick(3) : 1;
    for (size_t k = 0; k < fileCount; ++k) {
      std::string name = "f";
      name += std::to_string(k) + ".txt";
      FileText oldText = generate.oldFile();
      FileText newText = generate.edited(oldText);
      spill(trip.dir / "old" / name, oldText.render());
      spill(trip.dir / "new" / name, newText.render());
      trip.names.push_back(name);
    }
    const int context = std::vector<int>{0, 1, 3}[generate.pick(3)];
    if (!makeDiff(trip, context, indexForm)) {
      fs::remove_all(trip.dir);
      continue;
    }
    const std::string failure = checkOutputs(trip, context, indexForm);
    if (failure.empty()) {
      fs::remove_all(trip.dir);
    } else {
      ++failures;
      ADD_FAILURE() << "seed " << seed << ", case " << number << ", " << failure
                    << "; files kept in " << trip.dir;
    }
  }
  if (failures == 0) fs::remove_all(root);
}

}  // namespace
