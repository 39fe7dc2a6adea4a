#!/usr/bin/env bash
# start|stop an Xvfb for the window tests: xvfb_fixture.sh start DISPLAY PIDFILE
set -euo pipefail
case "$1" in
  start)
    rm -f "$3"
    setsid Xvfb "$2" -screen 0 1280x800x24 -nolisten tcp < /dev/null > /dev/null 2>&1 &
    echo $! > "$3"
    for _ in $(seq 50); do
      [ -e "/tmp/.X11-unix/X${2#:}" ] && exit 0
      sleep 0.1
    done
    echo "Xvfb $2 did not start (is the display number taken?)" >&2
    exit 1 ;;
  stop)
    [ -f "$3" ] && kill "$(cat "$3")" 2>/dev/null || true
    rm -f "$3" ;;
esac
