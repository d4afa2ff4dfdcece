#!/usr/bin/env bash
# Completes a few command lines with tools/completion/vswctl and the built
# vswctl, as bash would on Tab, and checks what it offers.
# usage: vswctl_test.sh BIN-DIR
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
export PATH="$(cd "$1" && pwd):$PATH"
# shellcheck disable=SC1091
source /usr/share/bash-completion/bash_completion || { echo "bash-completion is not installed" >&2; exit 77; }
# shellcheck source=vswctl
source "$here/vswctl"

status=0
# expect LINE WANTED: completes LINE (the word at its end) and wants WANTED,
# the offers one a line.
expect() {
  local line=$1 wanted=$2
  read -ra COMP_WORDS <<<"$line"
  [[ $line == *' ' ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMP_LINE=$line
  COMP_POINT=${#line}
  COMPREPLY=()
  _vswctl vswctl "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  local got
  got=$(printf '%s\n' "${COMPREPLY[@]}")
  if [[ $got != "$wanted" ]]; then
    echo "completing '$line': got"$'\n'"$got"$'\n'"wanted"$'\n'"$wanted" >&2
    status=1
  fi
}
expect "vswctl ex" "export"
expect "vswctl set line_sp" "line_spacing="
expect "vswctl set line_spacing=8" "8\\ LPI"
expect "vswctl set page_length=1" '14\"'$'\n''12\"'$'\n''11\"'$'\n''10\"'
expect "vswctl get intl" "intl_set"
expect "vswctl export --ch" "--changed"
exit $status
