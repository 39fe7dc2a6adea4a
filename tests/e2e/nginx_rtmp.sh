#!/usr/bin/env bash
# Starts or stops a private nginx with the RTMP module for the media tests:
#   nginx_rtmp.sh start DIR [ADDR] [GATE]
#                                    one "live" application on ADDR:6665 (publishing)
#                                    and ADDR:1935 (playing); ADDR defaults to 127.0.0.1;
#                                    with GATE (http://127.0.0.1:PORT) every publish and
#                                    play is first asked of RoomServer's media gate, and
#                                    asked again every 3 s while it runs (a refusal ends it)
#   nginx_rtmp.sh stop DIR           stops the nginx started with DIR
# Everything (config, pid, logs) lives in DIR. When a port is already taken by another
# process the start fails with a message naming it, instead of testing someone else's
# server.
set -euo pipefail

usage() { sed -n '2,12p' "$0" | sed 's/^# \{0,1\}//'; }
[ "${1:-}" = "--help" ] && { usage; exit 0; }
[ $# -ge 2 ] || { usage >&2; exit 2; }
action=$1
dir=$(mkdir -p "$2" && cd "$2" && pwd)
addr=${3:-127.0.0.1}
gate=${4:-}
module=/usr/lib/nginx/modules/ngx_rtmp_module.so
pidfile=$dir/nginx.pid

port_taken() {
  # ss prints a listening socket on addr:port (or on every address) when it is taken.
  ss -Hltn "sport = :$1" | awk '{print $4}' | grep -Eq "^($addr|0\.0\.0\.0|\*|\[::\]):$1$"
}

stop_nginx() {
  [ -f "$pidfile" ] || return 0
  local pid
  pid=$(cat "$pidfile" 2>/dev/null || true)
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
    # Fast shutdown (TERM), not a graceful one: a graceful worker keeps serving the open
    # RTMP sessions, and a test that restarts the server needs them cut.
    local workers
    workers=$(ps -o pid= --ppid "$pid" 2>/dev/null || true)
    kill -TERM "$pid" 2>/dev/null || true
    for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    for p in $pid $workers; do kill -KILL "$p" 2>/dev/null || true; done
    # The ports are free only once every one of them is gone.
    for p in $pid $workers; do
      for _ in $(seq 1 40); do kill -0 "$p" 2>/dev/null || break; sleep 0.05; done
    done
  fi
  rm -f "$pidfile"
}

case "$action" in
  start)
    [ -f "$module" ] || { echo "nginx_rtmp: $module missing (install libnginx-mod-rtmp)" >&2; exit 1; }
    command -v nginx >/dev/null || command -v /usr/sbin/nginx >/dev/null ||
      { echo "nginx_rtmp: nginx missing (install nginx-light)" >&2; exit 1; }
    stop_nginx
    for port in 6665 1935; do
      if port_taken "$port"; then
        echo "nginx_rtmp: $addr:$port is already in use by another process:" >&2
        ss -Hltnp "sport = :$port" >&2 || true
        echo "nginx_rtmp: stop it (or your own nginx) before running the media tests" >&2
        exit 1
      fi
    done
    mkdir -p "$dir/logs" "$dir/tmp"
    callbacks=""
    if [ -n "$gate" ]; then
      callbacks="on_publish $gate/on_publish; on_play $gate/on_play; on_update $gate/on_update;"
      callbacks="$callbacks notify_update_timeout 3s; notify_method post;"
    fi
    cat >"$dir/nginx.conf" <<CONF
load_module $module;
daemon off;
worker_processes 1;
pid $pidfile;
error_log $dir/logs/error.log warn;
events { worker_connections 1024; }
rtmp {
  server {
    listen $addr:6665;
    listen $addr:1935;
    chunk_size 4096;
    application live {
      live on;
      drop_idle_publisher 5s;
      $callbacks
    }
  }
}
CONF
    nginx_bin=$(command -v nginx || echo /usr/sbin/nginx)
    "$nginx_bin" -p "$dir" -c "$dir/nginx.conf" -g "" </dev/null >"$dir/logs/stdout.log" 2>&1 &
    echo $! >"$pidfile"
    for _ in $(seq 1 100); do
      if port_taken 6665 && port_taken 1935; then exit 0; fi
      if ! kill -0 "$(cat "$pidfile")" 2>/dev/null; then break; fi
      sleep 0.05
    done
    echo "nginx_rtmp: nginx did not come up; its log:" >&2
    cat "$dir/logs/stdout.log" "$dir/logs/error.log" >&2 2>/dev/null || true
    stop_nginx
    exit 1
    ;;
  stop)
    stop_nginx
    ;;
  *)
    usage >&2
    exit 2
    ;;
esac
