#!/usr/bin/env bash
# `git scrub` from an installed tree, in a repository made here: its exit statuses, its quiet
# standard error, colour on a real terminal (under script) and none in a pipe, paging through
# a pager that records what it was given, the stats of the cleaned diff (with --no-index too),
# the options it refuses, and the words of scrub.options it refuses.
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

# A word of scrub.options that diffscrub does not take, or would ignore, is named with the
# key, and nothing runs; every option diffscrub lists is taken, in each of its forms.
for words in --frobnicate frobnicate --enable-frobnicate --strip-file-ending=false -x -- \
    --max-unchanged-lines --max-unchanged-lines=-1 --max-unchanged-lines=many "--max-unchanged-lines --realign-lines"; do
  git config scrub.options "$words"
  for quiet in "" --quiet; do
    run $quiet
    [ "$status" = 129 ] && [ ! -s "$work/out" ] && [ "$(wc -l < "$work/err")" = 1 ] &&
      grep -q "^error: scrub.options: .*${words%% *}" "$work/err" ||
      fail "scrub.options '$words' $quiet: status $status, $(cat "$work/out" "$work/err")"
  done
done
taken=()
while IFS=$'\t' read -r option _; do
  case $option in
    *=) taken+=("${option}1" "${option%=} 0" "${option}'-1'" "${option}\"2\"") ;;
    --?*) taken+=("$option" "--enable-${option#--}" "--DISABLE-${option#--}") ;;
  esac
done < <(diffscrub --no-such-option < /dev/null | tr -d '\r')
[ "${#taken[@]}" -gt 20 ] || fail "diffscrub lists no options"
for words in "${taken[@]}"; do
  git config scrub.options "$words --disable-verbose-read-files"
  run --exit-code
  [ "$status" = 1 ] && ! grep -q scrub.options "$work/err" || fail "scrub.options '$words': status $status, $(cat "$work/err")"
done
git config --unset scrub.options

# Options that make git write something other than a patch, or a patch with other marks on
# its lines, are refused as a bad option, also under --quiet.
for option in --word-diff --word-diff=color --color-words --check --output=x.diff --line-prefix=x \
    --output-indicator-new=X --output-indicator-old=X --output-indicator-context=X --ext-diff; do
  for quiet in "" --quiet; do
    run $quiet "$option"
    [ "$status" = 129 ] && [ "$(wc -l < "$work/err")" = 1 ] && grep -q -- "${option%%=*}" "$work/err" &&
      [ ! -s "$work/out" ] || fail "$option $quiet: status $status, $(cat "$work/err")"
  done
done

# On a diff that cleaning leaves as it is, the colours are git's own, byte for byte: with the
# default colours, configured slots, whitespace errors highlighted as configured, and headings.
printf 'int main(void)\n{\n  int a = 3; \n  return a;\n}\n' > f.c
for config in "" "color.diff.old=yellow bold" "color.diff.frag=magenta" "color.diff.whitespace=blue reverse" \
    "diff.wsErrorHighlight=all" "core.whitespace=-blank-at-eol" "color.diff.meta=cyan ul"; do
  args=()
  [ -n "$config" ] && args=(-c "${config%%=*}=${config#*=}")
  git "${args[@]}" scrub --color=always > "$work/ours" 2> "$work/colour-err" || cat "$work/colour-err" >&2
  git "${args[@]}" diff --color=always > "$work/theirs"
  cmp -s "$work/ours" "$work/theirs" || fail "colours differ from git's with '$config': $(cat -v "$work/ours")"
done
git scrub --color=always --ws-error-highlight=old,new > "$work/ours"
git diff --color=always --ws-error-highlight=old,new > "$work/theirs"
cmp -s "$work/ours" "$work/theirs" || fail "colours differ from git's with --ws-error-highlight"
printf 'int main(void)\n{\n    int a = 2;  \n  return a;\n}\n' > f.c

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

# The summaries describe the cleaned diff: equal to those of a commit that holds only the real
# change; --quiet and --exit-code tell of the change whatever a summary shows of it.
summaries=(--stat --numstat --shortstat --name-only --name-status --raw --summary --dirstat --dirstat=files,0
  -X0 --cumulative --compact-summary "-z --name-only" "--stat --stat-width=40")
# The change in f.c is on one line, which holds the real change and the blanks both: a
# commit of the real change alone holds that line as it is.
git commit -qam "the real change"
for k in "${summaries[@]}"; do
  # shellcheck disable=SC2086
  git diff $k HEAD~1 HEAD > "$work/want${k// /_}"
done
git diff --stat HEAD~1 HEAD > "$work/want-stat-of-patch"
git reset -q HEAD~1
for k in "${summaries[@]}"; do
  # shellcheck disable=SC2086
  run $k
  cmp -s "$work/out" "$work/want${k// /_}" || fail "$k: $(cat -v "$work/out") against $(cat -v "$work/want${k// /_}")"
  # shellcheck disable=SC2086
  run --quiet $k
  [ "$status" = 1 ] && [ ! -s "$work/out" ] || fail "--quiet $k: status $status"
done
run --patch-with-stat
head -n "$(wc -l < "$work/want-stat-of-patch")" "$work/out" | cmp -s - "$work/want-stat-of-patch" &&
  grep -qx '+    int a = 2;  ' "$work/out" || fail "--patch-with-stat: $(cat "$work/out")"
run -s --exit-code
[ "$status" = 1 ] && [ ! -s "$work/out" ] || fail "-s --exit-code: status $status"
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

# git diff --no-index tells differences by its status, and git scrub so too.
printf 'a\n' > "$work/left"
printf 'b\n' > "$work/right"
printf 'a  \n' > "$work/spaced"
run --no-index "$work/left" "$work/right"
[ "$status" = 1 ] && grep -qx '+b' "$work/out" || fail "--no-index with a change: status $status"
run --no-index "$work/left" "$work/spaced"
[ "$status" = 0 ] && [ ! -s "$work/out" ] || fail "--no-index with blanks alone: status $status"

# With --no-index the summaries are git's for the cleaned change, inside a repository and
# outside one: pairs of files and of directories with noise and real changes, beside copies
# that hold the real changes alone under the same names. git apply describes the patch of the
# real changes, and git diff itself where its summary is the same.
make_pairs() {  # in directory $1: the noisy pairs, or with $2 the real changes alone
  mkdir -p "$1/old" "$1/new"
  printf 'one\ntwo\nthree\nfour\n' > "$1/left"
  printf 'one\n  two  \nTHREE\nfour\n' > "$1/right"
  printf 'a\nb\nc' > "$1/old/changed.txt"
  printf 'a \nB\nc\n' > "$1/new/changed.txt"
  printf 'same\n' > "$1/old/noise.txt"
  printf '  same\n' > "$1/new/noise.txt"
  printf 'gone\n' > "$1/old/gone.txt"
  printf 'added\n' > "$1/new/added.txt"
  if [ -n "${2:-}" ]; then
    printf 'one\ntwo\nTHREE\nfour\n' > "$1/right"
    printf 'a\nB\nc' > "$1/new/changed.txt"
    printf 'same\n' > "$1/new/noise.txt"
  fi
}
for place in inside outside; do
  make_pairs "$work/$place/noisy"
  make_pairs "$work/$place/real" real
  if [ "$place" = inside ]; then
    git init -q "$work/$place/noisy"
    git init -q "$work/$place/real"
  fi
  for pair in "left right" "old new"; do
    for summary in --stat --numstat --shortstat --name-only --summary; do
      (
        cd "$work/$place/real"
        # shellcheck disable=SC2086
        git diff --no-index $pair > "$work/real.diff" || true
        # shellcheck disable=SC2086
        case $summary in
          --shortstat | --name-only) git diff --no-index "$summary" $pair || true ;;
          *) git apply "$summary" "$work/real.diff" ;;
        esac
      ) > "$work/want"
      # git diff names a deleted file /dev/null, git apply by its name.
      [ "$summary $pair" = "--name-only old new" ] && sed -i 's|^/dev/null$|old/gone.txt|' "$work/want"
      status=0
      # shellcheck disable=SC2086
      (cd "$work/$place/noisy" && GIT_CEILING_DIRECTORIES=$work git scrub --no-index "$summary" $pair) \
        > "$work/out" 2> "$work/err" || status=$?
      [ "$status" = 1 ] && [ ! -s "$work/err" ] && cmp -s "$work/out" "$work/want" ||
        fail "--no-index $summary $pair $place a repository: status $status, $(cat "$work/out" "$work/err") against $(cat "$work/want")"
    done
  done
done
for summary in --raw --name-status --dirstat -X0 --compact-summary --cumulative "--name-only -z" --stat=40 --patch-with-raw; do
  # shellcheck disable=SC2086
  run --no-index $summary "$work/left" "$work/right"
  [ "$status" = 129 ] && [ ! -s "$work/out" ] && [ "$(wc -l < "$work/err")" = 1 ] ||
    fail "--no-index $summary: status $status, $(cat "$work/out" "$work/err")"
done
run --no-index --stat "$work/left" "$work/spaced"
[ "$status" = 0 ] && [ ! -s "$work/out" ] || fail "--no-index --stat with blanks alone: status $status"

# Re-alignment is on by default: a function re-indented around one real change, whose lines
# git interleaves with closing braces that are equal anyway, comes out as that change alone,
# and as more without it.
git checkout -q f.c
functions() {  # function 2 indented by $1 blanks a level, its sum adding $2
  for f in 1 2 3; do
    local step=2 add=1
    [ "$f" = 2 ] && step=$1 add=$2
    local i1 i2 i3
    i1=$(printf '%*s' "$step" '') i2=$(printf '%*s' $((2 * step)) '') i3=$(printf '%*s' $((3 * step)) '')
    printf 'int function%s(int n)\n{\n%sint total = 0;\n%sfor (int i = 0; i < n; i++) {\n' "$f" "$i1" "$i1"
    printf '%sif (i %% 2 == 0) {\n%stotal += i * %s;\n%s}\n' "$i2" "$i3" "$add" "$i2"
    printf '%sif (i %% 3 == 0) {\n%stotal -= 1;\n%s}\n%s}\n%sreturn total;\n}\n\n' "$i2" "$i3" "$i2" "$i1" "$i1"
  done
}
functions 2 1 > g.c
git add g.c && git commit -qm "functions"
functions 4 7 > g.c
run
[ "$(grep -c '^[-+][^-+]' "$work/out")" = 2 ] && grep -qx '+            total += i \* 7;' "$work/out" ||
  fail "re-indented function with the defaults: $(cat "$work/out")"
git config scrub.options --disable-realign-lines
run
[ "$(grep -c '^[-+][^-+]' "$work/out")" -gt 2 ] || fail "re-indented function without re-alignment: $(cat "$work/out")"
git config --unset scrub.options

[ "$failures" -eq 0 ] || { echo "$failures failures" >&2; exit 1; }
echo "git scrub: statuses, colour, pager, stats and refused options as git diff"
