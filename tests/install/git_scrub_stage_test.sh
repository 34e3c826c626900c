#!/usr/bin/env bash
# `git scrub --stage` from an installed tree, in a repository made here with whitespace noise
# and real changes in several files: only the real changes are staged, the noise stays in the
# work tree; from a subdirectory, with a path, with no context; a file without its final
# newline; what is refused before anything is done (a conflict, an intent-to-add entry, other
# options) and a cleaned diff that does not apply, which stage nothing.
#
#   git_scrub_stage_test.sh PREFIX
set -euo pipefail
prefix=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: git scrub --stage: $*" >&2; failures=$((failures + 1)); }

export PATH="$prefix/bin:$PATH" GIT_CONFIG_NOSYSTEM=1 HOME="$work/home"
mkdir -p "$HOME"
git config --global user.email t@example.invalid
git config --global user.name test

# The base of each file, what the work tree then holds, and what staging its real changes
# must give (printf formats). The binary file changes really.
files=(
  "f.c|int main(void)\n{\n  int a = 1;\n  return a;\n}\n|int main(void)\n{\n    int a = 2;  \n    return a;\n}\n|int main(void)\n{\n    int a = 2;  \n  return a;\n}\n"
  "sub/noise.txt|one\ntwo\nthree|one\n  two  \nthree\n|one\ntwo\nthree"
  "sub/real.txt|x\ny\n|x\ny\nz\n|x\ny\nz\n"
  "unended.txt|a\nb\nc\nd|a\nB\nc\n  d\n|a\nB\nc\nd"
  "bin.dat|\001\002\000\003|\001\002\000\004|\001\002\000\004"
)
repo=$work/repo

# Makes the repository anew: the base committed, the work tree changed, and a change already
# staged in kept.txt, an untracked file beside.
make_repo() {
  rm -rf "$repo"
  git init -q "$repo"
  mkdir -p "$repo/sub"
  local entry path base changed
  for entry in "${files[@]}"; do
    IFS='|' read -r path base changed _ <<< "$entry"
    # shellcheck disable=SC2059
    printf "$base" > "$repo/$path"
  done
  printf 'kept\n' > "$repo/kept.txt"
  git -C "$repo" add -A
  git -C "$repo" commit -qm base
  for entry in "${files[@]}"; do
    IFS='|' read -r path base changed _ <<< "$entry"
    # shellcheck disable=SC2059
    printf "$changed" > "$repo/$path"
  done
  printf 'kept and staged\n' > "$repo/kept.txt"
  git -C "$repo" add kept.txt
  printf 'untracked\n' > "$repo/untracked.txt"
  (cd "$repo" && tar cf "$work/tree.tar" --exclude=.git .)
}

# Runs `git scrub --stage ARGS` in directory $1 of the repository and records its status and
# output.
stage() {
  local where=$1
  shift
  status=0
  (cd "$repo/$where" && git scrub --stage "$@") > "$work/out" 2> "$work/err" || status=$?
}

# Whether the index holds for PATH what the table says: "staged" its real changes alone,
# "base" what was committed.
index_holds() {
  local want=$1 path=$2 entry p base changed staged
  for entry in "${files[@]}"; do
    IFS='|' read -r p base changed staged <<< "$entry"
    [ "$p" = "$path" ] || continue
    # shellcheck disable=SC2059
    if [ "$want" = staged ]; then printf "$staged"; else printf "$base"; fi > "$work/want"
    git -C "$repo" show ":$path" > "$work/got"
    cmp -s "$work/want" "$work/got"
    return
  done
  return 1
}

# The work tree and the changes staged before are as they were.
untouched_apart_from_the_index() {
  local what=$1
  (cd "$repo" && tar cf "$work/now.tar" --exclude=.git .)
  cmp -s "$work/tree.tar" "$work/now.tar" || fail "$what: the work tree changed"
  [ "$(git -C "$repo" show :kept.txt)" = "kept and staged" ] || fail "$what: the change staged before is gone"
  git -C "$repo" ls-files --error-unmatch untracked.txt > /dev/null 2>&1 && fail "$what: the untracked file was added"
  return 0
}

# Staging from the top: each file gets its real changes alone, silently.
make_repo
stage .
[ "$status" = 0 ] && [ ! -s "$work/out" ] && [ ! -s "$work/err" ] || fail "from the top: status $status, $(cat "$work/err")"
for path in f.c sub/noise.txt sub/real.txt unended.txt bin.dat; do
  index_holds staged "$path" || fail "from the top: $path holds $(cat -A "$work/got")"
done
untouched_apart_from_the_index "from the top"
# What stays in the work tree is noise: staged again, nothing changes.
git -C "$repo" ls-files -s > "$work/index-before"
stage .
git -C "$repo" ls-files -s | cmp -s - "$work/index-before" && [ "$status" = 0 ] || fail "staging the noise left"

# From a subdirectory, its paths relative to it; with a path from the top.
make_repo
stage sub real.txt ../f.c
[ "$status" = 0 ] && index_holds staged sub/real.txt && index_holds staged f.c && index_holds base sub/noise.txt &&
  index_holds base unended.txt || fail "from a subdirectory with paths: status $status, $(cat "$work/err")"
make_repo
stage . -- unended.txt
[ "$status" = 0 ] && index_holds staged unended.txt && index_holds base f.c || fail "with a path after --"

# scrub.options may leave no context at all; the patch still applies.
make_repo
git -C "$repo" config scrub.options --max-unchanged-lines=0
stage .
for path in f.c sub/real.txt unended.txt; do
  index_holds staged "$path" || fail "with no context: $path holds $(cat -A "$work/got")"
done
git -C "$repo" config --unset scrub.options

# Refused before anything is done: options other than paths, intent-to-add entries, conflicts.
make_repo
git -C "$repo" ls-files -s > "$work/index-before"
for arguments in "--cached" "-p" "--stat" "f.c --quiet"; do
  # shellcheck disable=SC2086
  stage . $arguments
  [ "$status" = 129 ] && [ "$(wc -l < "$work/err")" = 1 ] || fail "$arguments: status $status, $(cat "$work/err")"
done
printf 'new\n' > "$repo/new.txt"
git -C "$repo" add -N new.txt
stage .
[ "$status" = 1 ] && [ "$(wc -l < "$work/err")" = 1 ] && grep -q 'new.txt' "$work/err" ||
  fail "an intent-to-add entry: status $status, $(cat "$work/err")"
git -C "$repo" rm -q --cached new.txt
rm "$repo/new.txt"
git -C "$repo" ls-files -s | cmp -s - "$work/index-before" || fail "a refusal staged something"

make_repo
(
  cd "$repo"
  git stash -q
  git checkout -q -b other
  printf 'x\nother\n' > sub/real.txt
  git commit -qam other
  git checkout -q -
  printf 'x\nours\n' > sub/real.txt
  git commit -qam ours
  git merge -q other > /dev/null 2>&1 || true
  printf 'int main(void)\n{\n  int a = 3;\n  return a;\n}\n' > f.c
)
git -C "$repo" ls-files -s > "$work/index-before"
stage .
[ "$status" = 1 ] && [ "$(wc -l < "$work/err")" = 1 ] && grep -q 'sub/real.txt' "$work/err" ||
  fail "a conflict: status $status, $(cat "$work/err")"
git -C "$repo" ls-files -s | cmp -s - "$work/index-before" || fail "a conflict: something was staged"
stage . f.c
[ "$status" = 0 ] && [ "$(git -C "$repo" show :f.c | sed -n 3p)" = "  int a = 3;" ] ||
  fail "a path outside the conflict: status $status, $(cat "$work/err")"

# A cleaned diff that does not apply (the markers dropped, against the defaults) stages
# nothing, not even the files it would apply to, and says so after git apply's message.
make_repo
git -C "$repo" config scrub.options --disable-ignore-file-ending
git -C "$repo" ls-files -s > "$work/index-before"
stage .
[ "$status" = 1 ] && grep -q '^error: git scrub --stage: .*nothing is staged' "$work/err" &&
  [ "$(grep -vc 'git scrub' "$work/err")" -ge 1 ] || fail "a diff that does not apply: status $status, $(cat "$work/err")"
git -C "$repo" ls-files -s | cmp -s - "$work/index-before" || fail "a diff that does not apply staged something"
git -C "$repo" config --unset scrub.options

[ "$failures" -eq 0 ] || { echo "$failures failures" >&2; exit 1; }
echo "git scrub --stage: the real changes staged, the noise left in the work tree"
