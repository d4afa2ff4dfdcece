#!/usr/bin/env bash
# Installs what is missing, builds the utility and starts it in the folder
# this was called from, so that SAVE writes TEMP.FIL there, with every
# argument passed on. SAVE finds the WRTSET.EXE built beside it, as the
# program adds its own folder at the end of PATH, while a site's own
# WRTSET.EXE earlier on PATH still comes first.
#   ./scripts/run.sh [ARGS]     # e.g. ./scripts/run.sh TEMP.FIL, --no-mouse, --version
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
# The build's messages go to standard error: standard output is the program's.
(cd "$root" && cmake --preset app >/dev/null && cmake --build --preset app) >&2
exec "$root/build/bin/vswsetup" "$@"
