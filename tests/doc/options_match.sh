#!/usr/bin/env bash
# options_match.sh TOOL PAGE.scd: the options that `TOOL --help` lists and the
# ones its manual page describes are the same set, read from both sides.
set -euo pipefail
tool=$1
page=$2

# In the help an option line is indented by a few blanks (continuation lines
# by many) and starts with "-"; its option part ends at the first two blanks,
# alternatives are separated by ", " and may carry an argument name.
help_options() {
  "$tool" --help | awk '
    match($0, /^ +/) && RLENGTH < 8 && substr($0, RLENGTH + 1, 1) == "-" {
      term = substr($0, RLENGTH + 1)
      cut = index(term, "  ")
      if (cut) term = substr(term, 1, cut - 1)
      n = split(term, alternatives, ", ")
      for (k = 1; k <= n; k++) { split(alternatives[k], words, " "); print words[1] }
    }' | sort -u
}

# In the page an option is a bold "*-...*" in a term line (a line followed by
# its tab-indented description) inside a section whose title names OPTIONS.
page_options() {
  awk '
    /^# / { in_options = ($0 ~ /OPTIONS/); previous = ""; next }
    in_options && previous ~ /^\*-/ && /^\t/ {
      line = previous
      while (match(line, /\*-[^*]*\*/)) {
        print substr(line, RSTART + 1, RLENGTH - 2)
        line = substr(line, RSTART + RLENGTH)
      }
    }
    { previous = $0 }' "$page" | sort -u
}

from_help=$(help_options)
from_page=$(page_options)
name=$(basename "$tool")
for side in "$from_help" "$from_page"; do
  grep -qx -- "--help" <<<"$side" || {
    echo "no --help found in one side's options; the parser no longer reads the layout:"
    echo "help: $(tr '\n' ' ' <<<"$from_help")"
    echo "page: $(tr '\n' ' ' <<<"$from_page")"
    exit 1
  }
done
only_help=$(comm -23 <(echo "$from_help") <(echo "$from_page"))
only_page=$(comm -13 <(echo "$from_help") <(echo "$from_page"))
if [ -n "$only_help" ] || [ -n "$only_page" ]; then
  [ -z "$only_help" ] || echo "$name --help lists, $page does not describe:" $only_help
  [ -z "$only_page" ] || echo "$page describes, $name --help does not list:" $only_page
  echo "(an option is described in the page as a term line \"*--name* _ARG_\" under an"
  echo " OPTIONS section, followed by its tab-indented description)"
  exit 1
fi
echo "$name: $(wc -l <<<"$from_help") options, the same in --help and the manual page"
