#pragma once

// Generated diffs for benchmarks: the same bytes for the same kind, size and seed.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace diffscrub::bench {

// A small generator with a fixed sequence on every platform.
class TRandom {
 public:
  explicit TRandom(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 1) {}
  uint64_t next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return state_;
  }
  size_t below(size_t n) { return static_cast<size_t>(next() % n); }
  bool chance(size_t percent) { return below(100) < percent; }

 private:
  uint64_t state_;
};

// Appends generated diff text to a string; the caller takes it out as it grows.
class TDiffGenerator {
 public:
  TDiffGenerator(uint64_t seed, bool crlf) : random_(seed), lineEnd_(crlf ? "\r\n" : "\n") {}

  // Everything generated so far, including what was taken out.
  size_t written() const { return written_; }
  std::string& text() { return text_; }

  void line(const std::string& text) {
    out(text);
    out(lineEnd_);
  }

  std::string codeLine() {
    static const char* const words[] = {
        "int",  "value",  "return", "if", "for",  "index",  "count", "buffer", "(",
        ")",    "=",      "+",      "->", "node", "size_t", "const", "char",   "*",
        "next", "length", "result", "0",  "1",    ";",      "{",     "}"};
    std::string text(4 * random_.below(4), ' ');
    for (size_t n = 3 + random_.below(10); n > 0; --n) {
      text += words[random_.below(std::size(words))];
      text += ' ';
    }
    text.pop_back();
    return text;
  }

  // One file section with a few hunks of the common kinds: an Index section, or with `git`
  // the section of a commit in `git log -p`, the commit's header first where `commit` says.
  void realisticFile(size_t number, bool git = false, bool commit = false) {
    std::string path =
        "src/module" + std::to_string(number % 97) + "/file" + std::to_string(number) + ".c";
    if (commit) {
      line("commit " + std::string(40, "0123456789abcdef"[number % 16]));
      line("Author: A U Thor <author@example.invalid>");
      line("Date:   Mon Dec 21 12:00:00 2026 +0000");
      line("");
      line("    Change " + std::to_string(number) + ": " + codeLine());
      line("");
    }
    if (git) {
      line("diff --git a/" + path + " b/" + path);
      line("index 1234567..89abcde 100644");
      line("--- a/" + path);
      line("+++ b/" + path);
    } else {
      line("Index: " + path);
      line("===================================================================");
      line("--- " + path + "\t(revision 4711)");
      line("+++ " + path + "\t(working copy)");
    }
    size_t start = 1 + random_.below(40);
    size_t hunks = 1 + random_.below(5);
    for (size_t h = 0; h < hunks; ++h) {
      bool last = h + 1 == hunks && random_.chance(20);
      hunk(start, last);
      start += 60 + random_.below(400);
    }
  }

  void hunk(size_t start, bool atFileEnd) {
    std::string body;
    size_t oldCount = 0, newCount = 0;
    auto add = [&](char prefix, const std::string& text) {
      body += prefix;
      body += text;
      body += lineEnd_;
      oldCount += prefix != '+';
      newCount += prefix != '-';
    };
    auto context = [&](size_t n) {
      for (; n > 0; --n) add(' ', codeLine());
    };
    context(3 + (random_.chance(30) ? random_.below(6) : 0));
    for (size_t block = 1 + random_.below(3); block > 0; --block) {
      size_t kind = random_.below(10);
      size_t n = 1 + random_.below(6);
      if (kind < 5) {  // a real change
        for (size_t k = 0; k < n; ++k) add('-', codeLine());
        for (size_t k = random_.below(n + 2); k > 0; --k) add('+', codeLine());
      } else {  // whitespace-only re-adds
        std::string texts[8];
        for (size_t k = 0; k < n; ++k) add('-', texts[k] = codeLine());
        for (size_t k = 0; k < n; ++k) {
          switch (kind) {
            case 5:
              add('+', texts[k] + "  ");
              break;
            case 6:
              add('+', "\t" + texts[k]);
              break;
            case 7:
              add('+', "    " + texts[k] + "\t");
              break;
            default:
              add('+', texts[k]);
          }
        }
      }
      context(1 + random_.below(4));
    }
    if (atFileEnd) {
      std::string lastLine = codeLine();
      add('-', lastLine);
      body += "\\ No newline at end of file" + std::string(lineEnd_);
      add('+', lastLine);
      body += "\\ No newline at end of file" + std::string(lineEnd_);
    } else {
      context(3 + (random_.chance(30) ? random_.below(6) : 0));
    }
    line("@@ -" + std::to_string(start) + "," + std::to_string(oldCount) + " +" +
         std::to_string(start) + "," + std::to_string(newCount) + " @@");
    out(body);
  }

  void reindentedHunk(size_t lines) {
    line("--- big.c");
    line("+++ big.c");
    line("@@ -1," + std::to_string(lines) + " +1," + std::to_string(lines) + " @@");
    TRandom again = random_;
    for (size_t k = 0; k < lines; ++k) line("-    " + codeLine());
    random_ = again;
    for (size_t k = 0; k < lines; ++k) line("+\t" + codeLine());
  }

  void tinyFile(size_t number) {
    std::string path =
        std::to_string(number).insert(0, 1, 'f');  // not "f" + ..., which g++ 12 warns about
    line("Index: " + path);
    line("===================================================================");
    line("--- " + path);
    line("+++ " + path);
    line("@@ -1,1 +1,1 @@");
    line("-a");
    line("+b");
  }

  void longLineHunk(size_t bytes) {
    line("--- long.txt");
    line("+++ long.txt");
    line("@@ -1,1 +1,1 @@");
    std::string text(bytes, 'x');
    line("-" + text);
    text[bytes / 2] = 'y';
    line("+" + text);
  }

  // One hunk of `lines` removed lines and as many added lines with nothing in common.
  void unlikeHunk(size_t lines) {
    line("--- big.c");
    line("+++ big.c");
    line("@@ -1," + std::to_string(lines) + " +1," + std::to_string(lines) + " @@");
    for (const char* side : {"-", "+"}) {
      for (size_t k = 0; k < lines; ++k) {
        std::string text = side;
        text += codeLine();
        text += side[0] == '-' ? " // o" : " // n";
        text += std::to_string(k);
        line(text);
      }
    }
  }

  // One hunk whose removed and added halves are the same `lines` lines in another order.
  void shuffledHunk(size_t lines) {
    line("--- big.c");
    line("+++ big.c");
    line("@@ -1," + std::to_string(lines) + " +1," + std::to_string(lines) + " @@");
    std::vector<std::string> texts;
    for (size_t k = 0; k < lines; ++k) {
      std::string text = codeLine();
      text += " // ";
      text += std::to_string(k);
      texts.push_back(text);
    }
    for (const char* side : {"-", "+"}) {
      for (const std::string& text : texts) {
        std::string whole = side;
        whole += text;
        line(whole);
      }
      for (size_t k = lines; k > 1; --k) std::swap(texts[k - 1], texts[random_.below(k)]);
    }
  }

  // One hunk of one added line of about `bytes` bytes.
  void oneLongLineHunk(size_t bytes) {
    line("--- long.txt");
    line("+++ long.txt");
    line("@@ -0,0 +1,1 @@");
    std::string text(1, '+');
    text.append(bytes, 'x');
    line(text);
  }

  // One hunk of `lines` added lines of two bytes each ("+" and LF).
  void shortLinesHunk(size_t lines) {
    line("--- short.txt");
    line("+++ short.txt");
    line("@@ -0,0 +1," + std::to_string(lines) + " @@");
    std::string body;
    for (size_t k = 0; k < lines; ++k) body += lineEnd_[0] == '\r' ? "+\r\n" : "+\n";
    out(body);
  }

  // One hunk of three lines of context, the old lines removed and the new ones added, and
  // three lines of context again.
  void halvesHunk(size_t number, const std::vector<std::string>& before,
                  const std::vector<std::string>& after) {
    std::string body;
    for (int k = 0; k < 3; ++k)
      body += " context " + std::to_string(number) + "." + std::to_string(k) + lineEnd_;
    for (const std::string& text : before) body += "-" + text + lineEnd_;
    for (const std::string& text : after) body += "+" + text + lineEnd_;
    for (int k = 3; k < 6; ++k)
      body += " context " + std::to_string(number) + "." + std::to_string(k) + lineEnd_;
    line("@@ -" + std::to_string(1 + number * 1000) + "," + std::to_string(before.size() + 6) +
         " +" + std::to_string(1 + number * 1000) + "," + std::to_string(after.size() + 6) + " @@");
    out(body);
  }

  // Chunks of the shapes that style commits make, and of lines re-added in another order, in
  // one file section; `shape` is "table", "moved", "islands", "reversed" or "shuffled".
  void shapedFile(const std::string& shape, size_t bytes) {
    line("--- shapes.c");
    line("+++ shapes.c");
    for (size_t number = 0; written() < bytes; ++number) {
      std::vector<std::string> before;
      std::vector<std::string> after;
      const std::string n = std::to_string(number);
      if (shape == "table") {
        // A table re-formatted: each entry's first and last line changed, its middle re-indented.
        for (size_t k = 0; k < 277; ++k) {
          const std::string e = std::to_string(k);
          before.insert(before.end(),
                        {"{\"--opt" + e + "\",", "  handler" + e + "_" + n + ",", "  " + e + "},"});
          after.insert(after.end(), {"{ \"--opt" + e + "\",", "\thandler" + e + "_" + n + ",",
                                     "\t" + e + " },"});
        }
      } else if (shape == "moved") {
        // Code moved out of a class body and re-indented, new code around it.
        for (size_t k = 0; k < 272; ++k)
          before.push_back("        statement" + std::to_string(k % 40) + "_" + n + "();");
        for (size_t k = 0; k < 45; ++k) after.push_back("helper" + std::to_string(k) + "();");
        for (size_t k = 0; k < 272; ++k)
          after.push_back("    statement" + std::to_string(k % 40) + "_" + n + "();");
        for (size_t k = 0; k < 45; ++k) after.push_back("}");
      } else if (shape == "islands") {
        // A function rewritten around re-indented islands of its old lines.
        for (size_t k = 0; k < 55; ++k)
          before.push_back("  old" + std::to_string(k) + "_" + n + ";");
        for (size_t k = 0; k < 820; ++k) {
          after.push_back(k % 15 == 7 && k / 15 < 55
                              ? "\told" + std::to_string(k / 15) + "_" + n + ";"
                              : "new" + std::to_string(k) + ";");
        }
      } else {
        // 60 to 250 lines re-added reversed, or shuffled.
        const size_t count = 60 + random_.below(191);
        for (size_t k = 0; k < count; ++k)
          before.push_back(codeLine() + " // " + std::to_string(k));
        after = before;
        if (shape == "reversed") {
          std::reverse(after.begin(), after.end());
        } else {
          for (size_t k = after.size(); k > 1; --k)
            std::swap(after[k - 1], after[random_.below(k)]);
        }
      }
      halvesHunk(number, before, after);
    }
  }

  // `lines` lines of text that end at once in `end`, and then a small section whose lines end
  // so too: with a lone CR for `end`, an input that holds no LF.
  void emptyTextThenSection(size_t lines, const std::string& end) {
    std::string text;
    text.reserve(lines * end.size());
    for (size_t k = 0; k < lines; ++k) text += end;
    out(text);
    for (const char* section : {"--- a", "+++ a", "@@ -1 +1 @@", "-x", "+y"}) out(section + end);
  }

 private:
  void out(const std::string& text) {
    text_ += text;
    written_ += text.size();
  }

  TRandom random_;
  const char* lineEnd_;
  size_t written_ = 0;
  std::string text_;
};

// Generates a diff of the given kind ("realistic", "crlf", "reindent", "tiny-files",
// "long-lines", "unlike", "shuffled", "one-long-line", "short-lines", "empty-text",
// "lone-crs", "history" (realistic sections as commits of git log -p), and the chunk shapes
// "table", "moved", "islands", "reversed", "shuffled-chunks") of about `bytes` bytes, handing it to
// `take` piece by piece. False for an unknown kind.
template <typename Take>
bool generateDiff(const std::string& kind, size_t bytes, uint64_t seed, Take take) {
  TDiffGenerator generator(seed, kind == "crlf");
  auto pass = [&] {
    if (generator.text().size() >= (1u << 20)) {
      take(generator.text());
      generator.text().clear();
    }
  };
  if (kind == "realistic" || kind == "crlf") {
    for (size_t n = 0; generator.written() < bytes; ++n) generator.realisticFile(n), pass();
  } else if (kind == "history") {
    for (size_t n = 0; generator.written() < bytes; ++n)
      generator.realisticFile(n, true, n % 3 == 0), pass();
  } else if (kind == "reindent") {
    generator.reindentedHunk(bytes / 80);
  } else if (kind == "tiny-files") {
    for (size_t n = 0; generator.written() < bytes; ++n) generator.tinyFile(n), pass();
  } else if (kind == "long-lines") {
    while (generator.written() < bytes) generator.longLineHunk(50u << 20), pass();
  } else if (kind == "unlike") {
    generator.unlikeHunk(bytes / 90);
  } else if (kind == "shuffled") {
    generator.shuffledHunk(bytes / 90);
  } else if (kind == "one-long-line") {
    generator.oneLongLineHunk(bytes);
  } else if (kind == "short-lines") {
    generator.shortLinesHunk(bytes / 2);
  } else if (kind == "table" || kind == "moved" || kind == "islands" || kind == "reversed" ||
             kind == "shuffled-chunks") {
    generator.shapedFile(kind == "shuffled-chunks" ? "shuffled" : kind, bytes);
  } else if (kind == "empty-text") {
    generator.emptyTextThenSection(bytes, "\n");
  } else if (kind == "lone-crs") {
    generator.emptyTextThenSection(bytes, "\r");
  } else {
    return false;
  }
  take(generator.text());
  return true;
}

}  // namespace diffscrub::bench
