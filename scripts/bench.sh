#!/usr/bin/env bash
# Builds an optimised tree without sanitizers and runs the benchmarks: the
# utility on a pseudo-terminal beside dialog and whiptail (installed here when
# run as root), then the in-process model benchmark. Arguments go to the
# terminal benchmark (--starts N, --dump, --no-peers, --help). Nothing here
# fails on a figure: the benchmarks print, they do not judge.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${VSW_BENCH_BUILD:-$root/build-bench}"

"$root/scripts/install-deps.sh" --test
wanted=(dialog whiptail libbenchmark-dev)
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
    echo "bench: not installed: ${missing[*]} (sudo apt-get install -y ${missing[*]}); what needs them is left out" >&2
  fi
fi

(cd "$root" && cmake --preset release -B "$build" >/dev/null)
targets=(vswsetup terminal_bench)
if cmake --build "$build" --target help | grep -q '^model_bench:'; then
  targets+=(model_bench)
fi
cmake --build "$build" --target "${targets[@]}"

"$build/bench/terminal_bench" "$@"
if [[ -x "$build/bench/model_bench" ]]; then
  echo
  "$build/bench/model_bench" --benchmark_min_time=0.2
fi
