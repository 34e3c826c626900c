// Writes a large diff for benchmarks to standard output; the same bytes for the same arguments.
//
//   make_diff KIND MEGABYTES [SEED]
//
// KIND is one of:
//   realistic   Index-style sections with leading, inner and trailing context, real changes,
//               whitespace-only re-adds (trailing blanks, re-indentation, tabs) and
//               missing-newline markers at file ends
//   crlf        the same with CR LF line ends
//   history     the same as the commits of `git log -p`: commit headers and git sections
//   reindent    one hunk in which every line is removed and re-added re-indented
//   tiny-files  one tiny file section after the other
//   long-lines  hunks whose lines are each 50 MB long
//   unlike      one hunk of removed and added halves with nothing in common
//   shuffled    one hunk whose removed and added halves are the same lines in another order
//   one-long-line  one hunk of one added line
//   short-lines    one hunk of added lines of two bytes each
//   empty-text     empty lines of text before one small section
//   lone-crs       the same with lone CRs for line ends (no LF in the whole input)
//   table, moved, islands   chunks of the shapes of style commits: a table re-formatted (each
//                  entry's ends changed, its middle re-indented), a block moved and re-indented,
//                  a function rewritten around re-indented islands of its old lines
//   reversed, shuffled-chunks   chunks of 60 to 250 lines re-added reversed, or shuffled

#include <cstdio>
#include <cstdlib>

#include "bench/diff_generator.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr,
                 "usage: make_diff "
                 "realistic|crlf|history|reindent|tiny-files|long-lines|unlike|shuffled|one-long-"
                 "line|short-lines|empty-text|lone-crs|table|moved|islands|reversed|shuffled-"
                 "chunks MEGABYTES [SEED]\n");
    return 2;
  }
  size_t bytes = static_cast<size_t>(std::strtod(argv[2], nullptr) * 1024 * 1024);
  uint64_t seed = argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 1;
  bool known = diffscrub::bench::generateDiff(argv[1], bytes, seed, [](const std::string& piece) {
    std::fwrite(piece.data(), 1, piece.size(), stdout);
  });
  if (!known) {
    std::fprintf(stderr, "make_diff: unknown kind %s\n", argv[1]);
    return 2;
  }
  return 0;
}
