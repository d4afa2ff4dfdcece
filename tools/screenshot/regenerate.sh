#!/usr/bin/env bash
# Draws the README's pictures with the built picture tool.
# usage: regenerate.sh BUILD_DIR [OUT_DIR]   (OUT_DIR defaults to docs/images)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
if [[ $# -lt 1 || $# -gt 2 ]]; then
  echo "usage: $0 BUILD_DIR [OUT_DIR]" >&2
  exit 2
fi
tool="$1/bin/vsw_screenshot"
out="${2:-$root/docs/images}"
if [[ ! -x "$tool" ]]; then
  echo "$0: no $tool; build the target vsw_screenshot first" >&2
  exit 1
fi
mkdir -p "$out"
# The pictures are drawn from another directory: both paths must hold there.
tool=$(realpath "$tool")
out=$(realpath "$out")
# Pictures run in a scratch directory, so a script that chose SAVE would
# leave its TEMP.FIL there and nowhere else.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# picture NAME TITLE KEY...
picture() {
  local name="$1" title="$2"
  shift 2
  (cd "$scratch" && "$tool" --title "$title" -o "$out/$name" -- "$@")
}

picture startup.svg "vswsetup: the screen at start-up, COMMAND highlighted"
# FONT, LQ/SLQ FONT, then MORE on the first and the second page (Up from the
# first value wraps to MORE).
picture font-pages.svg "vswsetup: the three pages of LQ/SLQ FONT open" \
  down enter down enter up enter up enter
# PAPER, then LINE SPACING (Up from EMULATION's row wraps to the last item).
picture paper-line-spacing.svg "vswsetup: PAPER with its LINE SPACING menu open" \
  down down down down enter up enter
# EXIT is one Up from COMMAND.
picture exit.svg "vswsetup: the exit confirmation" up enter
