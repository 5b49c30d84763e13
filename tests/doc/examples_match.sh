#!/usr/bin/env bash
# examples_match.sh PAGE.scd PAGE: every line of the page's examples (its
# ``` blocks, with scdoc's escapes undone: "\\" is one backslash) shows in the
# rendered manual page as written. scdoc takes a lone backslash in a block as
# an escape and drops it, so a command's continuation or printf's \n would
# silently be lost.
set -euo pipefail
source=$1
page=$2

# A doubled backslash is one; a lone one stays, and the rendered page, which
# lost it, does not match. Blanks are compared as one blank.
squeeze() { sed 's/[[:blank:]]\+/ /g; s/^ //; s/ $//'; }
expected=$(sed '/^```/,/^```/!d; /^```/d; s/\\\\/\\/g' "$source" | squeeze | grep -v '^$' || true)
rendered=$(LC_ALL=C.UTF-8 groff -Kutf-8 -man -Tutf8 -rLL=250n "$page" 2>/dev/null | col -bx | squeeze)

[ -n "$expected" ] || { echo "$source: no examples found"; exit 1; }
missing=0
while IFS= read -r line; do
  if ! grep -qxF -- "$line" <<<"$rendered"; then
    echo "$page: the example line is not shown as written: $line"
    missing=1
  fi
done <<<"$expected"
[ "$missing" = 0 ] && echo "$(basename "$page"): $(wc -l <<<"$expected") example lines shown as written"
exit "$missing"
