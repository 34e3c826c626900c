#!/usr/bin/env bash
# End-to-end test of --realign-lines against real diff programs: a generated C file with one
# function re-indented and one line of it really changed, diffed by git, svn and diff -u. The
# diff programs interleave the re-indented lines with braces that are equal anyway, so the
# plain pairing leaves many of them changed; with --realign-lines exactly the one change
# stays, and the output applies with the program's own applier to the old file and gives the
# new one up to whitespace.
#
#   realign_test.sh DIFFSCRUB
set -euo pipefail
diffscrub=$(realpath "$1")
work=${WORK:-$(mktemp -d)}
trap '[ "${KEEP:-}" ] || rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# Functions with blocks nested three deep, indented by `step` blanks a level; function 3 is
# indented by `special` blanks, and its sum line adds `delta`.
generate() {
  local step=$1 special=$2 delta=$3
  for f in 1 2 3 4 5; do
    local s=$step
    [ "$f" = 3 ] && s=$special
    local i1 i2 i3
    i1=$(printf '%*s' "$s" '') i2=$(printf '%*s' $((2 * s)) '') i3=$(printf '%*s' $((3 * s)) '')
    local add=1
    [ "$f" = 3 ] && add=$delta
    printf 'int function%s(int n)\n{\n' "$f"
    printf '%sint total = 0;\n' "$i1"
    printf '%sfor (int i = 0; i < n; i++) {\n' "$i1"
    printf '%sif (i %% 2 == 0) {\n' "$i2"
    printf '%stotal += i * %s;\n' "$i3" "$add"
    printf '%s}\n' "$i2"
    printf '%sif (i %% 3 == 0) {\n' "$i2"
    printf '%stotal -= 1;\n' "$i3"
    printf '%s}\n' "$i2"
    printf '%s}\n' "$i1"
    printf '%sreturn total;\n' "$i1"
    printf '}\n\n'
  done
}

# Counts the removed and added lines of the hunks in a diff.
changed_lines() { awk '/^@@/ { hunk = 1; next } /^(diff|Index|---|\+\+\+) / { hunk = 0 } hunk && /^[-+]/ { n++ } END { print n + 0 }' "$1"; }

# Checks one diff of old.c against new.c made by `producer`; `apply` applies a diff file to a
# copy of the old file in the current directory.
check() {
  local producer=$1 raw=$2 apply=$3
  "$diffscrub" --disable-verbose-read-files < "$raw" > "$producer.plain"
  "$diffscrub" --disable-verbose-read-files --realign-lines < "$raw" > "$producer.realigned"
  local plain realigned
  plain=$(changed_lines "$producer.plain")
  realigned=$(changed_lines "$producer.realigned")
  [ "$plain" -gt 2 ] || fail "$producer: the plain pairing already leaves only $plain changed lines"
  [ "$realigned" -eq 2 ] || fail "$producer: --realign-lines leaves $realigned changed lines, not 2"
  grep -q '^-      total += i \* 1;$' "$producer.realigned" || fail "$producer: the real change's old line is missing"
  grep -q '^+            total += i \* 7;$' "$producer.realigned" || fail "$producer: the real change's new line is missing"
  $apply "$producer.realigned" || fail "$producer: the realigned output does not apply"
}

cd "$work"
generate 2 2 1 > old.c
generate 2 4 7 > new.c

# git, applied with plain git apply.
git init -q repo
(
  cd repo
  cp ../old.c code.c
  git -c user.email=t@example.invalid -c user.name=test add code.c
  git -c user.email=t@example.invalid -c user.name=test commit -qm base
  cp ../new.c code.c
  git diff > ../git.diff
  git checkout -q code.c
)
apply_git() { (cd repo && git apply "../$1" && diff -w -q code.c ../new.c > /dev/null); }
check git git.diff apply_git

# diff -u, applied with patch at its default fuzz.
mkdir plain && cp old.c plain/code.c && cp new.c plain/code.c.new
(cd plain && diff -u code.c code.c.new > ../diff-u.diff) || true
apply_patch() { (cd plain && patch -s code.c < "../$1" && diff -w -q code.c code.c.new > /dev/null); }
check diff-u diff-u.diff apply_patch

# svn, applied with svn patch in a fresh working copy.
if command -v svnadmin > /dev/null; then
  svnadmin create svnrepo
  svn checkout -q "file://$work/svnrepo" wc
  cp old.c wc/code.c
  (cd wc && svn add -q code.c && svn commit -q -m base)
  svn checkout -q "file://$work/svnrepo" wc2
  cp new.c wc/code.c
  (cd wc && svn diff > ../svn.diff)
  apply_svn() { (cd wc2 && svn patch -q "../$1" > /dev/null && diff -w -q code.c ../new.c > /dev/null); }
  check svn svn.diff apply_svn
else
  fail "svn is not installed"
fi

[ "$failures" -eq 0 ] || { echo "$failures failures" >&2; exit 1; }
echo "realign: git, diff -u and svn outputs keep exactly the real change and apply"
