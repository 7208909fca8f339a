#!/usr/bin/env bash
# Runs a Windows program under wine in the prefix given first (made on first use, once even
# when several runs start together), without wine's debug output and without the dialogs
# that offer to download Mono and Gecko. The wine server stays a minute after the last program
# ended, so the next start takes a second or two instead of half a minute.
# Usage: wine-run.sh PREFIX PROGRAM.exe [ARGUMENTS...]
set -euo pipefail
export WINEPREFIX=$1
shift
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
mkdir -p "$WINEPREFIX"
(
  flock 9
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    wineboot --init >/dev/null 2>&1 || true
    wineserver --wait
  fi
) 9>"$WINEPREFIX.lock"
wineserver --persistent=60 >/dev/null 2>&1 || true
# The prefix's own processes (services.exe and its kin) start with the first program and stay a
# while after the last one ends. Started by the program, they would inherit its standard
# handles and keep a caller's pipes open for a minute after it ended; started here, they have
# none. Where they run already, this costs a quarter of a second.
wine cmd /c exit 0 </dev/null >/dev/null 2>&1 || true
exec wine "$@"
