#!/usr/bin/env bash
# End-to-end test of --ignore-inner-whitespace against git diff: a table re-formatted (the
# padding between its columns changed), calls re-spaced (f(a,b) becoming f(a, b)) and one real
# change. With the option exactly that change stays, with and without --realign-lines, and the
# output applies with plain git apply and with patch -F0 and gives the new file up to white
# space, as diff -w compares it.
#
#   inner_whitespace_test.sh DIFFSCRUB
set -euo pipefail
diffscrub=$(realpath "$1")
work=${WORK:-$(mktemp -d)}
trap '[ "${KEEP:-}" ] || rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

cd "$work"
git init -q repo
cd repo
{
  echo 'static const struct option options[] = {'
  for k in 1 2 3 4 5 6 7 8; do printf '  {"--opt%s",   1,  handler%s},\n' "$k" "$k"; done
  echo '};'
  echo
  for k in 1 2 3 4 5 6; do printf 'int g%s(void) { return f(a,b) + h(x,y,%s); }\n' "$k" "$k"; done
} > table.c
git add table.c
git -c user.email=t@example.invalid -c user.name=test commit -qm base
cp table.c old.c
{
  echo 'static const struct option options[] = {'
  for k in 1 2 3 4 5 6 7 8; do
    if [ "$k" = 5 ]; then printf '  { "--opt%s", 2, other%s },\n' "$k" "$k"; else printf '  { "--opt%s", 1, handler%s },\n' "$k" "$k"; fi
  done
  echo '};'
  echo
  for k in 1 2 3 4 5 6; do printf 'int g%s(void) { return f(a, b) + h(x, y, %s); }\n' "$k" "$k"; done
} > table.c
cp table.c new.c
git diff > raw.diff

changed_lines() { grep -c '^[-+][^-+]' "$1" || true; }
for flags in "--ignore-inner-whitespace" "--ignore-inner-whitespace --realign-lines"; do
  # shellcheck disable=SC2086
  "$diffscrub" --disable-verbose-read-files $flags < raw.diff > out.diff
  [ "$(changed_lines out.diff)" -eq 2 ] || fail "$flags: $(changed_lines out.diff) changed lines, not 2: $(cat out.diff)"
  grep -q '^-  {"--opt5",   1,  handler5},$' out.diff && grep -q '^+  { "--opt5", 2, other5 },$' out.diff ||
    fail "$flags: the real change is not the one left"
  cp old.c table.c
  git apply out.diff || fail "$flags: git apply rejects the output"
  diff -w table.c new.c > /dev/null || fail "$flags: git apply gives another file"
  cp old.c table.c
  patch -F0 -s table.c < out.diff || fail "$flags: patch -F0 rejects the output"
  diff -w table.c new.c > /dev/null || fail "$flags: patch gives another file"
done
"$diffscrub" --disable-verbose-read-files < raw.diff > plain.diff
[ "$(changed_lines plain.diff)" -gt 2 ] || fail "without the option the spacing changes were already gone"
cp new.c table.c

if [ "$failures" -ne 0 ]; then
  echo "$failures failures (files in $work)" >&2
  KEEP=1
  exit 1
fi
echo "inner whitespace: ok"
