#!/usr/bin/env bash
# Builds the fuzz targets with clang and fuzzes for a while, each on a copy
# of its seed corpus so that a run never writes into the repository: the
# whole utility on key bytes for two thirds of the time, the settings text
# and JSON readers for the rest.
#   fuzz/run.sh [seconds [build-dir]]    (60 seconds, build-fuzz by default)
# VSW_FUZZ_JOBS=N fuzzes in N processes at once. Exits non-zero on a
# finding, whose input is kept in <build-dir>/findings/.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
seconds=${1:-60}
build=${2:-${VSW_FUZZ_BUILD:-$(dirname "$here")/build-fuzz}}
jobs=${VSW_FUZZ_JOBS:-1}

if [[ ! -f $build/CMakeCache.txt ]]; then
  generator=()
  if command -v ninja >/dev/null; then generator=(-G Ninja); fi
  cmake -S "$here" -B "$build" "${generator[@]}" -DCMAKE_CXX_COMPILER=clang++ >/dev/null
fi
cmake --build "$build" --target setup_fuzz settings_fuzz >/dev/null
key_seconds=$((seconds * 2 / 3))
((key_seconds > 0)) || key_seconds=1
text_seconds=$((seconds - key_seconds))
((text_seconds > 0)) || text_seconds=1

# SAVE flushes its file to disk; in memory that costs nothing.
base=${TMPDIR:-}
if [[ -z $base ]]; then
  base=/tmp
  if [[ -d /dev/shm && -w /dev/shm ]]; then base=/dev/shm; fi
fi
work=$(mktemp -d "$base/vsw-fuzz-run.XXXXXX")
trap 'rm -rf "$work"' EXIT
cp -r "$here/corpus" "$work/corpus"
cp -r "$here/settings-corpus" "$work/settings-corpus"
mkdir "$work/artifacts"

fork=()
if ((jobs > 1)); then fork=(-fork="$jobs" -ignore_timeouts=0 -ignore_ooms=0); fi

status=0
# The target's working directories, libFuzzer's own scratch files and every
# process's totals all stay inside $work.
TMPDIR=$work VSW_FUZZ_STATS=$work/stats "$build/setup_fuzz" -max_len=512 -timeout=10 \
  -max_total_time="$key_seconds" -print_final_stats=1 -dict="$here/keys.dict" \
  -artifact_prefix="$work/artifacts/" "${fork[@]}" "$work/corpus" >"$work/log" 2>&1 || status=$?
# Texts are longer than key scripts: a line may be up to 1024 bytes.
text_status=0
TMPDIR=$work "$build/settings_fuzz" -max_len=4096 -timeout=10 -max_total_time="$text_seconds" \
  -print_final_stats=1 -dict="$here/settings.dict" -artifact_prefix="$work/artifacts/" "${fork[@]}" \
  "$work/settings-corpus" >"$work/settings-log" 2>&1 || text_status=$?
((status != 0)) || status=$text_status

# libFuzzer's report without its progress lines and the dictionary it
# proposes; of the fork mode's running totals, the last.
awk '/^#[0-9]+[ \t]+(NEW|REDUCE|pulse|RELOAD)/ || /^[ \t]*NEW_FUNC/ { next }
     /^###### Recommended dictionary/ { skip = 1 } skip { if (/^###### End/) skip = 0; next }
     /^#[0-9]+: cov:/ { last = $0; next }
     { print }
     END { if (last != "") print last }' "$work/log" "$work/settings-log"
if [[ -s $work/stats ]]; then
  # mawk's %d stops at 2^31; %.0f does not.
  awk -v p="$jobs" '{ runs += $1; given += $2; read += $3 }
    END { printf "run.sh: %.0f runs, %.0f input bytes, %.0f key bytes read", runs, given, read
          printf ", in %d process(es)\n", p }' "$work/stats"
fi

findings=("$work"/artifacts/*)
if [[ -e ${findings[0]} ]]; then
  mkdir -p "$build/findings"
  cp "${findings[@]}" "$build/findings/"
  echo "run.sh: finding(s) kept in $build/findings: $(cd "$work/artifacts" && echo *)"
  exit 1
fi
if ((status != 0)); then
  echo "run.sh: the fuzzer exited with status $status"
  exit "$status"
fi
