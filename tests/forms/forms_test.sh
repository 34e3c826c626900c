#!/usr/bin/env bash
# End-to-end test of the input forms beyond svn's Index form and git's: diff -ru and
# diff -Naurp over two trees (a changed, an added, a removed and a binary file, a file only on
# one side, a file whose only change is whitespace), diff -up of one file, concatenated diff -u
# runs under a description, a quilt series' patch, hg diff, hg diff --git and hg export, and
# svn diff --git and svn diff -x -p, and git diffs of files with CR bytes. Each output is applied to the old tree with the producer's
# own applier and compared with the new tree up to whitespace; the whitespace-only file must be
# gone from the output.
#
#   forms_test.sh DIFFSCRUB
set -euo pipefail
diffscrub=$(realpath "$1")
work=${WORK:-$(mktemp -d)}
trap '[ "${KEEP:-}" ] || rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# Two trees equal up to whitespace at the ends of lines, the files in $1 and $2 compared.
same_trees() { diff -r -q -b -x .hg -x .svn -x .pc -x patches -x '*.orig' "$1" "$2" > /dev/null; }

# Cleans `raw` into `clean`, with the defaults and the markers kept (binary files and files
# without a last newline need them to apply); checks that it succeeded and that the
# whitespace-only file is gone.
clean() {
  local raw=$1 cleaned=$2
  if ! "$diffscrub" --disable-strip-file-ending < "$raw" > "$cleaned" 2> "$cleaned.err"; then
    fail "$raw: status $? ($(head -c 200 "$cleaned"))"
    return 1
  fi
  if grep -q 'ws.txt' "$cleaned"; then fail "$raw: the whitespace-only file is still there"; fi
  [ -s "$cleaned" ] || fail "$raw: the output is empty"
}

make_trees() {
  rm -rf old new
  mkdir -p old/sub new/sub old/only-dir
  printf 'int main(void)\n{\n  int a = 1;\n  int b = 2;\n  return a + b;\n}\n' > old/f.c
  printf 'int main(void)\n{\n    int a = 1;\n  int b = 3;\n  return a + b;\n}\n' > new/f.c
  printf 'x  \ny\n' > old/sub/ws.txt
  printf 'x\ny\n' > new/sub/ws.txt
  printf 'gone\n' > old/removed.txt
  printf 'new file\n' > new/added.txt
  printf 'only here\n' > old/only-old.txt
  printf 'bin\000a\n' > old/b.bin
  printf 'bin\000b\n' > new/b.bin
}

cd "$work"

# diff -ru: the notices of files on one side only and of binary files stay as they are.
make_trees
diff -ru old new > ru.diff || true
clean ru.diff ru.clean
for notice in 'Only in old: only-old.txt' 'Binary files old/b.bin and new/b.bin differ'; do
  grep -qxF "$notice" ru.clean || fail "diff -ru: '$notice' is not kept"
done
rm -rf t && cp -r old t && (cd t && patch -s -p1 < ../ru.clean) || fail "diff -ru: patch failed"
cp new/b.bin t/b.bin && cp new/added.txt t/added.txt && rm -f t/removed.txt t/only-old.txt && rm -rf t/only-dir
same_trees t new || fail "diff -ru: the patched tree differs"

# diff -Naurp: added and removed files as diffs against nothing, headings after the "@@".
diff -Naurp old new > naurp.diff || true
clean naurp.diff naurp.clean
rm -rf t && cp -r old t && (cd t && patch -s -p1 < ../naurp.clean) || fail "diff -Naurp: patch failed"
rm -rf t/only-dir
same_trees t new || fail "diff -Naurp: the patched tree differs"

# diff -up of one file: its heading stays.
{ printf 'int first(void)\n{\n  return 1;\n}\n\nint second(void)\n{\n'; seq 1 12 | sed 's/^/  x();/'; printf '  return 2;\n}\n'; } > one.old
sed 's/  return 2;/  return 3;/; s/^  x();3$/    x();3/' one.old > one.new
diff -up one.old one.new > up.diff || true
"$diffscrub" < up.diff > up.clean || fail "diff -up: status $?"
grep -q '^@@ .* @@ int second(void)$' up.clean || fail "diff -up: the heading is lost"
cp one.old one.t && patch -s one.t < up.clean || fail "diff -up: patch failed"
diff -b -q one.t one.new > /dev/null || fail "diff -up: the patched file differs"

# Concatenated diff -u runs under a description: the plain multi-file form.
{ echo 'This is the patch I want to apply:'; echo
  (cd old && diff -u f.c ../new/f.c; diff -u sub/ws.txt ../new/sub/ws.txt; diff -u removed.txt /dev/null) || true
} | sed 's|^+++ \.\./new/|+++ |' > plain.diff
clean plain.diff plain.clean
head -1 plain.clean | grep -qxF 'This is the patch I want to apply:' || fail "plain: the description is not kept"
rm -rf t && cp -r old t && (cd t && patch -s -p0 < ../plain.clean) || fail "plain: patch failed"
grep -q 'int b = 3;' t/f.c && [ ! -s t/removed.txt ] || fail "plain: the patch did not make its changes"

# A quilt series: the refreshed patch is cleaned and pushed again.
rm -rf q && cp -r old q && (
  cd q
  export QUILT_PATCHES=patches
  quilt new change.patch > /dev/null
  quilt add f.c sub/ws.txt > /dev/null
  cp ../new/f.c f.c && cp ../new/sub/ws.txt sub/ws.txt
  quilt refresh --no-index --no-timestamps > /dev/null
  quilt pop -a > /dev/null
  { echo 'Description: change f.c'; echo; cat patches/change.patch; } > ../quilt.diff
) || fail "quilt: making the series failed"
clean quilt.diff quilt.clean
grep -q '^Index:' quilt.clean && fail "quilt: the plain form gained index lines"
(cd q && cp ../quilt.clean patches/change.patch && QUILT_PATCHES=patches quilt push -a > /dev/null) || fail "quilt push failed"
grep -q 'int b = 3;' q/f.c || fail "quilt: the change is missing"

# Mercurial: hg diff, hg diff --git and hg export, each applied with hg import --no-commit.
hg_() { hg --config ui.username=test "$@"; }
rm -rf hgrepo && cp -r old hgrepo && (cd hgrepo && rm -rf only-dir && hg_ init -q && hg_ add -q . && hg_ commit -q -m base) || fail "hg: no repository"
(
  cd hgrepo
  cp ../new/f.c f.c && cp ../new/sub/ws.txt sub/ws.txt && cp ../new/added.txt added.txt && hg_ add -q added.txt
  hg_ rm -q removed.txt
  hg_ diff > ../hg.diff || true
  hg_ diff --git > ../hg-git.diff || true
  hg_ commit -q -m 'change it'
  hg_ export tip > ../hg-export.diff
  hg_ update -q -r 0
)
for raw in hg.diff hg-git.diff hg-export.diff; do
  clean "$raw" "$raw.clean"
  (cd hgrepo && hg_ update -q -C -r 0 && hg_ purge --config extensions.purge= -q --all 2>/dev/null || true)
  (cd hgrepo && hg_ import -q --no-commit "../$raw.clean") || { fail "$raw: hg import failed"; continue; }
  grep -q 'int b = 3;' hgrepo/f.c || fail "$raw: the change is missing"
  [ -f hgrepo/added.txt ] || fail "$raw: the added file is missing"
done
grep -q '^# HG changeset patch$' hg-export.diff.clean || fail "hg export: its header is not kept"

# svn diff --git (an added file, a property change) and svn diff -x -p, applied with svn patch.
rm -rf svnrepo wc wc2
svnadmin create svnrepo
svn checkout -q "file://$work/svnrepo" wc
cp old/f.c old/sub/ws.txt wc/ && (cd wc && svn add -q f.c ws.txt && svn commit -q -m base)
svn checkout -q "file://$work/svnrepo" wc2
(
  cd wc
  cp ../new/f.c f.c && cp ../new/sub/ws.txt ws.txt && cp ../new/added.txt added.txt && svn add -q added.txt
  svn propset -q color red f.c
  svn diff --git > ../svn-git.diff
  svn diff -x -p > ../svn-p.diff
)
for raw in svn-git.diff svn-p.diff; do
  clean "$raw" "$raw.clean"
  (cd wc2 && svn revert -q -R . && rm -f added.txt && svn patch "../$raw.clean" > /dev/null) || { fail "$raw: svn patch failed"; continue; }
  grep -q 'int b = 3;' wc2/f.c || fail "$raw: the change is missing"
  [ -f wc2/added.txt ] || fail "$raw: the added file is missing"
  [ "$(svn propget color wc2/f.c)" = red ] || fail "$raw: the property change is missing"
done
grep -qx 'new file mode 100644' svn-git.diff.clean || fail "svn diff --git: the git header is not kept"

# git with a file stored with CR LF line ends and a file with a CR inside a line: only LF ends
# a line of a git diff, and the CRs are written back, so git apply takes the output.
rm -rf gitcr && mkdir gitcr && (
  cd gitcr
  git init -q . && git config core.autocrlf false
  printf 'one\r\ntwo\r\n  three\r\nfour\r\n' > crlf.txt
  printf 'a\rb\nsecond\n' > lone-cr.txt
  git add . && git -c user.email=t@example.invalid -c user.name=test commit -qm base
  printf 'one\r\ntwo changed\r\n    three\r\nfour\r\n' > crlf.txt
  printf 'a\rb\nsecond line\n' > lone-cr.txt
  cp crlf.txt ../crlf.new && cp lone-cr.txt ../lone-cr.new
  git diff > ../git-cr.diff
  git checkout -q .
) || fail "git CR: making the repository failed"
"$diffscrub" < git-cr.diff > git-cr.clean 2> /dev/null || fail "git CR: status $?"
grep -q $'^-  three\r$' git-cr.clean && fail "git CR: the re-indented line is still a change"
(cd gitcr && git apply ../git-cr.clean) || fail "git CR: git apply failed"
cmp -s gitcr/lone-cr.txt lone-cr.new || fail "git CR: the file with a CR inside a line differs"
diff -q <(sed 's/^ *//' gitcr/crlf.txt) <(sed 's/^ *//' crlf.new) > /dev/null || fail "git CR: the CR LF file differs"

[ "$failures" -eq 0 ] || { echo "$failures failures" >&2; exit 1; }
echo "forms: diff -ru, diff -Naurp, diff -up, plain, quilt, hg, svn --git and git CR outputs apply"
