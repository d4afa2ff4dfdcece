#!/usr/bin/env bash
# Fails when groff has anything to say about a manual page (every warning
# category on, output thrown away, only the diagnostics kept), or when a
# .TP tag runs on past its one line, which groff takes without a word.
# usage: check-man.sh GROFF PAGE...
set -uo pipefail
groff="$1"
shift
status=0
for page in "$@"; do
  if ! warnings=$("$groff" -man -ww -z "$page" 2>&1); then
    warnings="${warnings:-groff failed}"
  fi
  # A tag whose brackets do not close on its line goes on in the next one,
  # which then shows as the paragraph.
  warnings+=$(awk 'tag && gsub(/\[/, "[") != gsub(/\]/, "]") { print FNR ": a .TP tag runs on past its line: " $0 }
                   { tag = ($0 == ".TP") }' "$page")
  if [[ -n "$warnings" ]]; then
    echo "$page:" >&2
    echo "$warnings" >&2
    status=1
  fi
done
exit $status
