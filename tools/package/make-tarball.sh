#!/usr/bin/env bash
# Builds the static, size-built programs (the app preset, as run.sh and the
# benchmark use them) and packs them for any x86-64 Linux:
# vswsetup-<version>-linux-x86_64.tar.gz with the three programs, their manual
# pages, README.md and LICENSE. The programs are checked to need no shared
# library. Prints the tarball's path last.
#   tools/package/make-tarball.sh [BUILD_DIR]    (build-tarball in the repository by default)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
if [[ $# -gt 1 || ${1:-} == -* ]]; then
  echo "usage: $0 [BUILD_DIR]" >&2
  exit 2
fi
build=${1:-$root/build-tarball}
mkdir -p "$build"
build=$(cd "$build" && pwd)

fail() {
  echo "make-tarball: FAILED: $*" >&2
  exit 1
}

"$root/scripts/install-deps.sh" --package
(cd "$root" && cmake --preset app -B "$build" >/dev/null)
cmake --build "$build" --target vswsetup wrtset vswctl >&2
for program in vswsetup WRTSET.EXE vswctl; do
  file -L "$build/bin/$program" | grep -q "statically linked" ||
    fail "$program is not statically linked; this system has no static C library or libtinfo (libc6-dev, libncurses-dev)"
done

version=$(sed -n 's/^project(vswsetup VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
name=vswsetup-$version-linux-x86_64
stage=$build/tarball/$name
rm -rf "$build/tarball"
mkdir -p "$stage"
for program in vswsetup WRTSET.EXE vswctl; do
  strip --remove-section=.comment --remove-section=.note -o "$stage/$program" "$build/bin/$program"
done
cp "$root/docs/man/vswsetup.1" "$root/docs/man/WRTSET.EXE.1" "$root/docs/man/vswctl.1" "$root/README.md" "$root/LICENSE" "$stage/"
chmod 0755 "$stage/vswsetup" "$stage/WRTSET.EXE" "$stage/vswctl"
chmod 0644 "$stage"/*.1 "$stage/README.md" "$stage/LICENSE"
# The same tree gives the same bytes: names sorted, owners and times fixed.
stamp=$(git -C "$root" log -1 --format=%ct 2>/dev/null || echo 0)
tarball=$build/$name.tar.gz
tar -C "$build/tarball" --sort=name --owner=0 --group=0 --numeric-owner --mtime="@$stamp" -cf - "$name" |
  gzip -9n >"$tarball"
tar -tvzf "$tarball" >&2
echo "$tarball"
