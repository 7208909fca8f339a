#!/usr/bin/env bash
# Builds the C libraries that krt-convert.exe links, expat and libxlsxwriter, for 64-bit Windows:
# Debian ships them only for Linux. Their sources are Debian's own source packages of the
# running release (with Debian's patches applied), fetched by apt with a private package list, so
# the system's apt set-up stays untouched while apt still checks the archive's signature and the
# files' hashes. Each is cross-compiled as a static library with cmake/mingw-w64.cmake and
# installed into BUILD_DIR/windows-libs, with its licence texts in share/licences. A second run
# does nothing: the stamp file there names what was built. Remove the folder to build again.
# Usage: build-windows-libs.sh BUILD_DIR   (JOBS sets the parallel compile jobs)
set -euo pipefail
[ $# -eq 1 ] || {
  echo "usage: $0 BUILD_DIR" >&2
  exit 2
}
mkdir -p "$1"
build=$(cd "$1" && pwd)
source=$(cd "$(dirname "$0")/.." && pwd)
prefix=$build/windows-libs
work=$build/windows-libs-work
stamp=$prefix/krt-windows-libs.stamp
toolchain=$source/cmake/mingw-w64.cmake
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
packages=(expat libxlsxwriter)

say() { echo "K.R.T.: $*"; }
# Stops with the reason and the last lines of the log that tells more.
fail() {
  echo "K.R.T.: $1" >&2
  [ -z "${2:-}" ] || sed 's/^/  /' "$2" | tail -n 15 >&2
  exit 1
}

codename=$(sed -n 's/^VERSION_CODENAME="\?\([^"]*\)"\?$/\1/p' /etc/os-release)
[ -n "$codename" ] || fail "/etc/os-release names no Debian release (VERSION_CODENAME)"
# What a build depends on besides the sources: a new script, toolchain or release builds again.
recipe="$codename $(cat "$0" "$toolchain" | sha256sum | cut -c1-16)"

if [ -f "$stamp" ] && [ "$(sed -n 's/^recipe //p' "$stamp")" = "$recipe" ] &&
  [ -f "$prefix/lib/libexpat.a" ] && [ -f "$prefix/lib/libxlsxwriter.a" ]; then
  say "Windows libraries up to date ($(sed -n 's/^built //p' "$stamp"))"
  exit 0
fi

rm -rf "$prefix" "$work"
mkdir -p "$work/apt/etc/sources.list.d" "$work/apt/state/lists/partial" \
  "$work/apt/cache/archives/partial" "$work/sources"
keyring=/usr/share/keyrings/debian-archive-keyring.gpg
[ -r "$keyring" ] || fail "$keyring is missing (package debian-archive-keyring)"
apt_options=(-q -o "Dir::State=$work/apt/state" -o "Dir::Cache=$work/apt/cache"
  -o "Dir::Etc::SourceList=$work/apt/etc/sources.list"
  -o "Dir::Etc::SourceParts=$work/apt/etc/sources.list.d")
# As root apt would hand the downloads to its user _apt, who may not write in the build folder.
[ "$(id -u)" != 0 ] || apt_options+=(-o APT::Sandbox::User=root)

# The release, its updates and, when wanted, its security updates, as sources only.
write_sources() {
  local line="deb-src [signed-by=$keyring]"
  {
    echo "$line http://deb.debian.org/debian $codename main"
    echo "$line http://deb.debian.org/debian $codename-updates main"
    [ "$1" = without-security ] ||
      echo "$line http://deb.debian.org/debian-security $codename-security main"
  } >"$work/apt/etc/sources.list"
}

# apt-get source takes the newest version the list offers.
fetch_sources() {
  write_sources "$1"
  apt-get "${apt_options[@]}" update >"$work/apt.log" 2>&1 &&
    ! grep -q '^\(W\|E\|Err\):' "$work/apt.log" &&
    (cd "$work/sources" && apt-get "${apt_options[@]}" source --download-only "${packages[@]}") \
      >>"$work/apt.log" 2>&1
}

say "fetching the sources of ${packages[*]} ($codename) with apt"
if ! fetch_sources with-security; then
  # A mirror may carry the release but not the security archive: its point releases come next.
  rm -f "$work/sources/"*
  fetch_sources without-security ||
    fail "apt could not fetch the sources (network, proxy, archive or signature):" "$work/apt.log"
  say "the security archive gave no sources: took those of $codename and $codename-updates"
fi

# Unpacks a source package with Debian's patches applied; prints its folder.
unpack() {
  local dsc
  dsc=$(ls "$work/sources/$1"_*.dsc)
  dpkg-source -x "$dsc" "$work/$1" >"$work/$1-unpack.log" 2>&1 ||
    fail "dpkg-source could not unpack $dsc" "$work/$1-unpack.log"
  sed -n 's/^Version: //p' "$dsc"
}

# Cross-compiles one CMake project statically into the prefix.
cross_build() {
  local name=$1 folder=$2
  shift 2
  local log=$work/$name-build.log
  {
    cmake -S "$folder" -B "$work/$name-build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
      -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF "$@" &&
      cmake --build "$work/$name-build" -j "$jobs" &&
      cmake --install "$work/$name-build"
  } >"$log" 2>&1 || fail "$name did not build for Windows" "$log"
}

say "unpacking expat"
expat_version=$(unpack expat)
# Debian builds expat with autoconf, whose configuration header defines XML_DTD as 1; its
# security patches test `XML_DTD == 1`, which the CMake header's bare definition fails.
sed -i 's/^#cmakedefine XML_DTD$/#cmakedefine XML_DTD 1/' "$work/expat/expat/expat_config.h.cmake"
say "building expat $expat_version for Windows"
cross_build expat "$work/expat/expat" -DEXPAT_SHARED_LIBS=OFF -DEXPAT_BUILD_TOOLS=OFF \
  -DEXPAT_BUILD_EXAMPLES=OFF -DEXPAT_BUILD_TESTS=OFF -DEXPAT_BUILD_DOCS=OFF \
  -DEXPAT_BUILD_FUZZERS=OFF

say "unpacking libxlsxwriter"
xlsxwriter_version=$(unpack libxlsxwriter)
# zlib is Debian's libz-mingw-w64-dev; minizip (zip files) and tmpfileplus (temporary files)
# come with the library's source.
say "building libxlsxwriter $xlsxwriter_version for Windows"
cross_build libxlsxwriter "$work/libxlsxwriter" -DBUILD_TESTS=OFF -DBUILD_EXAMPLES=OFF \
  -DUSE_SYSTEM_MINIZIP=OFF -DUSE_STANDARD_TMPFILE=OFF

# The licences of everything linked from here into a Windows program, for its package: the
# upstream texts and Debian's copyright files, which name the licence of every part.
say "collecting the licences"
licences=$prefix/share/licences
mkdir -p "$licences/expat" "$licences/libxlsxwriter" "$licences/zlib"
cp "$work/expat/expat/COPYING" "$licences/expat/COPYING"
cp "$work/expat/debian/copyright" "$licences/expat/copyright"
cp "$work/libxlsxwriter/License.txt" "$licences/libxlsxwriter/License.txt"
cp "$work/libxlsxwriter/debian/copyright" "$licences/libxlsxwriter/copyright"
# Debian's copyright file names the MPL-2.0 of tmpfileplus but refers to the system's copy.
cp /usr/share/common-licenses/MPL-2.0 "$licences/libxlsxwriter/MPL-2.0"
cp /usr/share/doc/libz-mingw-w64-dev/copyright "$licences/zlib/copyright"
# Where the sources of what was linked are to be had (the MPL-2.0 of tmpfileplus asks for this).
source_note() {
  echo "Built from the Debian source package $1 $2$3:"
  echo "https://sources.debian.org/src/$1/$2/"
}
source_note expat "$expat_version" \
  ", with XML_DTD defined as 1 in expat_config.h.cmake as Debian's autoconf build does" \
  >"$licences/expat/SOURCE"
source_note libxlsxwriter "$xlsxwriter_version" ", unchanged" >"$licences/libxlsxwriter/SOURCE"

printf 'built expat %s, libxlsxwriter %s\nrecipe %s\n' "$expat_version" "$xlsxwriter_version" \
  "$recipe" >"$stamp"
rm -rf "$work"
say "Windows libraries built (expat $expat_version, libxlsxwriter $xlsxwriter_version)"
