#!/bin/sh
# Starts (start) or stops (stop) the Wine server that every test of the
# Windows build runs under. One long-lived server, with its output and the
# output of the processes wineboot leaves behind sent to /dev/null, keeps
# CTest from waiting on pipes that background Wine processes hold open.
# Usage: fixture.sh start|stop WINESERVER WINE   (WINEPREFIX etc. in the environment)
set -eu
action=$1 server=$2 wine=$3
case $action in
  start)
    "$server" -p60 </dev/null >/dev/null 2>&1
    "$wine" wineboot -i </dev/null >/dev/null 2>&1
    ;;
  stop)
    "$server" -k </dev/null >/dev/null 2>&1 || true
    ;;
  *)
    echo "usage: $0 start|stop WINESERVER WINE" >&2
    exit 2
    ;;
esac
