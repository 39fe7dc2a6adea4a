#!/usr/bin/env bash
# start|stop an Xvfb for the window tests: xvfb_fixture.sh start DISPLAY PIDFILE
# Start reports success only once its own server holds the display; stop returns once the
# server is gone, so a run right after another never finds the last one's display.
set -euo pipefail
number=${2#:}
lock=/tmp/.X${number}-lock
socket=/tmp/.X11-unix/X${number}
case "$1" in
  start)
    # A run that was interrupted never stopped its server: its pid file still names it.
    if [ -f "$3" ]; then
      old=$(cat "$3")
      if [ "$(cat "/proc/$old/comm" 2>/dev/null)" = Xvfb ]; then kill "$old" 2>/dev/null || true; fi
    fi
    rm -f "$3"
    # A server of an earlier run may still be going away.
    for _ in $(seq 50); do
      [ -e "$lock" ] || break
      sleep 0.1
    done
    setsid Xvfb "$2" -screen 0 1280x800x24 -nolisten tcp < /dev/null > /dev/null 2>&1 &
    pid=$!
    echo "$pid" > "$3"
    for _ in $(seq 100); do
      if ! kill -0 "$pid" 2>/dev/null; then
        echo "Xvfb $2 did not start (is the display number taken? see $lock)" >&2
        exit 1
      fi
      if [ -e "$socket" ] && [ "$(tr -d ' \n' < "$lock" 2>/dev/null)" = "$pid" ]; then exit 0; fi
      sleep 0.1
    done
    echo "Xvfb $2 did not come up in 10 s" >&2
    exit 1 ;;
  stop)
    if [ -f "$3" ]; then
      pid=$(cat "$3")
      kill "$pid" 2>/dev/null || true
      for _ in $(seq 50); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
      done
    fi
    rm -f "$3" ;;
esac
