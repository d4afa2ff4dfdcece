#!/usr/bin/env bash
# Installs what building needs, from the running release's packages; with
# --test what testing needs too, with --package what checking the Debian
# package needs, with --windows the cross compiler and wine of the Windows
# build. Without root it prints the one line to run as root instead.
set -euo pipefail

# A name with %CLANG% stands for the clang runtime that goes with the
# release's default clang, whose version differs from release to release.
packages=(g++ cmake ninja-build pkg-config libncurses-dev nlohmann-json3-dev)
for wanted in "$@"; do
  case "$wanted" in
    --test)
      packages+=(googletest libgtest-dev libvterm-dev clang libclang-rt-%CLANG%-dev clang-format clang-tidy
        groff-base dpkg-dev file python3 bash-completion)
      ;;
    --package) packages+=(dpkg-dev file lintian gzip) ;;
    --windows) packages+=(g++-mingw-w64-x86-64-posix googletest wine wine64) ;;
    *)
      echo "install-deps.sh: unknown option '$wanted' (--test, --package, --windows)" >&2
      exit 2
      ;;
  esac
done

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
known() { [[ -n $(apt-cache show --no-all-versions "$1" 2>/dev/null | sed -n 's/^Package: //p') ]]; }

# The major version of the clang that the package clang brings: from the
# installed compiler, else from the package lists.
clang_version() {
  if command -v clang >/dev/null; then
    clang -dumpversion | cut -d. -f1
  else
    # Nothing, without failing, while the lists do not know clang.
    { apt-cache depends clang 2>/dev/null || true; } | sed -n 's/^ *Depends: clang-\([0-9][0-9]*\)$/\1/p' | head -n1
  fi
}

# Fills names (what to install) and unknown (names the package lists lack).
resolve() {
  names=() unknown=()
  local p version
  version=$(clang_version)
  for p in "${packages[@]}"; do
    if [[ $p == *%CLANG%* ]]; then
      if [[ -z $version ]]; then
        unknown+=("$p")
        continue
      fi
      p=${p//%CLANG%/$version}
    fi
    installed "$p" && continue
    [[ " ${names[*]} " == *" $p "* ]] && continue
    names+=("$p")
    known "$p" || unknown+=("$p")
  done
}

resolve
[[ ${#names[@]} -eq 0 && ${#unknown[@]} -eq 0 ]] && exit 0

if [[ $(id -u) -ne 0 ]]; then
  # The lists may be empty or old on a fresh system: the line fetches them
  # first. A clang runtime whose version cannot be looked up yet is named by
  # the clang that the same line installs.
  line="apt-get update && apt-get install -y --no-install-recommends ${names[*]}"
  if [[ " ${unknown[*]} " == *%CLANG%* ]]; then
    [[ " ${names[*]} " == *" clang "* ]] || line+=" clang"
    line+=" && apt-get install -y --no-install-recommends libclang-rt-\$(clang -dumpversion | cut -d. -f1)-dev"
  fi
  echo "Missing packages. Install them as root with:" >&2
  if command -v sudo >/dev/null; then
    echo "  sudo sh -c '$line'" >&2
  else
    echo "  su -c '$line'" >&2
  fi
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive
# The package lists are fetched when a name is not in them (an empty or an
# old list); otherwise the lists already there serve.
if [[ ${#unknown[@]} -gt 0 ]]; then
  apt-get update
  resolve
  if [[ ${#unknown[@]} -gt 0 ]]; then
    echo "install-deps.sh: this release has no package named ${unknown[*]//%CLANG%/N}" >&2
    exit 1
  fi
fi
if ! apt-get install -y --no-install-recommends "${names[@]}"; then
  # Lists that name a version the mirror no longer holds.
  apt-get update
  apt-get install -y --no-install-recommends "${names[@]}"
fi
