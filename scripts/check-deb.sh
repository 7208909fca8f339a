#!/bin/sh
# Checks a built Debian package with lintian: errors fail, warnings are shown.
# Usage: check-deb.sh PACKAGE.deb
set -eu
deb=$1
echo "Package: $deb"
dpkg-deb --field "$deb" Package Version Architecture Depends | sed 's/^/  /'
# lintian leaves database files in its TMPDIR: give it one of its own.
scratch=$(mktemp -d "${TMPDIR:-/tmp}/krt-lintian-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
trap 'exit 1' HUP INT TERM
# lintian refuses to run as root unless told that this is meant.
output=$(TMPDIR=$scratch lintian --allow-root --fail-on error "$deb" 2>&1) && status=0 || status=$?
if [ -n "$output" ]; then
  printf '%s\n' "$output"
else
  echo "lintian: no complaints"
fi
exit $status
