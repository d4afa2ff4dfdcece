#!/usr/bin/env bash
# Builds the release preset and runs the benchmarks: the utility on a
# pseudo-terminal beside dialog and whiptail (installed here when run as
# root, unless --no-peers leaves them out) and beside the floors (bench/floor_program.c, the byte-minimal
# encoding), then the in-process model benchmark. Arguments go to the
# terminal benchmark (--starts N, --presses N, --program PATH, --dump,
# --no-peers, --help); --program measures another build of the utility.
# Nothing here fails on a figure, only on a measurement that could not be taken.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-release"

"$root/scripts/install-deps.sh" --test
# The peers only when they are measured.
wanted=(libbenchmark-dev)
peers=(dialog whiptail)
for arg in "$@"; do
  [[ $arg != --no-peers ]] || peers=()
done
wanted+=("${peers[@]}")
missing=()
for p in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [[ ${#missing[@]} -gt 0 ]]; then
  if [[ $(id -u) -eq 0 ]]; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get install -y --no-install-recommends "${missing[@]}" >/dev/null ||
      { apt-get update >/dev/null && apt-get install -y --no-install-recommends "${missing[@]}" >/dev/null; } ||
      echo "bench: could not install ${missing[*]}; what needs them is left out" >&2
  else
    install="apt-get update && apt-get install -y --no-install-recommends ${missing[*]}"
    if command -v sudo >/dev/null; then install="sudo sh -c '$install'"; else install="su -c '$install'"; fi
    echo "bench: not installed: ${missing[*]}; what needs them is left out. Install them with: $install" >&2
  fi
fi

cd "$root"
cmake --preset release >/dev/null
targets=(vswsetup floor_program terminal_bench ctl_bench)
if cmake --build --preset release --target help | grep -q '^model_bench:'; then
  targets+=(model_bench)
fi
cmake --build --preset release --target "${targets[@]}"

"$build/bench/terminal_bench" "$@"
echo
"$build/bench/ctl_bench"
if [[ -x "$build/bench/model_bench" ]]; then
  echo
  "$build/bench/model_bench" --benchmark_min_time=0.2
fi
