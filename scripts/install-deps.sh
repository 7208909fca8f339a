#!/usr/bin/env bash
# Installs the Debian packages that one task of K.R.T. needs, and only those that are missing.
# Usage: install-deps.sh run|test|fuzz|deb|windows
#   run   build and start the program: a compiler, cmake, ncurses, libxlsxwriter, expat
#   test  the tests too: GoogleTest, Google Benchmark, valgrind, tmux, python3, locales, groff,
#         clang-format and (when they can be had) CUPS for the printing test, dosfstools and
#         fusefat for the FAT test
#   fuzz  the tests' set-up plus clang with libFuzzer
#   deb   building and checking the Debian package: dpkg-dev, file, lintian, groff
#   windows  the Windows programs and their tests: mingw-w64 g++, zlib for mingw-w64, wine,
#         wixl (msitools), zip, groff, GoogleTest's sources, tmux and python3; dpkg-dev and the
#         archive keyring to build expat and libxlsxwriter from Debian's source packages
# Prints what it installs as it goes. Without root or sudo it prints the command to run instead.
set -euo pipefail

task=${1:-run}
required=()  # the task fails without these
optional=()  # a test that needs one of these skips without it

have_cmd() { command -v "$1" >/dev/null 2>&1; }
have_pkg() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }
want() { have_pkg "$1" || required+=("$1"); }
want_cmd() { have_cmd "$1" || want "$2"; }
want_optional() { have_pkg "$1" || optional+=("$1"); }

want_program() {
  want_cmd g++ g++
  want_cmd make make
  want_cmd cmake cmake
  want libncurses-dev
  want libxlsxwriter-dev
  want libexpat1-dev
}

want_tests() {
  want_program
  want libgtest-dev
  want libbenchmark-dev
  want_cmd valgrind valgrind
  want_cmd tmux tmux
  want_cmd python3 python3
  want locales
  want_cmd groff groff
  want_cmd clang-format clang-format
  want_cmd setpriv util-linux
  # The printing test: a private cupsd, lp, and the Generic Text-Only driver.
  want_optional cups-daemon
  want_optional cups-client
  want_optional cups-filters
  want_optional cups-ppdc
  # The save onto a FAT stick: an image made by mkfs.vfat, mounted through FUSE.
  want_optional dosfstools
  want_optional fusefat
}

case $task in
  run) want_program ;;
  test) want_tests ;;
  fuzz)
    want_tests
    want_cmd clang++ clang
    have_pkg libclang-rt-dev || have_pkg libclang-rt-14-dev || want libclang-rt-14-dev
    ;;
  deb)
    want_program
    want dpkg-dev
    want_cmd file file
    want_cmd lintian lintian
    want_cmd groff groff
    ;;
  windows)
    want_cmd cmake cmake
    want_cmd make make
    want g++-mingw-w64-x86-64-posix
    want libz-mingw-w64-dev
    want_cmd dpkg-source dpkg-dev
    want debian-archive-keyring
    want_cmd wine wine
    want wine64
    want_cmd wixl wixl
    want_cmd zip zip
    want_cmd groff groff
    want googletest
    want_cmd tmux tmux
    want_cmd python3 python3
    ;;
  *)
    echo "usage: $0 run|test|fuzz|deb|windows" >&2
    exit 2
    ;;
esac

[ ${#required[@]} -eq 0 ] && [ ${#optional[@]} -eq 0 ] && exit 0

if [ "$(id -u)" = 0 ]; then
  as_root=()
elif have_cmd sudo && sudo -n true 2>/dev/null; then
  as_root=(sudo -n)
else
  all=("${required[@]}" "${optional[@]}")
  echo "K.R.T. ($task) needs these Debian packages: ${all[*]}" >&2
  if have_cmd sudo; then
    echo "Install them with:  sudo apt-get update && sudo apt-get install ${all[*]}" >&2
  else
    echo "Install them as root with:  su -c 'apt-get update && apt-get install ${all[*]}'" >&2
  fi
  [ ${#required[@]} -eq 0 ] && exit 0  # only test extras are missing: those tests skip
  exit 1
fi

# Standard input is not the terminal: apt would switch a terminal on it to raw mode for dpkg,
# and the lines printed meanwhile would run down the screen as a staircase.
apt() {
  DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get -o DPkg::Lock::Timeout=600 "$@" </dev/null
}
known() { apt-cache show --no-all-versions "$1" >/dev/null 2>&1; }

# A fresh system has no package lists; a stale one may not know a package yet.
for package in "${required[@]}" "${optional[@]}"; do
  if ! known "$package"; then
    echo "K.R.T.: updating the package lists (apt-get update) ..."
    apt update -q | sed -n 's/^\(Err\|W\|E\):/  &/p'
    break
  fi
done

# Shows each package as it is unpacked and set up, so a long install is never silent.
install() {
  echo "K.R.T.: installing $* (and what they need) ..."
  apt install -y -q --no-install-recommends "$@" | sed -un 's/^Setting up \([^ ]*\).*/  set up \1/p'
}

if [ ${#required[@]} -gt 0 ]; then
  missing=()
  for package in "${required[@]}"; do known "$package" || missing+=("$package"); done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "K.R.T.: apt knows no package ${missing[*]}; check /etc/apt/sources.list*" >&2
    exit 1
  fi
  install "${required[@]}"
fi
if [ ${#optional[@]} -gt 0 ]; then
  available=()
  for package in "${optional[@]}"; do known "$package" && available+=("$package"); done
  if [ ${#available[@]} -gt 0 ] && ! install "${available[@]}"; then
    echo "K.R.T.: could not install ${available[*]}; the tests that need them will skip" >&2
  fi
fi
echo "K.R.T.: the packages are installed."
