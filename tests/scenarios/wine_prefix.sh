#!/bin/sh
# Makes the Wine prefix the Windows rows run in and keeps its server up for
# the whole run ("start"), and stops that server when the run is over
# ("stop"), so that nothing outlives the tests. The server is what makes and
# removes the directories a Windows row asks for, so it runs where only the
# prefix (the rows' scratch folders are within it) and the folder of its
# socket can be written: a broken build can touch nothing else. The server's descriptors go
# to a log beside the prefix, never to the caller's output, which it would
# otherwise hold open. Without the Windows build there is nothing to run
# under Wine, and "start" says so with 77 (skipped).
#   wine_prefix.sh start PREFIX EXE | wine_prefix.sh stop PREFIX
set -e
# Wine runs here in the environment run.py gives every Wine run of the
# tests, wine.env's, and nothing of the caller's but PATH: the server's
# socket folder, fontconfig's caches and the home folder are the prefix's.
if [ "${1:-}" != --own-environment ]; then
  exec env -i PATH="$PATH" "$0" --own-environment "$@"
fi
shift
export WINEPREFIX="$2"
set -a
. "$(dirname "$0")/wine.env"
set +a
log="$WINEPREFIX.log"
case "$1" in
  start)
    if [ ! -f "$3" ]; then
      echo "skipped: no Windows build at $3"
      exit 77
    fi
    mkdir -p "$TMPDIR" "$XDG_CACHE_HOME" "$HOME"
    # A server left by an interrupted run would refuse to let a new one start.
    wineserver -k 2>/dev/null || true
    # The sandbox every shell of the tests runs in (sandbox.py), but that
    # the server outlives this script.
    if ! /usr/bin/python3 "$(dirname "$0")/sandbox.py" --writable "$WINEPREFIX" \
           --chdir "$WINEPREFIX" -- sh -c 'wineserver -p && wineboot --init' \
           </dev/null >"$log" 2>&1; then
      cat "$log"
      exit 1
    fi
    ;;
  stop)
    wineserver -k 2>/dev/null || true
    wineserver -w 2>/dev/null || true
    ;;
esac
