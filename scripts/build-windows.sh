#!/usr/bin/env bash
# build-windows.sh: builds the Windows program, quillbrook.exe, with its tests (as the windows-cross
# preset does) into build/windows, and avrdude.exe with its avrdude.conf into build/windows/avrdude,
# cross-built with mingw-w64 from Debian's avrdude source package, so that the program finds avrdude
# in its own directory. Then it packs them: an installer (NSIS) and a portable ZIP in build/windows.
#
# avrdude is built with none of its optional libraries: Debian has no libusb or hidapi for mingw-w64,
# so the USB programmers are left out and the serial ones (arduino, stk500, ...) are what it has.
# It is built again only when its source or this script is newer than the built exe.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

jobs=${QUILLBROOK_JOBS:-$(nproc)}
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)

started=$(date +%s)
stage() { echo "== $* ($(($(date +%s) - started)) s)"; }
fail() {
  echo "build-windows.sh: $*" >&2
  exit 1
}

source_dir=build/avrdude-source
output=build/windows/avrdude

stage "avrdude: Debian's source package"
# apt knows source packages only from a deb-src entry; Debian 12 images often have none.
if ! apt-cache showsrc avrdude 2>/dev/null | grep -q '^Package: avrdude$'; then
  . /etc/os-release
  [ "${VERSION_CODENAME:-}" = bookworm ] ||
    fail "no deb-src entry for avrdude, and this is not Debian 12 (bookworm) to add one for"
  echo "adding a deb-src entry for Debian 12 (/etc/apt/sources.list.d/quillbrook-deb-src.sources)"
  printf '%s\n' "Types: deb-src" "URIs: http://deb.debian.org/debian" "Suites: bookworm" \
    "Components: main" "Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg" |
    "${sudo[@]}" tee /etc/apt/sources.list.d/quillbrook-deb-src.sources >/dev/null
  "${sudo[@]}" apt-get update -qq
  apt-cache showsrc avrdude 2>/dev/null | grep -q '^Package: avrdude$' ||
    fail "apt still knows no source package avrdude after adding the deb-src entry"
fi

# Only the upstream tarball of the source package is taken: Debian's own part holds its packaging
# for Linux, of no use to a Windows build (and not every mirror serves it). Its SHA256 comes from the
# Sources index, which apt has checked against the signed Release file; apt-helper refuses a
# download that does not match it.
uri_line=$(apt-get source --print-uris -qq avrdude | grep "^'.*\.orig\.tar\.[a-z0-9]*' " | head -n 1)
[ -n "$uri_line" ] || fail "apt-get source --print-uris avrdude names no upstream tarball"
read -r uri tarball _ hash <<<"$uri_line"
uri=${uri//\'/}
# The source package's own version (the upstream one and Debian's revision) names where the
# tarball came from in the note that goes with the exe.
dsc=$(apt-get source --print-uris -qq avrdude | awk '$2 ~ /\.dsc$/ { print $2; exit }')
debian_version=${dsc#avrdude_}
debian_version=${debian_version%.dsc}
[ -n "$dsc" ] && [ "$debian_version" != "$dsc" ] || fail "apt-get source --print-uris avrdude names no .dsc"
case $hash in
  SHA256:*) ;;
  *) fail "the upstream tarball of avrdude comes with no SHA256 (got '$hash')" ;;
esac
mkdir -p "$source_dir"
tarball_path=$source_dir/$tarball
if [ -f "$tarball_path" ] && echo "${hash#SHA256:}  $tarball_path" | sha256sum -c --quiet - 2>/dev/null; then
  echo "$tarball already here and matching its SHA256"
else
  rm -f "$tarball_path"
  /usr/lib/apt/apt-helper download-file "$uri" "$tarball_path" "$hash"
fi

if [ -f "$output/avrdude.exe" ] && [ "$output/avrdude.exe" -nt "$tarball_path" ] &&
  [ "$output/avrdude.exe" -nt scripts/build-windows.sh ]; then
  stage "avrdude: $output/avrdude.exe is newer than its source; not built again"
else
  stage "avrdude: cross-built from $tarball"
  rm -rf "$source_dir/src" "$source_dir/build"
  mkdir -p "$source_dir/src"
  tar -xf "$tarball_path" -C "$source_dir/src" --strip-components=1
  # The optional libraries are named off, so that one found by chance cannot make a different exe.
  # Git is kept out too: avrdude's build asks it for a commit to put in the version, and in a
  # directory of this checkout it would get this project's own. Through the shared compiler cache,
  # a fresh checkout rebuilds it in seconds.
  options=()
  for library in LIBELF LIBUSB LIBUSB_1_0 LIBUSB_WIN32 LIBHID LIBHIDAPI LIBFTDI LIBFTDI1 LIBREADLINE; do
    options+=("-DHAVE_$library=OFF")
  done
  log=$source_dir/build.log
  if ! { cmake -S "$source_dir/src" -B "$source_dir/build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64.cmake" -DCMAKE_BUILD_TYPE=Release \
    -DBUILD_DOC=OFF -DHAVE_PARPORT=OFF -DHAVE_LINUXGPIO=OFF -DHAVE_LINUXSPI=OFF \
    -DUSE_EXTERNAL_LIBS=OFF -DCMAKE_DISABLE_FIND_PACKAGE_Git=ON -DCMAKE_C_COMPILER_LAUNCHER=ccache "${options[@]}" &&
    cmake --build "$source_dir/build" -j"$jobs"; } >"$log" 2>&1; then
    tail -n 40 "$log" >&2
    fail "avrdude did not build; the whole output is in $log"
  fi
  built=$source_dir/build/src
  # Windows' own DLLs only: the runtime of mingw-w64 (libgcc, libstdc++, winpthread) is linked in
  # by the toolchain's -static, so the exe needs nothing copied beside it.
  dlls=$(x86_64-w64-mingw32-objdump -p "$built/avrdude.exe" | sed -n 's/^\s*DLL Name: //p')
  foreign=$(grep -viE '^(kernel32|msvcrt|ws2_32|advapi32|user32|setupapi)\.dll$' <<<"$dlls" || true)
  [ -z "$foreign" ] || fail "avrdude.exe needs DLLs Windows does not have: $foreign"
  mkdir -p "$output"
  cp "$built/avrdude.exe" "$built/avrdude.conf" "$output/"
  cp "$source_dir/src/COPYING" "$output/COPYING.avrdude"
  echo "avrdude.exe needs only $(tr '\n' ' ' <<<"$dlls")"
fi

# The GPL asks that whoever gets the exe can get its source: the note says which it is and where
# it is kept.
. /etc/os-release
cat >"$output/SOURCE.avrdude.txt" <<NOTE
avrdude.exe and avrdude.conf are built, unchanged, from the upstream source that Debian's source
package avrdude, version $debian_version (${PRETTY_NAME:-Debian}), holds:

  $tarball
  SHA256 ${hash#SHA256:}
  $uri

Debian's own patches are not applied. The same source is got with "apt-get source avrdude" on
that Debian release, or from the Debian archive at the address above. avrdude is free software
under the GNU General Public License, version 2 or later: see COPYING.avrdude.

It is built for Windows with mingw-w64 without its optional libraries (libusb, hidapi, libftdi,
libelf, readline), so it has the serial programmers only. The runtime of mingw-w64 is linked into
it: see mingw-w64-runtime.txt and gcc-runtime.txt.
NOTE
# Notepad before Windows 10 shows a file of bare line feeds as one line.
sed -i 's/$/\r/' "$output/SOURCE.avrdude.txt"

stage "the program and its tests for Windows"
cmake --preset windows-cross >/dev/null
cmake --build build/windows -j"$jobs"

stage "the installer and the portable ZIP"
# The packages of this build alone: an old one of another version would be taken for them.
rm -f build/windows/quillbrook-*-windows-x64.exe build/windows/quillbrook-*-windows-x64.zip
log=build/windows/cpack.log
if ! (cd build/windows && cpack -G "NSIS;ZIP") >"$log" 2>&1; then
  tail -n 40 "$log" >&2
  fail "cpack did not make the packages; the whole output is in $log"
fi
packages=(build/windows/quillbrook-*-windows-x64.exe build/windows/quillbrook-*-windows-x64.zip)
for package in "${packages[@]}"; do
  [ -f "$package" ] || fail "cpack made no $package"
done

stage "built: build/windows and $output"
echo "installer:    ${packages[0]}"
echo "portable ZIP: ${packages[1]}"
