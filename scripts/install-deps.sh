#!/usr/bin/env bash
# install-deps.sh: installs what a fresh Debian 12 machine lacks to build, run and test Quillbrook.
# --list prints the package names on one line and installs nothing.
set -euo pipefail

packages=(
  # build
  build-essential cmake ninja-build ccache pkg-config git
  qt6-base-dev libgl-dev libxcb1-dev libudev-dev libfontconfig-dev
  # what the built program needs beside Qt: avrdude, a terminal for the log, and a sans font made
  # to Arial's metrics, so that the window's texts fit as drawn
  avrdude xterm fonts-liberation2
  # tests, sanitizers and fuzzing
  libgtest-dev libgmock-dev clang libclang-rt-14-dev clang-format python3 python3-pil
  # serial devices and their hot-plug events, mocked without root
  umockdev libumockdev-dev
  # the built program under a real X server, and its installed desktop entry and metainfo checked
  xvfb xauth x11-utils xdotool desktop-file-utils appstream
  # the Debian package built and checked: CPack finds the libraries it links with file and
  # dpkg-shlibdeps
  file dpkg-dev
  # avrdude cross-built for Windows from its source: its grammar and lexer are made with bison and
  # flex
  bison flex
  # the core and its tests built for Windows and run there through Wine; GoogleTest from source
  g++-mingw-w64-x86-64-posix wine wine64 googletest
  # the Windows panel: its installer made with NSIS, its translucency seen through a compositor,
  # and files dropped on it from the X side through XDND
  nsis xcompmgr python3-xlib
  # the window's texts tried with each font of its fallback list alone
  fontconfig fonts-dejavu-core fonts-croscore fonts-urw-base35
)

if [ "${1:-}" = "--list" ]; then
  echo "${packages[*]}"
  exit 0
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
