#!/usr/bin/env bash
# The end-to-end suite, built with AddressSanitizer and UBSan like every
# other test, run against the shipped programs: the app preset's build
# (static, size-optimised), whose faults the sanitizer build's own programs
# would not show. Its test build is a folder of its own (default
# build-e2e-shipped), so that the main test build keeps testing its own.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${1:-$root/build-e2e-shipped}"
"$root/scripts/install-deps.sh" --test
cd "$root"
cmake --preset app >/dev/null
cmake --build --preset app
cmake --preset dev -B "$build" -DVSW_E2E_PROGRAMS="$root/build/bin" >/dev/null
cmake --build "$build" --target vsw_e2e_suites
ctest --test-dir "$build" -L e2e --output-on-failure -j "$(nproc)"
