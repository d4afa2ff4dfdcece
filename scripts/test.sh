#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and UBSan and
# warnings as errors, and runs every test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${VSW_TEST_BUILD:-$root/build-test}"
"$root/scripts/install-deps.sh" --test
cd "$root"
cmake --preset dev -B "$build" >/dev/null
cmake --build "$build"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
