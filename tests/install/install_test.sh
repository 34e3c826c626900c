#!/usr/bin/env bash
# Installs the build with `cmake --install` and as a Debian package into scratch roots, and
# uses what they hold as a person would: the program, the manual page, Tab completion.
#
#   install_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# Checks one installed tree under $1 (its prefix).
check_tree() {
  local prefix=$1 what=$2
  for file in bin/diffscrub bin/diffscrub-to-index-diff share/man/man1/diffscrub.1 \
      share/bash-completion/completions/diffscrub bin/git-scrub share/man/man1/git-scrub.1 \
      share/bash-completion/completions/git-scrub; do
    [ -f "$prefix/$file" ] || fail "$what: $file missing"
  done
  "$prefix/bin/diffscrub" < "$source/examples/reindented.diff" > "$work/out" 2>/dev/null ||
    fail "$what: the installed program failed"
  grep -q '^-    depth++;$' "$work/out" || fail "$what: unexpected output"
  printf 'diff --git a/f b/f\nindex 1..2 100644\n--- a/f\n+++ b/f\n@@ -1 +1 @@ f()\n-x\n+y\n' |
    "$prefix/bin/diffscrub-to-index-diff" | "$prefix/bin/diffscrub" 2>/dev/null | grep -qx '+y' ||
    fail "$what: the installed converter does not feed the program"
  # The manual page renders without warnings and is found by man.
  warnings=$(groff -man -ww -z "$prefix/share/man/man1/diffscrub.1" 2>&1)
  [ -z "$warnings" ] || fail "$what: manual page warnings: $warnings"
  MANPATH="$prefix/share/man" MANPAGER=cat MANWIDTH=80 man diffscrub 2>/dev/null | grep -q 'EXIT STATUS' ||
    fail "$what: man diffscrub does not show the page"
  # Tab after "diffscrub --ena" offers the enable- form of every flag.
  completions=$(bash -c 'source "$1"; COMP_WORDS=(diffscrub --ena); COMP_CWORD=1; _diffscrub; printf "%s\n" "${COMPREPLY[@]}"' \
    _ "$prefix/share/bash-completion/completions/diffscrub" | wc -l)
  [ "$completions" -eq 11 ] || fail "$what: $completions completions for --ena"
  check_git_scrub "$prefix" "$what"
}

# `git scrub` from the installed tree, found by git on the path as a person's would be.
check_git_scrub() {
  local prefix=$1 what=$2 repo="$work/repo-$RANDOM"
  git init -q "$repo"
  printf 'one\ntwo\nthree\nfour\nfive\nsix\nseven\n' > "$repo/f.txt"
  git -C "$repo" add f.txt
  git -C "$repo" -c user.email=t@example.invalid -c user.name=test commit -qm base
  local scrub=(env PATH="$prefix/bin:$PATH" git -C "$repo" scrub)
  [ -z "$("${scrub[@]}")" ] || fail "$what: git scrub printed something for a clean tree"
  "${scrub[@]}" > /dev/null || fail "$what: git scrub failed on a clean tree"
  printf 'one\ntwo\nthree\nFOUR\nfive\nsix  \nseven\n' > "$repo/f.txt"
  "${scrub[@]}" > "$work/scrubbed" || fail "$what: git scrub failed"
  grep -qx '+FOUR' "$work/scrubbed" && grep -qx ' six' "$work/scrubbed" && grep -qx ' one' "$work/scrubbed" ||
    fail "$what: git scrub gave $(cat "$work/scrubbed")"
  git -C "$repo" config scrub.options '--max-unchanged-lines=0 --disable-verbose-read-files'
  "${scrub[@]}" > "$work/scrubbed" 2> "$work/scrub-progress" || fail "$what: git scrub failed with options"
  grep -q '^@@ -4 +4 @@ three$' "$work/scrubbed" && [ ! -s "$work/scrub-progress" ] ||
    fail "$what: scrub.options not used: $(cat "$work/scrubbed" "$work/scrub-progress")"
  "${scrub[@]}" HEAD -- no-such-file > "$work/scrubbed" && [ ! -s "$work/scrubbed" ] ||
    fail "$what: git scrub with git diff arguments"
  bash "$source/tests/install/git_scrub_test.sh" "$prefix" || fail "$what: git scrub as git diff"
  bash "$source/tests/install/git_scrub_stage_test.sh" "$prefix" || fail "$what: git scrub --stage"
  bash "$source/tests/install/file_endings_test.sh" "$prefix" || fail "$what: --ignore-file-ending"
  MANPATH="$prefix/share/man" MANPAGER=cat MANWIDTH=80 man git-scrub 2>/dev/null | grep -q 'scrub.options' ||
    fail "$what: man git-scrub does not show the page"
  # git's completion loads ours for `git scrub`, which completes what git diff takes.
  local git_completion=/usr/share/bash-completion/completions/git
  if [ -f "$git_completion" ]; then
    bash -c 'source "$1"; source "$2"; COMP_WORDS=(git scrub --sta); COMP_CWORD=2; COMP_LINE="git scrub --sta"
      COMP_POINT=${#COMP_LINE}; __git_wrap__git_main; printf "%s\n" "${COMPREPLY[@]}"' \
      _ "$git_completion" "$prefix/share/bash-completion/completions/git-scrub" > "$work/completed"
    grep -q -- '--stat' "$work/completed" && grep -q -- '--stage' "$work/completed" ||
      fail "$what: no completion for git scrub: $(cat "$work/completed")"
  fi
}

echo "== cmake --install"
cmake --install "$build" --prefix "$work/prefix" > /dev/null
check_tree "$work/prefix" "cmake --install"

echo "== Debian package"
(cd "$work" && cpack -G DEB -B "$work/package" --config "$build/CPackConfig.cmake" > cpack.log 2>&1) ||
  { cat "$work/cpack.log"; fail "cpack failed"; }
deb=$(ls "$work"/package/*.deb 2>/dev/null | head -n 1)
if [ -n "$deb" ]; then
  dpkg-deb -f "$deb" Package | grep -qx diffscrub || fail "package name"
  dpkg-deb -x "$deb" "$work/root"
  check_tree "$work/root/usr" "package"
else
  fail "no package built"
fi

[ "$failures" -eq 0 ] || { echo "$failures failed" >&2; exit 1; }
echo "install cases passed"
