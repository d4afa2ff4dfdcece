#!/usr/bin/env bash
# Installs what building needs, from Debian's packages; with --test what
# testing needs too, with --windows the cross compiler and wine of the
# Windows build. Without root it prints the apt-get line to run instead.
set -euo pipefail

packages=(g++ cmake ninja-build pkg-config libncurses-dev nlohmann-json3-dev)
for wanted in "$@"; do
  case "$wanted" in
    --test)
      packages+=(googletest libgtest-dev libvterm-dev clang libclang-rt-14-dev clang-format clang-tidy groff-base dpkg-dev file python3 bash-completion)
      ;;
    --windows) packages+=(g++-mingw-w64-x86-64-posix googletest wine wine64) ;;
    *)
      echo "install-deps.sh: unknown option '$wanted' (--test, --windows)" >&2
      exit 2
      ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

if [[ $(id -u) -ne 0 ]]; then
  echo "Missing packages. Install them with:" >&2
  echo "  sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
# The package lists are fetched once; a later run finds them there.
if ! apt-get install -y --no-install-recommends "${missing[@]}"; then
  apt-get update
  apt-get install -y --no-install-recommends "${missing[@]}"
fi
