#!/usr/bin/env bash
# Runs clang-tidy with the project's .clang-tidy over the C++ sources that a
# build compiles, using its compile_commands.json.
# usage: tools/tidy.sh BUILD_DIR [PATH...]   (PATHs narrow it to files under them)
set -euo pipefail
if [[ $# -lt 1 ]]; then
  echo "usage: $0 BUILD_DIR [PATH...]" >&2
  exit 2
fi
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
shift
if [[ ! -f "$build/compile_commands.json" ]]; then
  echo "tidy.sh: no compile_commands.json in $build; configure it with CMake first" >&2
  exit 2
fi
clang_tidy="${CLANG_TIDY:-$(command -v clang-tidy-14 || command -v clang-tidy || true)}"
if [[ -z "$clang_tidy" ]]; then
  echo "tidy.sh: clang-tidy not found (Debian package clang-tidy)" >&2
  exit 2
fi

# Tracked sources that the build compiles: generated files stay out.
cd "$root"
mapfile -t files < <(
  git ls-files -- "${@:-.}" | grep -E '\.(cpp|cc)$' | while read -r f; do
    grep -qF "\"$root/$f\"" "$build/compile_commands.json" && echo "$f"
  done
)
if [[ ${#files[@]} -eq 0 ]]; then
  echo "tidy.sh: no compiled sources under ${*:-the project}" >&2
  exit 2
fi

# Sanitizer flags mean nothing to the analysis, and clang does not know
# every warning option of GCC.
status=0
printf '%s\n' "${files[@]}" |
  xargs -P "$(nproc)" -n 1 "$clang_tidy" -p "$build" --quiet \
    --extra-arg=-fno-sanitize=all --extra-arg=-Wno-unknown-warning-option >"$build/clang-tidy.log" 2>&1 || status=$?
grep -vE '^[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$|^Suppressed [0-9]+ warnings|^Use -header-filter|^$' \
  "$build/clang-tidy.log" || true
if [[ $status -ne 0 ]]; then
  echo "tidy.sh: clang-tidy found problems in ${#files[@]} files checked (log: $build/clang-tidy.log)" >&2
  exit 1
fi
echo "tidy.sh: ${#files[@]} files clean"
