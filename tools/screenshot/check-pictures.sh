#!/usr/bin/env bash
# Fails when the committed pictures differ from what the program draws now:
# regenerates them into a temporary folder and compares byte for byte.
# usage: check-pictures.sh BUILD_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
images="$here/../../docs/images"
fresh=$(mktemp -d)
trap 'rm -rf "$fresh"' EXIT

"$here/regenerate.sh" "$1" "$fresh"
status=0
if command -v xmllint >/dev/null; then
  xmllint --noout "$fresh"/*.svg || status=1
fi
for f in "$fresh"/*.svg; do
  name=$(basename "$f")
  if [[ ! -f "$images/$name" ]]; then
    echo "docs/images/$name is missing" >&2
    status=1
  elif ! cmp -s "$f" "$images/$name"; then
    echo "docs/images/$name differs from what the program draws:" >&2
    diff "$images/$name" "$f" | head -20 >&2 || true
    status=1
  fi
done
for f in "$images"/*.svg; do
  [[ -e "$f" ]] || continue
  if [[ ! -f "$fresh/$(basename "$f")" ]]; then
    echo "docs/images/$(basename "$f") is no longer drawn by regenerate.sh" >&2
    status=1
  fi
done
if [[ $status -ne 0 ]]; then
  echo "Run: tools/screenshot/regenerate.sh BUILD_DIR (or the build target 'pictures') and commit docs/images" >&2
fi
exit $status
