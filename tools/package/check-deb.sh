#!/usr/bin/env bash
# Builds the Debian package as a distribution builds its packages (the deb
# preset: the system's shared libraries, the compiler and linker flags that
# dpkg-buildflags gives, hardening included), checks what it holds and what
# it depends on, runs lintian --pedantic on it and, as root under CI,
# installs it, runs the programs from PATH and removes it again.
#   tools/package/check-deb.sh [BUILD_DIR]    (build-deb in the repository by default; a
#                                              folder of its own, configured afresh)
# It installs what it needs (dpkg-dev, file, lintian) as install-deps.sh does.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
if [[ $# -gt 1 || ${1:-} == -* ]]; then
  echo "usage: $0 [BUILD_DIR]" >&2
  exit 2
fi
# A folder named relative to where this is called from.
build=${1:-$root/build-deb}
mkdir -p "$build"
build=$(cd "$build" && pwd)

fail() {
  echo "check-deb: FAILED: $*" >&2
  exit 1
}

"$root/scripts/install-deps.sh" --package

# The distribution's flags, with every hardening feature; CMake reads
# CXXFLAGS and LDFLAGS from the environment, and the preprocessor's flags
# (_FORTIFY_SOURCE) go with the compiler's.
eval "$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)"
export CXXFLAGS="$CXXFLAGS $CPPFLAGS" LDFLAGS
rm -f "$build/CMakeCache.txt"
(cd "$root" && cmake --preset deb -B "$build" >/dev/null)
# What the package holds, as the deb build preset names it.
cmake --build "$build" --target vswsetup wrtset vswctl vsw_install_files
rm -f "$build"/vswsetup_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
debs=("$build"/vswsetup_*.deb)
[[ ${#debs[@]} -eq 1 && -f "${debs[0]}" ]] || fail "cpack made no vswsetup_*.deb in $build"
deb=${debs[0]}
echo "check-deb: built $deb"

contents=$(dpkg-deb -c "$deb")
for path in ./usr/bin/vswsetup ./usr/bin/WRTSET.EXE ./usr/bin/vswctl ./usr/share/man/man1/vswsetup.1.gz \
  ./usr/share/man/man1/WRTSET.EXE.1.gz ./usr/share/man/man1/vswctl.1.gz ./usr/share/doc/vswsetup/copyright \
  ./usr/share/doc/vswsetup/changelog.Debian.gz ./usr/share/doc/vswsetup/changelog.gz \
  ./usr/share/bash-completion/completions/vswsetup ./usr/share/bash-completion/completions/WRTSET.EXE \
  ./usr/share/bash-completion/completions/vswctl; do
  grep -qE " $path\$" <<<"$contents" || fail "the package lacks $path; it holds:"$'\n'"$contents"
done

[[ $(dpkg-deb -f "$deb" Package) == vswsetup ]] || fail "the package is not named vswsetup"
[[ $(dpkg-deb -f "$deb" Section) == utils ]] || fail "the package is not in section utils"
depends=$(dpkg-deb -f "$deb" Depends)
echo "check-deb: Depends: $depends"
# The package names alone, one a line, without their versions.
names=$(sed -e 's/([^)]*)//g' -e 's/[,|]/\n/g' <<<"$depends" | tr -d ' ')
for lib in libc6 libstdc++6 libgcc-s1 libtinfo6; do
  grep -qxF "$lib" <<<"$names" || fail "Depends does not name $lib: a program is not linked against the system's $lib"
done
for name in $names; do
  [[ $(dpkg-query -W -f='${Essential}' "$name" 2>/dev/null) != yes ]] ||
    fail "Depends names $name, an essential package that every system has"
  [[ $name != lib*san* ]] || fail "Depends names $name: the programs are built with sanitizers"
done
for program in vswsetup WRTSET.EXE vswctl; do
  file -L "$build/bin/$program" | grep -q "dynamically linked" ||
    fail "$program is not linked against the system's shared libraries"
done

# lintian has the last word: no error and no warning, pedantic tags shown.
# The info tags that remain are explained in the README.
# (Its note that it runs as root is left out.)
lintian_out=$(lintian --pedantic --display-info "$deb" 2>&1 | grep -v '^running with root privileges') || true
if [[ -n $lintian_out ]]; then
  echo "check-deb: lintian --pedantic says:"
  sed 's/^/  /' <<<"$lintian_out"
fi
if grep -qE '^[EW]: ' <<<"$lintian_out"; then
  fail "lintian reports errors or warnings on the package"
fi
echo "check-deb: lintian --pedantic reports no error and no warning"

if [[ "${CI:-}" != true || $(id -u) -ne 0 ]]; then
  echo "check-deb: the package is installed only as root with CI=true; not installed here"
  exit 0
fi
# The machine is left as it was: a system-wide WRTSET.EXE would stand in
# for the build's own in later test runs.
trap 'DEBIAN_FRONTEND=noninteractive apt-get remove -y vswsetup >/dev/null 2>&1 || true' EXIT
DEBIAN_FRONTEND=noninteractive apt-get install -y "$deb"
command -v vswsetup >/dev/null || fail "vswsetup is not on PATH after installing the package"
command -v WRTSET.EXE >/dev/null || fail "WRTSET.EXE is not on PATH after installing the package"
WRTSET.EXE --help >/dev/null || fail "the installed WRTSET.EXE --help did not succeed"
vswctl --version >/dev/null || fail "the installed vswctl --version did not succeed"
# Without a terminal the installed program starts, says what it needs and exits 1.
status=0
vswsetup </dev/null >/dev/null 2>"$build/vswsetup.stderr" || status=$?
[[ $status -eq 1 ]] && grep -q "terminal" "$build/vswsetup.stderr" ||
  fail "the installed vswsetup, given no terminal, ended with status $status, not 1 with a word on the terminal"
echo "check-deb: installed; vswsetup at $(command -v vswsetup), WRTSET.EXE at $(command -v WRTSET.EXE)"
