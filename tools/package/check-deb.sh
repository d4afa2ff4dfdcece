#!/usr/bin/env bash
# Builds the Debian package in a Release build without sanitizers, checks
# what it holds and what it depends on, and, as root under CI, installs it
# and finds both programs on PATH.
# usage: check-deb.sh BUILD_DIR   (a folder of its own: it is configured as Release without tests)
set -euo pipefail
if [[ $# -ne 1 ]]; then
  echo "usage: $0 BUILD_DIR" >&2
  exit 2
fi
root=$(cd "$(dirname "$0")/../.." && pwd)
build="$1"

fail() {
  echo "check-deb: $*" >&2
  exit 1
}

for tool in cmake cpack dpkg-deb dpkg-shlibdeps; do
  command -v "$tool" >/dev/null || fail "$tool is missing (dpkg-shlibdeps is in the package dpkg-dev)"
done

# A build with sanitizers would make the package depend on their runtimes.
(cd "$root" && cmake --preset app -B "$build" >/dev/null)
cmake --build "$build"
rm -f "$build"/vswsetup_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
debs=("$build"/vswsetup_*.deb)
[[ ${#debs[@]} -eq 1 && -f "${debs[0]}" ]] || fail "cpack made no single vswsetup_*.deb in $build"
deb=$(cd "$(dirname "${debs[0]}")" && pwd)/$(basename "${debs[0]}")
echo "check-deb: built $deb"

contents=$(dpkg-deb -c "$deb")
for path in ./usr/bin/vswsetup ./usr/bin/WRTSET.EXE ./usr/bin/vswctl ./usr/share/man/man1/vswsetup.1.gz \
  ./usr/share/man/man1/WRTSET.EXE.1.gz ./usr/share/man/man1/vswctl.1.gz \
  ./usr/share/bash-completion/completions/vswctl; do
  grep -qE " $path\$" <<<"$contents" || fail "the package lacks $path; it holds:"$'\n'"$contents"
done

# The tar.gz holds the same files for other systems.
rm -f "$build"/vswsetup-*-Linux.tar.gz
(cd "$build" && cpack -G TGZ >/dev/null)
tgz=("$build"/vswsetup-*-Linux.tar.gz)
[[ -f "${tgz[0]}" ]] || fail "cpack made no vswsetup-*-Linux.tar.gz in $build"
tar_contents=$(tar tzf "${tgz[0]}")
for path in usr/bin/vswsetup usr/bin/WRTSET.EXE usr/bin/vswctl usr/share/man/man1/vswctl.1.gz \
  usr/share/bash-completion/completions/vswctl; do
  grep -qE "/$path\$" <<<"$tar_contents" || fail "the tar.gz lacks $path; it holds:"$'\n'"$tar_contents"
done
echo "check-deb: built ${tgz[0]}"

[[ $(dpkg-deb -f "$deb" Package) == vswsetup ]] || fail "the package is not named vswsetup"
[[ $(dpkg-deb -f "$deb" Section) == utils ]] || fail "the package is not in section utils"
depends=$(dpkg-deb -f "$deb" Depends)
echo "check-deb: Depends: $depends"
# The package names alone, one a line, without their versions.
names=$(sed -e 's/([^)]*)//g' -e 's/[,|]/\n/g' <<<"$depends" | tr -d ' ')
# The sibling program uses the shared C++ runtime. The utility is linked
# statically where it can be; then it needs the terminal database only.
wanted=(libc6 libstdc++6 libgcc-s1 ncurses-base)
if ! file -L "$build/bin/vswsetup" | grep -q "statically linked"; then
  wanted+=(libtinfo6)
fi
for lib in "${wanted[@]}"; do
  grep -qxF "$lib" <<<"$names" || fail "Depends does not name $lib"
done
if grep -qE "^lib(asan|ubsan)" <<<"$names"; then
  fail "the programs are built with sanitizers"
fi

if [[ "${CI:-}" != true || $(id -u) -ne 0 ]]; then
  echo "check-deb: not root under CI=true; the package is not installed"
  exit 0
fi
# The machine is left as it was: a system-wide WRTSET.EXE would stand in
# for the build's own in later test runs.
trap 'DEBIAN_FRONTEND=noninteractive apt-get remove -y vswsetup >/dev/null 2>&1 || true' EXIT
DEBIAN_FRONTEND=noninteractive apt-get install -y "$deb"
command -v vswsetup >/dev/null || fail "vswsetup is not on PATH after installing"
command -v WRTSET.EXE >/dev/null || fail "WRTSET.EXE is not on PATH after installing"
WRTSET.EXE --help >/dev/null || fail "the installed WRTSET.EXE does not run"
vswctl --version >/dev/null || fail "the installed vswctl does not run"
# Without a terminal the installed program starts, says what it needs and exits 1.
status=0
vswsetup </dev/null >/dev/null 2>"$build/vswsetup.stderr" || status=$?
[[ $status -eq 1 ]] && grep -q "terminal" "$build/vswsetup.stderr" || fail "the installed vswsetup does not run (status $status)"
echo "check-deb: installed; vswsetup at $(command -v vswsetup), WRTSET.EXE at $(command -v WRTSET.EXE)"
