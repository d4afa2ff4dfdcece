#!/usr/bin/env bash
# Installs what is missing, builds the utility and starts it here, with the
# build's program folder first on PATH so that SAVE finds its WRTSET.EXE.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
cd "$root"
cmake --preset app >/dev/null
cmake --build --preset app
PATH="$root/build/bin:$PATH" exec "$root/build/bin/vswsetup"
