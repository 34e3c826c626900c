#!/usr/bin/env bash
# --ignore-file-ending from an installed tree, on a table of the shapes a file's end can take:
# each pair of files is diffed by diff -u and by git, cleaned by diffscrub with the option
# (alone, with --realign-lines, with --ignore-inner-whitespace too) and by git scrub, and
# applied with patch -F0 and plain git apply. A change of the final newline alone is noise;
# the output applies, gives the new file up to whitespace and its final newline, and keeps
# the old file's ending unless a real change needs the new one.
#
#   file_endings_test.sh PREFIX
set -euo pipefail
prefix=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: --ignore-file-ending: $*" >&2; failures=$((failures + 1)); }

export PATH="$prefix/bin:$PATH" GIT_CONFIG_NOSYSTEM=1 HOME="$work/home"
mkdir -p "$HOME"
git config --global user.email t@example.invalid
git config --global user.name test

# name | old file | new file (printf formats) | what is left: "nothing", or the change with the
# ending of the "old" file or of the "new" one; after a comma, what is left where inner
# whitespace is ignored too, where that differs
shapes=(
  "newline added|a\nb|a\nb\n|nothing"
  "newline dropped|a\nb\n|a\nb|nothing"
  "newline added, last line re-indented|a\nb|a\n  b\n|nothing"
  "newline dropped, blanks added|a\nb\n|a  \nb  |nothing"
  "neither ended, last line re-spaced|a\nb|a\nb \t|nothing"
  "neither ended, last line changed|a\nb|a\nB|new"
  "a line added after an unended one|a\nb|a\nb\nc\n|new"
  "a line added, the new side unended|a\nb\n|a\nb\nc|new"
  "the unended last line removed|a\nb\nc|a\nb\n|new"
  "a change before the unended last line|a\nb\nc|a\nB\nc\n|old"
  "a change before a last line that lost its newline|a\nb\nc\n|a\nB\nc|old"
  "a change far from an ending that changed|1\n2\n3\n4\n5\n6\n7\n8\n9\n10|1\nTWO\n3\n4\n5\n6\n7\n8\n9\n10\n|old"
  "re-indented to the end, one line changed|{\n  x;\n  y;\n}|{\n    x;\n    Y;\n}\n|old"
  "a line re-spaced inside before the end|f(a,b);\nend|f(a, b);\nend\n|old,nothing"
  "all removed|a\nb|\n|new"
  "all added|\n|a\nb|new"
)

# The new file "up to whitespace and its final newline": every blank and tab gone, every line
# ended.
squeezed() { awk '{ gsub(/[ \t]+/, ""); print }' "$1"; }
unended() { [ -s "$1" ] && [ -n "$(tail -c 1 "$1")" ]; }

# Checks the cleaned diff $2 of shape $1 applied to the old file as $3 (a file), by $4.
check_result() {
  local name=$1 cleaned=$2 result=$3 applier=$4 left=$5
  if [ "$left" = nothing ]; then
    [ ! -s "$cleaned" ] || fail "$name, $applier: noise left: $(cat "$cleaned")"
    return
  fi
  [ -s "$cleaned" ] || { fail "$name, $applier: the real change went"; return; }
  cmp -s <(squeezed "$result") <(squeezed "$work/new") ||
    fail "$name, $applier: $(cat -A "$result") is not the new file up to whitespace"
  local want=$work/$left
  if unended "$want"; then
    unended "$result" || fail "$name, $applier: the result ends with a newline, the $left file does not"
  elif unended "$result"; then
    fail "$name, $applier: the result has lost the newline that the $left file ends with"
  fi
}

options_sets=("--ignore-file-ending" "--ignore-file-ending --realign-lines"
  "--ignore-file-ending --realign-lines --ignore-inner-whitespace")
cd "$work"
git init -q repo
for shape in "${shapes[@]}"; do
  IFS='|' read -r name old new left <<< "$shape"
  # shellcheck disable=SC2059
  { printf "$old" > old; printf "$new" > new; }
  # An empty file is one without lines, not one line without its newline.
  [ "$old" = '\n' ] && : > old
  [ "$new" = '\n' ] && : > new
  rm -rf a b && mkdir a b && cp old a/f && cp new b/f
  diff -u a/f b/f > plain.diff || true
  (cd repo && cp ../old f && git add f && git commit -q --allow-empty -m "$name" && cp ../new f && git diff > ../git.diff)
  for options in "${options_sets[@]}"; do
    what="$name, $options"
    expected=${left%%,*}
    case $options in *inner*) expected=${left#*,} ;; esac
    # shellcheck disable=SC2086
    diffscrub --disable-verbose-read-files $options < plain.diff > plain.clean
    rm -rf copy && mkdir copy && cp old copy/f
    if [ -s plain.clean ] && ! (cd copy && patch -s -p1 -F0 --no-backup-if-mismatch < ../plain.clean > ../patch.log 2>&1); then
      fail "$what: patch -F0 rejects $(cat plain.clean) ($(cat patch.log))"
    else
      check_result "$what" plain.clean copy/f "patch -F0" "$expected"
    fi
    # shellcheck disable=SC2086
    diffscrub --disable-verbose-read-files $options < git.diff > git.clean
    (cd repo && git checkout -q f)
    if [ -s git.clean ] && ! (cd repo && git apply ../git.clean 2> ../apply.log); then
      fail "$what: git apply rejects $(cat git.clean) ($(cat apply.log))"
    else
      check_result "$what" git.clean repo/f "git apply" "$expected"
    fi
  done
  # git scrub does the same by default.
  (cd repo && cp ../new f && git scrub > ../scrub.clean && git checkout -q f)
  if [ -s scrub.clean ] && ! (cd repo && git apply ../scrub.clean 2> ../apply.log); then
    fail "$name, git scrub: git apply rejects $(cat scrub.clean) ($(cat apply.log))"
  else
    check_result "$name, git scrub" scrub.clean repo/f "git apply" "${left%%,*}"
  fi
  (cd repo && git checkout -q f)
done

# Without the option diffscrub's defaults stay: the markers are dropped, and the hunk that
# reaches an unended line no longer applies.
printf 'a\nb' > repo/f && (cd repo && git commit -qam unended && printf 'a\nB' > f && git diff > ../git.diff && git checkout -q f)
diffscrub --disable-verbose-read-files < git.diff > git.clean
grep -q 'No newline' git.clean && fail "the defaults keep the markers"
(cd repo && git apply --check ../git.clean 2> /dev/null) && fail "the defaults' output applies where it should not"

[ "$failures" -eq 0 ] || { echo "$failures failures" >&2; exit 1; }
echo "--ignore-file-ending: ${#shapes[@]} shapes of a file's end apply with patch -F0 and git apply"
