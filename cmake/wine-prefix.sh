#!/bin/sh
# Creates the test run's Wine prefix and keeps its server and its desktop
# running, or stops them:
#   wine-prefix.sh start PREFIX DESKTOP_KEEPER
#   wine-prefix.sh stop PREFIX
# Both are started before any test program, with no handle of the caller:
# Wine's desktop process (explorer.exe) inherits the standard handles of the
# program that starts it, and a test whose output is read through a pipe
# would then wait for it. DESKTOP_KEEPER keeps that desktop from ending
# between two tests.
set -eu
action=$1
prefix=$2
export WINEPREFIX="$prefix" WINEDEBUG=-all LANG=C.UTF-8 LC_ALL=C.UTF-8 WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
case "$action" in
  start)
    keeper=$3
    if ! command -v wine >/dev/null 2>&1; then
      echo "wine is not installed: the Windows tests cannot run" >&2
      exit 1
    fi
    wineserver -k >/dev/null 2>&1 || true
    rm -rf "$prefix"
    mkdir -p "$prefix"
    wineserver -p </dev/null >/dev/null 2>&1
    wineboot -i </dev/null >/dev/null 2>&1
    # Fails unless Wine can run a program at all.
    wine cmd /c exit 0 </dev/null >/dev/null 2>&1
    # Wine's drive Z: is the root of the file system.
    ready="$prefix/desktop-kept"
    wine "$keeper" "Z:$ready" </dev/null >/dev/null 2>&1 &
    keeper_pid=$!
    waited=0
    until [ -e "$ready" ]; do
      if ! kill -0 "$keeper_pid" 2>/dev/null || [ "$waited" -ge 600 ]; then
        echo "the Wine desktop could not be kept open" >&2
        exit 1
      fi
      sleep 0.1
      waited=$((waited + 1))
    done
    ;;
  stop)
    wineserver -k >/dev/null 2>&1 || true
    ;;
  *)
    echo "usage: wine-prefix.sh start PREFIX DESKTOP_KEEPER | stop PREFIX" >&2
    exit 2
    ;;
esac
