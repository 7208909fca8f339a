#!/usr/bin/env bash
# Installs what building and testing K.R.T. needs on Debian, when something is missing.
# Without root (or sudo) it names the missing packages instead.
set -euo pipefail

need=()
have_cmd() { command -v "$1" >/dev/null 2>&1; }
have_pkg() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }

have_cmd cmake || need+=(cmake)
have_cmd g++ || need+=(g++)
have_cmd make || need+=(make)
have_cmd tmux || need+=(tmux)
have_cmd python3 || need+=(python3)
have_pkg libncurses-dev || need+=(libncurses-dev)
have_pkg libgtest-dev || need+=(libgtest-dev)
have_pkg libbenchmark-dev || need+=(libbenchmark-dev)
have_cmd locale || need+=(locales)
have_cmd valgrind || need+=(valgrind)
if [ "${KRT_NEED_CLANG:-0}" = 1 ]; then
  have_cmd clang++ || need+=(clang)
  have_pkg libclang-rt-dev || have_pkg libclang-rt-14-dev || need+=(libclang-rt-14-dev)
fi

[ ${#need[@]} -eq 0 ] && exit 0

if [ "$(id -u)" = 0 ]; then
  sudo=()
elif have_cmd sudo && sudo -n true 2>/dev/null; then
  sudo=(sudo -n)
else
  echo "K.R.T. needs these Debian packages: ${need[*]}" >&2
  echo "Install them with: sudo apt-get install ${need[*]}" >&2
  exit 1
fi
echo "Installing: ${need[*]}"
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "${need[@]}" >/dev/null
