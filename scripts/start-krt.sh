#!/bin/sh
# Starts the program in the user's address directory, so that saved .KRT files and rescue files
# never land in the source tree, where `git clean` would delete them.
# Usage: start-krt.sh PROGRAM. The directory is $KRT_DIR, else ~/KRT; it is made if missing.
set -eu
program=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
directory=${KRT_DIR:-${HOME:?}/KRT}
if ! mkdir -p -- "$directory"; then
  echo "K.R.T.: Das Adressverzeichnis $directory lässt sich nicht anlegen; KRT_DIR kann ein anderes nennen." >&2
  exit 1
fi
cd -- "$directory"
echo "K.R.T. startet in $(pwd); dort liegen Ihre .KRT-Dateien (KRT_DIR nennt ein anderes Verzeichnis)."
exec "$program"
