#!/usr/bin/env bash
# Fails when groff has anything to say about a manual page: every warning
# category on, output thrown away, only the diagnostics kept.
# usage: check-man.sh GROFF PAGE...
set -uo pipefail
groff="$1"
shift
status=0
for page in "$@"; do
  if ! warnings=$("$groff" -man -ww -z "$page" 2>&1) || [[ -n "$warnings" ]]; then
    echo "$page:" >&2
    echo "${warnings:-groff failed}" >&2
    status=1
  fi
done
exit $status
