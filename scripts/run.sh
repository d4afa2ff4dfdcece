#!/usr/bin/env bash
# Installs what is missing, builds the utility and starts it in the folder
# this was called from, so that SAVE writes TEMP.FIL there, with every
# argument passed on. The build's program folder goes first on PATH, so
# that SAVE finds the WRTSET.EXE built beside it.
#   ./scripts/run.sh [ARGS]     # e.g. ./scripts/run.sh TEMP.FIL, --no-mouse, --version
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
# The build's messages go to standard error: standard output is the program's.
(cd "$root" && cmake --preset app >/dev/null && cmake --build --preset app) >&2
PATH="$root/build/bin:$PATH" exec "$root/build/bin/vswsetup" "$@"
