#!/bin/sh
# Removes what `make install` put under DESTDIR/PREFIX. The list of files comes from installing
# the same build into a scratch directory, so it is right even when the install manifest is gone.
# Usage: uninstall.sh BUILD_DIR PREFIX  (DESTDIR from the environment, as for make install)
set -eu
build=$1
prefix=$2
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
DESTDIR=$stage cmake --install "$build" --prefix "$prefix" >/dev/null
(cd "$stage" && find . ! -type d) | while read -r file; do
  target=${DESTDIR:-}${file#.}
  if [ -e "$target" ] || [ -L "$target" ]; then
    rm -f -- "$target"
    echo "removed $target"
  fi
done
# The package's own documentation folder, if now empty.
(cd "$stage" && find . -mindepth 1 -type d -name krt) | while read -r folder; do
  rmdir -- "${DESTDIR:-}${folder#.}" 2>/dev/null || true
done
