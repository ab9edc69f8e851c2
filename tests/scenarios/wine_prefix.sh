#!/bin/sh
# Makes the Wine prefix the Windows rows run in and keeps its server up for
# the whole run ("start"), and stops that server when the run is over
# ("stop"), so that nothing outlives the tests.
set -e
export WINEPREFIX="$2" WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml= LANG=C.UTF-8
unset DISPLAY
case "$1" in
  start)
    wineserver -p </dev/null >/dev/null 2>&1
    wineboot --init </dev/null >/dev/null 2>&1
    ;;
  stop)
    wineserver -k 2>/dev/null || true
    wineserver -w 2>/dev/null || true
    ;;
esac
