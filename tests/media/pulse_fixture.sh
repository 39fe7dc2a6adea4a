#!/usr/bin/env bash
# A private PulseAudio daemon with a null sink for the audio tests.
#   pulse_fixture.sh start DIR   start it; its socket is DIR/native (PULSE_SERVER=unix:DIR/native)
#   pulse_fixture.sh stop DIR    stop it and remove DIR
# The daemon runs as the current user (root too) with its runtime, state and config in DIR,
# so it never touches a desktop's own sound server. The null sink "rc_null" is the default
# sink and its monitor "rc_null.monitor" the default source: what is played can be recorded.
set -euo pipefail

usage() { sed -n '2,7p' "$0" | sed 's/^# \{0,1\}//'; }
[ "${1:-}" = "--help" ] && { usage; exit 0; }
[ $# -eq 2 ] || { usage >&2; exit 2; }
cmd=$1
dir=$2

stop_daemon() {
  [ -f "$dir/pid" ] || return 0
  local pid
  pid=$(cat "$dir/pid")
  if kill -0 "$pid" 2>/dev/null; then
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$pid" 2>/dev/null || true
  fi
  rm -f "$dir/pid"
}

case $cmd in
  start)
    stop_daemon
    rm -rf "$dir"
    mkdir -p "$dir/runtime" "$dir/state" "$dir/config"
    export HOME=$dir XDG_CONFIG_HOME=$dir/config XDG_RUNTIME_DIR=$dir/runtime
    export PULSE_RUNTIME_PATH=$dir/runtime PULSE_STATE_PATH=$dir/state
    unset PULSE_SERVER
    pulseaudio --daemonize=false --system=false -n --exit-idle-time=-1 --disallow-exit=false \
      --realtime=false --high-priority=false --use-pid-file=false \
      --log-target="file:$dir/pulse.log" \
      --load="module-null-sink sink_name=rc_null rate=44100 channels=2" \
      --load="module-native-protocol-unix socket=$dir/native auth-anonymous=1" \
      </dev/null >/dev/null 2>&1 &
    echo $! >"$dir/pid"
    export PULSE_SERVER=unix:$dir/native
    for _ in $(seq 100); do
      if pactl info >/dev/null 2>&1; then
        pactl set-default-sink rc_null
        pactl set-default-source rc_null.monitor
        echo "PulseAudio null sink ready: PULSE_SERVER=$PULSE_SERVER"
        exit 0
      fi
      kill -0 "$(cat "$dir/pid")" 2>/dev/null || break
      sleep 0.1
    done
    echo "PulseAudio did not start; its log:" >&2
    cat "$dir/pulse.log" >&2 || true
    stop_daemon
    exit 1
    ;;
  stop)
    stop_daemon
    rm -rf "$dir"
    ;;
  *)
    usage >&2
    exit 2
    ;;
esac
