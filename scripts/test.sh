#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and UBSan and
# warnings as errors, and runs every test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${VSW_TEST_BUILD:-$root/build-test}"
"$root/scripts/install-deps.sh" --test
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVSW_SANITIZE=ON -DVSW_WERROR=ON >/dev/null
cmake --build "$build"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
