#!/usr/bin/env bash
# Formats every tracked C++ file with the project's .clang-format.
# usage: tools/format.sh           rewrite the files in place
#        tools/format.sh --check   change nothing; fail, naming them, if any file is not formatted
set -euo pipefail
cd "$(dirname "$0")/.."
clang_format="${CLANG_FORMAT:-$(command -v clang-format-14 || command -v clang-format || true)}"
if [[ -z "$clang_format" ]]; then
  echo "format.sh: clang-format not found (Debian package clang-format)" >&2
  exit 2
fi
mode="${1:-}"
if [[ -n "$mode" && "$mode" != --check ]]; then
  echo "usage: $0 [--check]" >&2
  exit 2
fi

mapfile -t files < <(git ls-files -- '*.cpp' '*.cc' '*.h' '*.hpp')
if [[ ${#files[@]} -eq 0 ]]; then
  exit 0
fi
if [[ "$mode" != --check ]]; then
  "$clang_format" -i -- "${files[@]}"
  exit 0
fi

unformatted=()
for f in "${files[@]}"; do
  "$clang_format" --dry-run --Werror -- "$f" >/dev/null 2>&1 || unformatted+=("$f")
done
if [[ ${#unformatted[@]} -gt 0 ]]; then
  echo "Not formatted (run tools/format.sh):" >&2
  printf '  %s\n' "${unformatted[@]}" >&2
  exit 1
fi
