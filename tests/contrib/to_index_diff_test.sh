#!/usr/bin/env bash
# End-to-end test of contrib/to-index-diff against real `git diff`, `diff -ru` and `svn diff`
# output: the converted diff must go through diffscrub whole and its output must apply.
#
#   to_index_diff_test.sh DIFFSCRUB CONVERTER
set -euo pipefail
diffscrub=$1
convert=$2
work=$(mktemp -d)
trap '[ "${KEEP:-}" ] || rm -rf "$work"' EXIT
failures=0

fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# The Index lines of a diff, one name a line.
index_names() { grep '^Index: ' "$1" | cut -c8- | sort | tr '\n' ' '; }

# Both files equal up to the whitespace at line ends.
same_text() { diff -q <(sed 's/[[:space:]]*$//; s/^[[:space:]]*//' "$1") <(sed 's/[[:space:]]*$//; s/^[[:space:]]*//' "$2") >/dev/null; }

write_files() {  # the old tree
  printf 'one\ntwo\nthree\nfour\nfive\nsix\nseven\n' > text.txt
  printf 'keep\nthis\n' > old-name.txt
  printf '#!/bin/sh\necho hi\n' > run.sh
  printf 'bin\000ary\001\n' > data.bin
  printf 'gone\nsoon\n' > deleted.txt
}

change_files() {  # the new tree, from inside it
  printf 'one\n  two\nTHREE\nfour\nfive   \nsix\nseven\n' > text.txt
  printf 'bin\000ary\002\n' > data.bin
  printf 'new\nfile\n' > added.txt
  : > empty.txt
}

echo "== git diff"
(
  cd "$work" && mkdir repo && cd repo
  git init -q . && git config user.email t@example.invalid && git config user.name test
  write_files && git add -A && git commit -qm old
  change_files
  git mv old-name.txt new-name.txt
  chmod +x run.sh
  git rm -q deleted.txt
  git add -A
  git diff --cached > ../git.diff
)
"$convert" < "$work/git.diff" > "$work/git.index"
[ "$(index_names "$work/git.index")" = "added.txt deleted.txt text.txt " ] ||
  fail "git: sections $(index_names "$work/git.index")"
"$diffscrub" < "$work/git.index" > "$work/git.out" 2>/dev/null || fail "git: diffscrub failed"
(
  cd "$work" && git clone -q repo applied && cd applied
  git apply -p1 ../git.out || exit 1
  same_text text.txt ../repo/text.txt && cmp -s added.txt ../repo/added.txt && [ ! -e deleted.txt ]
) || fail "git: output does not apply or gives other files"
# The same output applies with GNU patch as well.
(
  cd "$work" && git clone -q repo patched && cd patched
  patch -s -p1 < ../git.out && same_text text.txt ../repo/text.txt
) || fail "git: output does not apply with patch -p1"

echo "== diff -ru"
(
  cd "$work" && mkdir -p old/sub new/sub && cd old && write_files && cp text.txt sub/ && cd ../new && write_files &&
    cp text.txt sub/ && change_files && printf 'x\n' > sub/only-new.txt && rm deleted.txt &&
    printf 'one\ntwo\n3\n' > sub/text.txt
  cd "$work" && { diff -ru old new > ru.diff || true; }
)
"$convert" < "$work/ru.diff" > "$work/ru.index"
# A file only in one tree is an "Only in" line, not a section.
[ "$(index_names "$work/ru.index")" = "new/sub/text.txt new/text.txt " ] ||
  fail "diff -ru: sections $(index_names "$work/ru.index")"
"$diffscrub" < "$work/ru.index" > "$work/ru.out" 2>/dev/null || fail "diff -ru: diffscrub failed"
(
  cd "$work" && cp -r old applied-ru && cd applied-ru && patch -s -p1 < ../ru.out &&
    same_text text.txt ../new/text.txt && same_text sub/text.txt ../new/sub/text.txt
) || fail "diff -ru: output does not apply with patch -p1"

echo "== svn diff"
(
  cd "$work" && svnadmin create svnrepo && svn checkout -q "file://$work/svnrepo" wc && cd wc
  write_files && svn add -q text.txt old-name.txt run.sh data.bin deleted.txt && svn commit -qm old
  change_files
  svn add -q added.txt empty.txt
  svn propset -q svn:eol-style native old-name.txt
  svn propset -q custom:note "hello" text.txt
  svn delete -q deleted.txt
  svn diff > ../svn.diff
)
# Without the converter the property block after text.txt would end the reading there.
"$convert" < "$work/svn.diff" > "$work/svn.index"
[ "$(index_names "$work/svn.index")" = "added.txt deleted.txt text.txt " ] ||
  fail "svn: sections $(index_names "$work/svn.index")"
"$diffscrub" < "$work/svn.index" > "$work/svn.out" 2>/dev/null || fail "svn: diffscrub failed"
(
  cd "$work" && svn checkout -q -r 1 "file://$work/svnrepo" applied-svn && cd applied-svn &&
    patch -s -p0 < ../svn.out && same_text text.txt ../wc/text.txt && cmp -s added.txt ../wc/added.txt
) || fail "svn: output does not apply with patch -p0"

if [ "$failures" -ne 0 ]; then
  echo "$failures failed" >&2
  exit 1
fi
echo "all converter cases passed"
