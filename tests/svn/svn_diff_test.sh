#!/usr/bin/env bash
# End-to-end test against real `svn diff` output: property changes with and without content
# changes, auto-props on added files, a binary file, an added empty file, a deleted file and
# svn:mergeinfo on a directory. The output must keep every section and property block, and
# `svn patch` must make of it what it makes of the diff itself: the same properties, and the
# same contents up to the whitespace that the cleaning ignores.
#
#   svn_diff_test.sh DIFFSCRUB
set -euo pipefail
diffscrub=$(realpath "$1")
work=${WORK:-$(mktemp -d)}
trap '[ "${KEEP:-}" ] || rm -rf "$work"' EXIT
failures=0

fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# Every property block of a diff, each as one line, in order.
blocks() { awk '/^Index: /{b=0} /^Property changes on: /{b=1; n++} b{print n ": " $0}' "$1"; }

cd "$work"
svnadmin create repo
svn checkout -q "file://$work/repo" wc
(
  cd wc
  printf 'one\ntwo\nthree\nfour\nfive\nsix\nseven\neight\n' > text.txt
  printf 'keep\nthis\n' > props-only.txt
  printf 'a\nb\n' > spaces.txt
  printf 'bin\000ary\001\n' > data.bin
  printf 'gone\nsoon\n' > deleted.txt
  mkdir src && printf 'int x;\n' > src/main.c
  svn add -q text.txt props-only.txt spaces.txt data.bin deleted.txt src
  svn commit -qm base
  svn copy -q "file://$work/repo/src" "file://$work/repo/branch" -m branch

  printf 'one\ntwo\nTHREE\nfour\nfive\nsix\nseven\neight\n' > text.txt
  svn propset -q custom:note 'first line
second line' text.txt
  svn propset -q svn:eol-style native props-only.txt
  printf 'a  \n  b\n' > spaces.txt                 # whitespace only, and a property
  svn propset -q custom:x y spaces.txt
  printf 'bin\000ary\002\n' > data.bin
  printf 'int y;\n' > added.c
  svn add -q --config-option config:miscellany:enable-auto-props=yes \
    --config-option 'config:auto-props:*.c=svn:eol-style=native;svn:keywords=Id' added.c
  : > empty.txt && svn add -q empty.txt
  svn delete -q deleted.txt
  svn propset -q svn:mergeinfo /branch:3 src
  svn diff > ../svn.diff
)

if ! "$diffscrub" < svn.diff > out.diff 2> progress; then
  fail "diffscrub failed: $(tail -n 3 out.diff)"
fi
# Every section is still there: spaces.txt lost its hunk but keeps its property change.
sections() { grep '^Index: ' "$1" | cut -c8- | sort | tr '\n' ' '; }
[ "$(sections out.diff)" = "$(sections svn.diff)" ] || fail "sections: $(sections out.diff), not $(sections svn.diff)"
[ "$(grep -c '^Read diff for ' progress)" = "$(grep -c '^Index: ' svn.diff)" ] || fail "progress lines"
cmp -s <(blocks out.diff) <(blocks svn.diff) || fail "property blocks differ"
grep -q '^Cannot display: ' out.diff || fail "no binary notice"
grep -q '^+a  $' svn.diff || fail "expected a whitespace-only hunk in the input"
grep -q '^-a$' out.diff && fail "the whitespace-only hunk was kept"

# The output reads back as it was written.
"$diffscrub" < out.diff > again.diff 2>/dev/null || fail "the output does not read back"
cmp -s out.diff again.diff || fail "the output changes when read again"

# What svn patch makes of the output against what it makes of the diff itself.
svn checkout -q -r 2 "file://$work/repo" from-input
svn checkout -q -r 2 "file://$work/repo" from-output
(cd from-input && svn patch -q ../svn.diff) || fail "svn patch of the input failed"
(cd from-output && svn patch -q ../out.diff) || fail "svn patch of the output failed"
props() { (cd "$1" && svn proplist -v -R . | sed 's/[[:space:]]*$//'); }
[ "$(props from-output)" = "$(props from-input)" ] || fail "properties differ: $(diff <(props from-input) <(props from-output))"
[ -n "$(props from-output)" ] || fail "no properties applied"
trimmed() { sed 's/[[:space:]]*$//; s/^[[:space:]]*//' "$1"; }
for f in text.txt props-only.txt spaces.txt added.c; do
  [ "$(trimmed "from-output/$f")" = "$(trimmed "wc/$f")" ] || fail "$f differs from the working copy"
done
[ ! -e from-output/deleted.txt ] || fail "deleted.txt is still there"

if [ "$failures" -ne 0 ]; then
  echo "$failures failed" >&2
  exit 1
fi
echo "all svn cases passed"
