#!/usr/bin/env bash
# The Windows build, from this Debian machine: installs the cross compiler
# and wine when they are missing, cross-builds vswsetup.exe and WRTSET.EXE,
# runs their unit tests under wine through ctest, runs the end-to-end tests
# of the Windows build under wine on the pty harness, checks that the
# programs need no DLL beyond Windows' own, and makes the zip.
#   scripts/windows.sh      # build-windows/vswsetup-<version>-win64.zip
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-windows"  # the windows preset's folder
e2e_build="${VSW_WINE_E2E_BUILD:-$root/build-wine-e2e}"

# What the native build of the end-to-end tests needs, then the Windows side:
# the cross compiler, GoogleTest's sources and wine.
"$root/scripts/install-deps.sh" --test --windows

cd "$root"
cmake --preset windows >/dev/null
cmake --build --preset windows

# Windows' own DLLs only: the C++ runtime and the thread library are linked in.
for program in "$build/bin/vswsetup.exe" "$build/bin/WRTSET.EXE" "$build/bin/vswctl.exe"; do
  extra=$(x86_64-w64-mingw32-objdump -p "$program" | sed -n 's/^\s*DLL Name: //p' |
    grep -viE '^(kernel32|msvcrt|user32|advapi32|shell32|ws2_32|ucrtbase|api-ms-win-.*)\.dll$' || true)
  if [[ -n "$extra" ]]; then
    echo "$program needs DLLs that Windows does not ship: $extra" >&2
    exit 1
  fi
done

# A prefix of its own under the build folder, and one wine server for all
# the tests: a server started per test costs seconds each.
export WINEPREFIX="$build/wineprefix" WINEDEBUG=-all
# A new prefix is set up first, and all that its set-up started has ended
# before the tests begin; a server left running on it is stopped first.
wineserver -k 2>/dev/null || true
wine wineboot --init >/dev/null 2>&1
wineserver -w
trap 'wineserver -k 2>/dev/null || true' EXIT
wineserver -p </dev/null >/dev/null 2>&1
# The services a session of wine runs start with its first program, once:
# programs started side by side on a server that has none can hang.
wine cmd /c exit >/dev/null 2>&1

ctest --preset windows -j "$(nproc)"

# The end-to-end tests are a native program that starts the Windows build under wine.
cmake -S "$root" -B "$e2e_build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVSW_WERROR=ON \
  -DVSW_WINDOWS_BIN="$build/bin" >/dev/null
cmake --build "$e2e_build" --target wine_e2e_test
ctest --test-dir "$e2e_build" --output-on-failure -R '^Wine' -j "$(nproc)"

(cd "$build" && cpack -G ZIP >/dev/null)
version=$(sed -n 's/^project(vswsetup VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
zip="$build/vswsetup-$version-win64.zip"
unzip -l "$zip"
for name in vswsetup.exe WRTSET.EXE vswctl.exe README.txt; do
  unzip -l "$zip" | grep -q "vswsetup-$version-win64/$name\$" || { echo "$zip lacks $name" >&2; exit 1; }
done
echo "Windows build: $zip"
