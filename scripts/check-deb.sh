#!/bin/sh
# Checks a built Debian package with lintian: errors fail, warnings are shown.
# Usage: check-deb.sh PACKAGE.deb
set -eu
deb=$1
echo "Package: $deb"
dpkg-deb --field "$deb" Package Version Architecture Depends | sed 's/^/  /'
# lintian refuses to run as root unless told that this is meant.
output=$(lintian --allow-root --fail-on error "$deb" 2>&1) && status=0 || status=$?
if [ -n "$output" ]; then
  printf '%s\n' "$output"
else
  echo "lintian: no complaints"
fi
exit $status
