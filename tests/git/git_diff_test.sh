#!/usr/bin/env bash
# End-to-end test against real git output made here: `git diff` of modified, added, deleted
# and empty files, a rename with edits, a copy, a mode change, a symbolic link and a binary
# file (with and without --binary), with function headings and suppressBlankEmpty; a
# `git format-patch` series applied with `git am`; a `git log -p` range. Each output is
# applied to the old tree with plain `git apply` (or `git am`) and compared with the new tree.
#
#   git_diff_test.sh DIFFSCRUB
set -euo pipefail
diffscrub=$(realpath "$1")
work=${WORK:-$(mktemp -d)}
trap '[ "${KEEP:-}" ] || rm -rf "$work"' EXIT
failures=0

fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# Two trees equal up to whitespace, which the defaults ignore at both ends of a line, and
# without the files named in $skip.
skip=.git
same_trees() { diff -r -q -x .git -x "$skip" -w --no-dereference "$1" "$2" > /dev/null; }

git_() { git -c user.email=t@example.invalid -c user.name=test -c advice.detachedHead=false "$@"; }

cd "$work"
git_ init -q repo
(
  cd repo
  {
    printf 'int first(void)\n{\n  return 1;\n}\n\n'
    printf 'int second(int x)\n{\n  int y = x;\n\n  y += 2;\n\n  return y;\n}\n'
  } > code.c
  printf 'keep\nthis\nfile\nhere\n' > old-name.txt
  printf 'one\ntwo\nthree\nfour\nfive\nsix\n' > source.txt
  printf '#!/bin/sh\necho hi\n' > run.sh
  printf 'bin\000ary\001\n' > data.bin
  printf 'gone\nsoon\n' > deleted.txt
  printf 'a\nb\nc\n' > spaces.txt
  printf 'plain\ntext\n' > mode-and-spaces.txt
  ln -s target-one link
  git_ add -A && git_ commit -qm base

  sed -i 's/y += 2;/y += 3;/' code.c                 # a hunk with a heading and empty context
  git_ mv old-name.txt new-name.txt && printf 'keep\nthis\nfile\nthere\n' > new-name.txt
  { cat source.txt; printf 'seven\n'; } > copied.txt  # a copy with an edit
  chmod +x run.sh
  printf 'bin\000ary\002\n' > data.bin
  git_ rm -q deleted.txt
  : > empty.txt
  printf 'a  \n  b\nc\t\n' > spaces.txt              # whitespace only: the section must go
  printf 'plain  \ntext\n' > mode-and-spaces.txt && chmod +x mode-and-spaces.txt
  ln -sfn target-two link
  printf 'new\nfile\n' > added.txt
  git_ add -A && git_ commit -qm change -m 'A message line.'
  printf 'third\n' >> added.txt && git_ commit -qam third
)

# Applies $2 (git apply options in $3) to a checkout of revision $1 and compares the result
# with revision $4.
applies() {
  local base=$1 diff=$2 options=$3 want=$4 name=$5
  rm -rf applied wanted
  git_ clone -q repo applied && git_ -C applied checkout -q "$base"
  git_ clone -q repo wanted && git_ -C wanted checkout -q "$want"
  if ! (cd applied && git_ apply $options "../$diff") 2> apply.log; then
    fail "$name: does not apply: $(head -n 3 apply.log)"
  elif ! same_trees applied wanted; then
    fail "$name: gives another tree: $(diff -r -x .git -x "$skip" -w --no-dereference applied wanted | head -n 5)"
  fi
}

scrub() {  # diffscrub from $1 to $2, which must succeed
  "$diffscrub" < "$1" > "$2" 2> "$2.progress" || fail "diffscrub failed on $1: $(tail -n 3 "$2")"
}

echo "== git diff --binary"
git_ -C repo -c diff.suppressBlankEmpty=true diff -C -C --binary HEAD~2 HEAD~1 > binary.diff
grep -q '^$' binary.diff || fail "expected empty context lines in the input"
grep -q '^@@ .* @@ int second(int x)$' binary.diff || fail "expected a function heading in the input"
scrub binary.diff binary.out
grep -q '^@@ -[0-9,]* +[0-9,]* @@ int second(int x)$' binary.out || fail "the heading is gone"
grep -q '^diff --git a/spaces.txt' binary.out && fail "the whitespace-only section is still there"
grep -q '^copy from source.txt$' binary.out || fail "no copy"
grep -q '^rename from old-name.txt$' binary.out || fail "no rename"
grep -q '^GIT binary patch$' binary.out || fail "no binary patch"
# The mode change stays although its whitespace-only hunk went, without file lines.
sed -n '/^diff --git a\/mode-and-spaces.txt/,/^diff --git/p' binary.out | grep -q '^new mode 100755$' ||
  fail "the mode change is gone"
sed -n '/^diff --git a\/mode-and-spaces.txt/,/^diff --git/p' binary.out | grep -q '^--- ' &&
  fail "the mode change kept its file lines"
# The symbolic link stays exactly as git wrote it, markers and all.
cmp -s <(sed -n '/^diff --git a\/link/,/^diff --git/p' binary.diff) \
  <(sed -n '/^diff --git a\/link/,/^diff --git/p' binary.out) || fail "the link section changed"
[ "$(grep -c '^Read diff for ' binary.out.progress)" = "$(grep -c '^diff --git ' binary.diff)" ] || fail "progress lines"
grep -qx 'Read diff for new-name.txt' binary.out.progress || fail "the progress line of a rename"
applies HEAD~2 binary.out "" HEAD~1 "git diff --binary"

echo "== git diff without --binary"
git_ -C repo diff HEAD~2 HEAD~1 > plain.diff
scrub plain.diff plain.out
grep -q '^Binary files a/data.bin and b/data.bin differ$' plain.out || fail "the binary notice is gone"
# Without the binary patch git cannot make that change, from the output as from the input.
skip=data.bin
applies HEAD~2 plain.out "--exclude=data.bin" HEAD~1 "git diff"
skip=.git

echo "== git format-patch and git am"
git_ -C repo format-patch -q -o ../patches HEAD~2
for patch in patches/*.patch; do scrub "$patch" "$patch.clean"; done
grep -q '^Subject: \[PATCH 1/2\] change$' patches/0001-change.patch.clean || fail "mail header lost"
grep -q '^-- $' patches/0002-third.patch.clean || fail "signature lost"
rm -rf am && git_ clone -q repo am && git_ -C am checkout -q HEAD~2
if (cd am && git_ am -q ../patches/*.clean) 2> am.log; then
  [ "$(git_ -C am log --format=%s HEAD~2..HEAD | tr '\n' ' ')" = "third change " ] || fail "git am: other commits"
  rm -rf wanted && git_ clone -q repo wanted
  same_trees am wanted || fail "git am: gives another tree"
else
  fail "git am failed: $(head -n 3 am.log)"
fi

echo "== a series with a mail of whitespace alone"
# Each mail is cleaned for review; the mail whose changes were all whitespace keeps its
# message and loses its diffstat, and git am drops it. The later mails do not touch the lines
# whose whitespace went, so they apply to the tree without it.
git_ init -q series
(
  cd series
  printf 'int a;\nint b;\n' > one.c && printf 'x\ny\n' > two.c
  git_ add -A && git_ commit -qm base
  printf '  int a;\nint b;   \n' > one.c && git_ commit -qam "Reindent one.c"
  printf 'x\nY\n' > two.c && git_ commit -qam "Change two.c"
  printf 'x\nY\nz\n' > two.c && git_ commit -qam "Grow two.c"
)
git_ -C series format-patch -q -o ../series-patches HEAD~3
git_ -C series format-patch -q --stdout HEAD~3 > series.mbox
for patch in series-patches/*.patch series.mbox; do scrub "$patch" "$patch.clean"; done
grep -q '^Subject: \[PATCH 1/3\] Reindent one.c$' series-patches/0001-*.patch.clean || fail "series: the message of the mail of whitespace is lost"
grep -q -e '^---$' -e 'one.c |' series-patches/0001-*.patch.clean && fail "series: the diffstat of the mail of whitespace stays"
for cleaned in one-by-one as-one; do
  if [ "$cleaned" = one-by-one ]; then mails=(series-patches/*.clean); else mails=(series.mbox.clean); fi
  rm -rf am && git_ clone -q series am && git_ -C am checkout -q HEAD~3
  if (cd am && git_ am -q --empty=drop "${mails[@]/#/../}") 2> am.log; then
    [ "$(git_ -C am log --format=%s HEAD~2..HEAD | tr '\n' ' ')" = "Grow two.c Change two.c " ] ||
      fail "series $cleaned: other commits: $(git_ -C am log --format=%s | tr '\n' ' ')"
    cmp -s am/one.c <(git_ -C series show HEAD~3:one.c) || fail "series $cleaned: one.c changed"
    cmp -s am/two.c series/two.c || fail "series $cleaned: two.c differs"
  else
    fail "series $cleaned: git am failed: $(head -n 3 am.log)"
  fi
done

echo "== git log -p"
git_ -C repo log -p --reverse --binary HEAD~2..HEAD > log.diff
scrub log.diff log.out
[ "$(grep -c '^commit ' log.out)" = 2 ] || fail "commit headers lost"
grep -q '^    A message line.$' log.out || fail "the message is gone"
applies HEAD~2 log.out "" HEAD "git log -p"

echo "== markers kept"
# With the markers kept, a hunk that reaches a last line without its newline applies exactly.
git_ -C repo checkout -q HEAD && printf 'last' > repo/noeol.txt && git_ -C repo add noeol.txt &&
  git_ -C repo commit -qm noeol && printf 'last line' > repo/noeol.txt && git_ -C repo commit -qam noeol2
git_ -C repo diff HEAD~1 HEAD > noeol.diff
"$diffscrub" --disable-strip-file-ending < noeol.diff > noeol.out 2>/dev/null || fail "diffscrub failed on noeol.diff"
applies HEAD~1 noeol.out "" HEAD "markers kept"
cmp -s applied/noeol.txt wanted/noeol.txt || fail "markers kept: not byte for byte"

if [ "$failures" -ne 0 ]; then
  echo "$failures failed" >&2
  exit 1
fi
echo "all git cases passed"
