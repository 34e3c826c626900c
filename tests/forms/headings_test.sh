#!/usr/bin/env bash
# End-to-end test of the headings after "@@" against the programs that write them: git diff,
# diff -p and svn diff -x -p write a C file's changes with ten lines of context, and with
# whitespace-only changes before the real ones; cleaned down to 3, 1 and 0 lines of context,
# or left at ten (where only the balance cuts the lines that those changes made context), with
# and without --realign-lines, the output must be byte for byte what the program writes for
# the real changes alone with that context, headings included. The file's function lines are
# short, end in blanks, are a label, and are long enough for each program's cut (git 80 bytes,
# diff 40, svn 50).
#
#   headings_test.sh DIFFSCRUB
set -euo pipefail
diffscrub=$(realpath "$1")
work=${WORK:-$(mktemp -d)}
trap '[ "${KEEP:-}" ] || rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
export LC_ALL=C

# The file as `variant` (old, real or noisy) has it: functions of sixteen body lines; those
# with an odd number have one body line changed (`change`) and, in the noisy variant, one line
# before it changed in its whitespace alone (`noise`, 0 for the function line). Changes lie
# far enough apart that ten lines of context never join two of them in one hunk.
code() {
  awk -v variant="$1" 'BEGIN {
    long = sprintf("%-41s%-10s%-31s%s", "static const struct entry_record_table", "*lookup",
                   "entry_by_name_and_length_in", "(const char *name, size_t length)")
    split("int first(void)|int third(int x)|int fifth(int x)|int seventh(int x)|" long \
          "|static int eleventh(int a,   int b)   |int thirteenth(void)", names, "|")
    split("3 1 11 11 4 5 16", change, " ")
    split("1 -1 7 6 2 0 -", noise, " ")
    for (f = 1; f <= 13; f++) {
      odd = f % 2 == 1
      k = (f + 1) / 2
      name = odd ? names[k] : sprintf("static int spacer%d(void)", f)
      if (odd && variant == "noisy" && noise[k] == "0") sub(/ +$/, "", name)
      print name
      print "{"
      for (i = 1; i <= 16; i++) {
        line = sprintf("  int v%d = %d;", i, i)
        if (f == 7 && i == 8) line = "out:"
        if (i == 16) line = "  return v16;"
        if (odd && variant != "old" && i == change[k]) line = line " /* changed */"
        if (odd && variant == "noisy" && i == noise[k]) line = line "  "
        print line
      }
      # The noise of the third function is on the closing brace before it.
      print (f == 2 && variant == "noisy") ? "}  " : "}"
      if (f < 13) print ""
    }
  }'
}

cd "$work"
code old > old.c
code real > real.c
code noisy > noisy.c
# Every function but the last has its noise before its change, within ten lines.
changed=$(diff old.c noisy.c | grep -c '^>' || true)
[ "$changed" = 13 ] || fail "the fixture: $changed lines changed"
long=$(grep '^static const struct' old.c)

# The headings of a diff, one a line; and whether a diff has one that is `heading`.
headings() { sed -n 's/^@@ [^@]* @@//p' "$1"; }
has_heading() { headings "$1" | grep -qxF " $2"; }

# Cleans `input` with the maximum `m`, with and without --realign-lines, and compares the
# result with `expected`, but for git's index line, which names the new file's contents.
check() {
  local name=$1 m=$2 input=$3 expected=$4 realign
  for realign in --disable-realign-lines --realign-lines; do
    local out="$input.$m$realign.out"
    if ! "$diffscrub" --disable-verbose-read-files "--max-unchanged-lines='$m'" "$realign" < "$input" > "$out"; then
      fail "$name, $m lines, $realign: status $?"
    elif ! cmp -s <(sed '/^index /d' "$out") <(sed '/^index /d' "$expected"); then
      fail "$name, $m lines, $realign: $(diff "$expected" "$out" | head -n 12)"
    fi
  done
}

# git: the old file committed, each variant diffed against it.
rm -rf repo && git init -q repo && cp old.c repo/code.c
git -C repo add code.c && git -C repo -c user.email=t@example.invalid -c user.name=test commit -qm old
git_diff() { cp "$1" repo/code.c && git -C repo diff --no-color "-U$2"; }
git_diff noisy.c 10 > git.diff
for m in 3 1 0 10; do
  git_diff real.c "$m" > "git.$m.expected"
  check git "$((m == 10 ? -1 : m))" git.diff "git.$m.expected"
done
[ "$(grep -c '^@@' git.3.expected)" = 7 ] || fail "git: expected seven hunks"
has_heading git.1.expected 'out:' || fail "git: expected the label as a heading"
has_heading git.3.expected "${long:0:78}" || fail "git: expected the long heading cut"

# diff -p: two plain sections, whose counts are written as diff writes them.
plain_diff() {
  for name in code.c more.c; do
    diff -p "-U$2" --label "a/$name" --label "b/$name" old.c "$1" || true
  done
}
plain_diff noisy.c 10 > plain.diff
for m in 3 1 0 10; do
  plain_diff real.c "$m" > "plain.$m.expected"
  check "diff -p" "$((m == 10 ? -1 : m))" plain.diff "plain.$m.expected"
done
has_heading plain.3.expected "${long:0:38}" || fail "diff -p: expected the long heading cut"

# svn diff -x -p: its Index sections are written with both counts of every range.
rm -rf svnrepo wc && svnadmin create svnrepo && svn checkout -q "file://$work/svnrepo" wc
cp old.c wc/code.c && svn add -q wc/code.c && svn commit -q -m old wc
svn_diff() { cp "$1" wc/code.c && (cd wc && svn diff -x "-p -U$2"); }
bothCounts() { sed -E 's/^(@@ -[0-9]+) /\1,1 /; s/^(@@ -[0-9,]+ \+[0-9]+) @@/\1,1 @@/' "$@"; }
svn_diff noisy.c 10 > svn.diff
for m in 3 1 0 10; do
  svn_diff real.c "$m" | bothCounts > "svn.$m.expected"
  check "svn diff -x -p" "$((m == 10 ? -1 : m))" svn.diff "svn.$m.expected"
done
has_heading svn.3.expected "${long:0:48}" || fail "svn: expected the long heading cut"

# The headings as read are not those of less context.
for tool in git plain svn; do
  for m in 3 1 0 10; do
    [ "$(headings "$tool.diff")" != "$(headings "$tool.$m.expected")" ] || fail "$tool: the same headings with $m lines"
  done
done

# diff -u writes no headings, and none are made for it.
diff -u --label a/code.c --label b/code.c old.c noisy.c > plain-u.diff || true
"$diffscrub" --disable-verbose-read-files < plain-u.diff | grep -q '^@@ .* @@.' && fail "diff -u: a heading was made"

[ "$failures" -eq 0 ] || { echo "$failures failures" >&2; exit 1; }
echo "headings: git, diff -p and svn diff -x -p headings follow the trimming as those programs write them"
