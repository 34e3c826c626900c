#!/usr/bin/env bash
# `git scrub` from an installed tree, in a repository made here: its exit statuses, its quiet
# standard error, colour on a real terminal (under script) and none in a pipe, paging through
# a pager that records what it was given, the stats of the cleaned diff, and the options it
# refuses.
#
#   git_scrub_test.sh PREFIX
set -euo pipefail
prefix=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: git scrub: $*" >&2; failures=$((failures + 1)); }

export PATH="$prefix/bin:$PATH" GIT_CONFIG_NOSYSTEM=1 HOME="$work/home" TERM=xterm
unset GIT_PAGER PAGER GIT_PAGER_IN_USE LESS LV
mkdir -p "$HOME"
git config --global user.email t@example.invalid
git config --global user.name test
repo=$work/repo
git init -q "$repo"
cd "$repo"
printf 'int main(void)\n{\n  int a = 1;\n  return a;\n}\n' > f.c
git add f.c && git commit -qm base

# Runs `git scrub ARGS` and records its status, standard output and standard error.
run() {
  status=0
  git scrub "$@" > "$work/out" 2> "$work/err" || status=$?
}

# A clean tree, a whitespace-only change and a real change.
run --exit-code
[ "$status" = 0 ] && [ ! -s "$work/out" ] || fail "clean tree: status $status"
printf 'int main(void)\n{\n    int a = 1;  \n  return a;\n}\n' > f.c
for option in --exit-code --quiet; do
  run "$option"
  [ "$status" = 0 ] && [ ! -s "$work/out" ] || fail "whitespace only, $option: status $status, $(cat "$work/out")"
done
run
[ "$status" = 0 ] && [ ! -s "$work/out" ] && [ ! -s "$work/err" ] || fail "whitespace only: status $status"
printf 'int main(void)\n{\n    int a = 2;  \n  return a;\n}\n' > f.c
run --exit-code
[ "$status" = 1 ] && grep -qx '+    int a = 2;  ' "$work/out" || fail "real change, --exit-code: status $status"
run --quiet
[ "$status" = 1 ] && [ ! -s "$work/out" ] || fail "real change, --quiet: status $status"
run
[ "$status" = 0 ] && [ ! -s "$work/err" ] || fail "real change: status $status, standard error $(cat "$work/err")"
cp "$work/out" "$work/plain"

# Failures keep their own status: git's, and diffscrub's with its report.
run no-such-revision
[ "$status" = 128 ] || fail "a bad revision: status $status"
run --no-such-option
[ "$status" = 129 ] || [ "$status" = 255 ] || fail "a bad option: status $status"
git config scrub.options --no-such-diffscrub-option
run --quiet
[ "$status" = 217 ] && [ ! -s "$work/out" ] && grep -q 'ECommandLineParseException' "$work/err" ||
  fail "a bad scrub.options under --quiet: status $status"
git config --unset scrub.options

# Options that make git write something other than a patch are refused as a bad option.
for option in --word-diff --word-diff=color --color-words --raw --name-status --summary --check \
    --output=x.diff --patch-with-stat --patch-with-raw; do
  run "$option"
  [ "$status" = 129 ] && [ "$(wc -l < "$work/err")" = 1 ] && grep -q -- "${option%%=*}" "$work/err" ||
    fail "$option: status $status, $(cat "$work/err")"
done

# Colour: none in a pipe, git's colours on a terminal (script gives the program one), as
# configured, and --color and --no-color over both; without its escapes the output is the
# uncoloured one.
strip_escapes() { sed 's/\x1b\[[0-9;]*m//g'; }
on_terminal() {  # the output that `git scrub ARGS` writes to a terminal, pager off
  script -qec "git --no-pager scrub $*" /dev/null | tr -d '\r'
}
run
grep -q $'\x1b' "$work/out" && fail "escapes in a pipe"
on_terminal > "$work/tty"
grep -q $'^\x1b\\[31m-  int a = 1;\x1b\\[m$' "$work/tty" || fail "no red removed line on a terminal: $(cat -v "$work/tty")"
grep -q $'^\x1b\\[1mdiff --git' "$work/tty" || fail "no bold meta line on a terminal"
strip_escapes < "$work/tty" | cmp -s - "$work/plain" || fail "the coloured output differs from the plain one"
git config color.diff.old 'yellow bold'
on_terminal | grep -q $'^\x1b\\[1;33m-' || fail "color.diff.old is not used"
git config --unset color.diff.old
on_terminal --no-color | grep -q $'\x1b' && fail "escapes with --no-color"
run --color
grep -q $'^\x1b\\[32m+' "$work/out" || fail "no colour with --color in a pipe"
git config color.ui never
on_terminal | grep -q $'\x1b' && fail "escapes with color.ui=never"
git config --unset color.ui

# Paging: on a terminal through git's pager, with LESS and LV set as git sets them; never with
# --exit-code, never when git started the pager itself.
cat > "$work/pager" << EOF
#!/bin/sh
{ echo "LESS=\$LESS LV=\$LV"; cat; } > "$work/paged"
EOF
chmod +x "$work/pager"
git config core.pager "$work/pager"
rm -f "$work/paged"
script -qec "git scrub" /dev/null > /dev/null
[ -f "$work/paged" ] && head -n 1 "$work/paged" | grep -qx 'LESS=FRX LV=-c' &&
  tail -n +2 "$work/paged" | strip_escapes | cmp -s - "$work/plain" || fail "not paged on a terminal"
rm -f "$work/paged"
script -qec "git scrub --exit-code" /dev/null > /dev/null || true
[ -f "$work/paged" ] && fail "paged with --exit-code"
rm -f "$work/paged"
script -qec "git -c pager.scrub=true scrub" /dev/null > /dev/null
[ "$(grep -c '^LESS=' "$work/paged" 2> /dev/null || echo 0)" = 1 ] || fail "git's own pager not used once"
rm -f "$work/paged"
script -qec "git --no-pager scrub" /dev/null > /dev/null
[ -f "$work/paged" ] && fail "paged with git --no-pager"
git config --unset core.pager

# The stats describe the cleaned diff: equal to those of a commit that holds only the real
# change.
git stash -q
printf 'int main(void)\n{\n  int a = 2;\n  return a;\n}\n' > f.c
for stat in --stat --numstat --shortstat --name-only; do git diff "$stat" > "$work/want$stat"; done
git checkout -q f.c
git stash pop -q
for stat in --stat --numstat --shortstat --name-only; do
  run "$stat"
  cmp -s "$work/out" "$work/want$stat" || fail "$stat: $(cat "$work/out")"
done
run --stat -p
grep -q '^ 1 file changed' "$work/out" && grep -qx '+    int a = 2;  ' "$work/out" || fail "--stat -p: $(cat "$work/out")"
git config diff.noprefix true
run --numstat
cmp -s "$work/out" "$work/want--numstat" || fail "--numstat with diff.noprefix: $(cat "$work/out")"
git config --unset diff.noprefix
git checkout -q f.c
printf 'int main(void)\n{\n    int a = 1;\n  return a;\n}\n' > f.c
run --stat
[ "$status" = 0 ] && [ ! -s "$work/out" ] || fail "--stat after a whitespace-only change: $(cat "$work/out")"

[ "$failures" -eq 0 ] || { echo "$failures failures" >&2; exit 1; }
echo "git scrub: statuses, colour, pager, stats and refused options as git diff"
