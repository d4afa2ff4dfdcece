#!/usr/bin/env bash
# Runs the EXAMPLES of a manual page as they are written: each "$ " line of
# its example blocks is a command, run by bash in a fresh folder with the
# programs' folder first on PATH; the lines after it, up to the next
# command or the block's end, are what it must print. Every command must
# succeed.
# usage: run-examples.sh BIN-DIR PAGE
set -euo pipefail
bin=$(cd "$1" && pwd)
page=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
export PATH="$bin:$PATH"

# The blocks' lines with troff's escapes undone; "@@end" closes a block.
awk '/^\.SH/ { examples = ($2 == "EXAMPLES") }
     examples && /^\.EX/ { inside = 1; next }
     examples && /^\.EE/ { inside = 0; print "@@end"; next }
     inside { print }' "$page" |
  sed -e 's/\\-/-/g' -e 's/\\(dq/"/g' -e "s/\\\\(aq/'/g" -e 's/\\e/\\/g' >examples.txt

status=0
command=""
expected=""
run() {
  [[ -z $command ]] && return 0
  local got
  if ! got=$(bash -c "$command" 2>&1); then
    echo "run-examples.sh: failed: $command" >&2
    echo "$got" >&2
    status=1
  elif [[ -n $expected && "$got" != "${expected%$'\n'}" ]]; then
    echo "run-examples.sh: $command" >&2
    echo "printed:" >&2
    echo "$got" >&2
    echo "the page says:" >&2
    echo "${expected%$'\n'}" >&2
    status=1
  fi
  command=""
  expected=""
}
while IFS= read -r line; do
  if [[ $line == '$ '* ]]; then
    run
    command=${line#'$ '}
  elif [[ $line == "@@end" ]]; then
    run
  else
    expected+="$line"$'\n'
  fi
done <examples.txt
run
exit $status
