#!/usr/bin/env bash
# Installs what is missing, builds the utility and starts it here, with the
# build's program folder first on PATH so that SAVE finds its WRTSET.EXE.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVSW_TESTS=OFF >/dev/null
cmake --build "$root/build" --target vswsetup wrtset
PATH="$root/build/bin:$PATH" exec "$root/build/bin/vswsetup"
