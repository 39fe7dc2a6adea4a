#!/usr/bin/env bash
# The Debian packages as a user gets them: scripts/package builds and checks them (lintian,
# appstreamcli), they are unpacked into a scratch root with dpkg -x, the packaged RoomServer
# runs with the packaged configuration (only its state paths and addresses moved into the
# scratch root, since there is no systemd here to make /var/lib/roomserver), the packaged
# roomcli logs in to it, and the packaged RoomClient, started under Xvfb with an empty home,
# seeds the user's program folder from the shipped files.
#   package_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
src=$1
build=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/rc-package.XXXXXX")
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "package test: $*" >&2; exit 1; }
# Polls until the command succeeds, for at most $1 seconds.
wait_for() {
  local seconds=$1; shift
  for ((i = 0; i < seconds * 10; i++)); do
    if "$@"; then return 0; fi
    sleep 0.1
  done
  return 1
}

mapfile -t debs < <("$src/scripts/package" --no-build "$build" "$work/debs" | grep '\.deb$')
client_deb=$(printf '%s\n' "${debs[@]}" | grep '/roomclient_' || true)
server_deb=$(printf '%s\n' "${debs[@]}" | grep '/roomserver_' || true)
[ -n "$client_deb" ] || fail "no roomclient package made"
[ -n "$server_deb" ] || fail "no roomserver package made"

# What item of each package must be there.
contents=$( (dpkg-deb -c "$client_deb"; dpkg-deb -c "$server_deb") | awk '{print $NF}')
for f in ./usr/bin/RoomClient ./usr/share/roomclient/Config.ini \
         ./usr/share/applications/net.roomclient.RoomClient.desktop \
         ./usr/share/metainfo/net.roomclient.RoomClient.metainfo.xml \
         ./usr/share/icons/hicolor/48x48/apps/roomclient.png ./usr/share/man/man1/RoomClient.1.gz \
         ./usr/share/doc/roomclient/copyright ./usr/sbin/RoomServer ./usr/bin/roomcli \
         ./lib/systemd/system/roomserver.service ./etc/roomserver/roomserver.ini \
         ./etc/roomserver/nginx-rtmp.conf ./usr/lib/sysusers.d/roomserver.conf \
         ./usr/share/man/man8/RoomServer.8.gz ./usr/share/man/man1/roomcli.1.gz; do
  grep -qxF "$f" <<< "$contents" || fail "$f is missing from the packages"
done
dpkg-deb -I "$server_deb" conffiles | grep -qx /etc/roomserver/roomserver.ini || fail "the configuration is no conffile"

root=$work/root
dpkg -x "$client_deb" "$root"
dpkg -x "$server_deb" "$root"
unit=$root/lib/systemd/system/roomserver.service
for key in ProtectSystem=strict PrivateTmp=yes NoNewPrivileges=yes StateDirectory=roomserver User=roomserver; do
  grep -qx "$key" "$unit" || fail "the unit lacks $key"
done

# The packaged server with its packaged configuration. A random loopback address keeps its
# UDP ports apart from other tests'; the HTTP ports are turned off for the same reason.
address=127.$((100 + RANDOM % 100)).$((RANDOM % 250 + 1)).$((RANDOM % 250 + 2))
state=$work/var/lib/roomserver
mkdir -p "$state"
sed -e "s|^BindAddress=.*|BindAddress=$address|" -e "s|/var/lib/roomserver|$state|" \
    -e "s|^MediaGatePort=.*|MediaGatePort=0|" -e "s|^ProfilePort=.*|ProfilePort=0|" \
    "$root/etc/roomserver/roomserver.ini" > "$work/roomserver.ini"
grep -q "^Database=$state/roomserver.db$" "$work/roomserver.ini" || fail "the packaged configuration names no database in the state directory"
"$root/usr/sbin/RoomServer" --init-demo "$state/roomserver.db" --password pkg-pass --iterations 1000 > "$work/users.txt"
"$root/usr/sbin/RoomServer" --config "$work/roomserver.ini" > "$work/server.log" 2>&1 &
pids+=($!)
wait_for 30 grep -q "listening on" "$work/server.log" || { cat "$work/server.log" >&2; fail "the packaged server did not start"; }

"$root/usr/bin/roomcli" --server "$address" --seconds 1 login 10002 pkg-pass > "$work/roomcli.log" 2>&1 ||
  { cat "$work/roomcli.log" "$work/server.log" >&2; fail "the packaged roomcli could not log in"; }
if "$root/usr/bin/roomcli" --server "$address" --seconds 1 login 10002 wrong > /dev/null 2>&1; then
  fail "a wrong password logged in"
fi

# The packaged client with an empty home: it seeds its folder and shows the login dialog.
home=$work/home
mkdir -p "$home"
# Xvfb picks a free display itself and says which.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3> "$work/display" > "$work/xvfb.log" 2>&1 &
pids+=($!)
wait_for 20 test -s "$work/display" || fail "Xvfb did not start"
display=:$(head -n1 "$work/display")
(
  cd "$work"
  env -i PATH=/usr/bin:/bin HOME="$home" DISPLAY="$display" QTWEBENGINE_DISABLE_SANDBOX=1 \
    QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu "$root/usr/bin/RoomClient" > "$work/client.log" 2>&1
) &
pids+=($!)
folder=$home/.local/share/roomclient
wait_for 60 test -s "$folder/.shipped" || { cat "$work/client.log" >&2; fail "the client did not seed $folder"; }
cmp -s "$folder/Config.ini" "$root/usr/share/roomclient/Config.ini" || fail "Config.ini was not copied"
test -w "$folder/Config.ini" || fail "the user's Config.ini is not writable"
test -f "$folder/Picture/Login.png" || fail "the pictures were not copied"
# Still running: the seeded folder was good enough to start with.
sleep 0.5
kill -0 "${pids[-1]}" 2>/dev/null || { cat "$work/client.log" >&2; fail "the client ended at start"; }
echo "package test: packages built, checked, unpacked; server, roomcli and client ran from them"
