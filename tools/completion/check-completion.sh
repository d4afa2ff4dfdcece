#!/usr/bin/env bash
# The completion files offer each program's options and complete file names,
# with bash-completion loaded or without it.
#   check-completion.sh COMPLETION_DIR
set -euo pipefail
dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
touch "$work/TEMP.FIL" "$work/other.fil" "$work/with space.fil"

# complete PROGRAM WORD...: what the program's completion offers for the last word.
complete_words() {
  local program=$1
  shift
  (
    cd "$work"
    # shellcheck source=/dev/null
    source "$dir/$program"
    COMP_WORDS=("$program" "$@")
    COMP_CWORD=$#
    COMPREPLY=()
    "$(complete -p "$program" | sed -n 's/.*-F \([^ ]*\) .*/\1/p')"
    printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' '
  )
}

failures=0
expect() {
  local want=$1
  shift
  local got
  got=$(complete_words "$@")
  if [[ $got != "$want" ]]; then
    echo "completion of '$*': got '$got', wanted '$want'" >&2
    failures=$((failures + 1))
  fi
}

expect '-- --help --mouse --no-mouse --version ' vswsetup --no-mouse --
expect '-- --help --mouse --no-mouse --version -h ' vswsetup -
expect '--no-mouse ' vswsetup --no
expect '--version ' vswsetup --v
expect 'TEMP.FIL ' vswsetup T
expect 'TEMP.FIL other.fil with space.fil ' vswsetup --no-mouse ''
expect 'with space.fil ' WRTSET.EXE w
expect '--json ' WRTSET.EXE --j
expect '-- --help --json --version -h ' WRTSET.EXE -
expect 'TEMP.FIL ' WRTSET.EXE --json T
# After --, a word that looks like an option is a file name.
touch "$work/-odd"
expect '-odd ' WRTSET.EXE -- -o
[[ $failures -eq 0 ]] || exit 1
echo "completion: every case as wanted"
