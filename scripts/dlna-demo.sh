#!/bin/bash
# Runs the reference host against a media server, as root: a private network
# namespace for the host, joined by a veth pair to a second one in which
# Debian's minidlna serves the library fixture; nothing leaves the two. The
# host gets the words given (none: it reads them from standard input, typed
# by hand) with --net on its end of the pair; minidlna then ends with SIGTERM
# and both namespaces go.
#
#   bash scripts/dlna-demo.sh dlna on wait 3000 servers browse 1 quit
#
# METANAV_HOST and METANAV_LIBRARY name another host binary or folder.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
host=${METANAV_HOST:-$here/build/default/host/metanav-host}
library=${METANAV_LIBRARY:-$here/build/default/fixtures/library}

need() { command -v "$1" >/dev/null 2>&1 || { echo "dlna-demo: $1 is missing: install the Debian package $2 (bash scripts/deps.sh)" >&2; exit 1; }; }
need ip iproute2
need unshare util-linux
need nsenter util-linux
need minidlnad minidlna
need curl curl
[ "$(id -u)" -eq 0 ] || { echo "dlna-demo: needs root, to make network namespaces" >&2; exit 1; }
[ -x "$host" ] || { echo "dlna-demo: no host at $host (cmake --build --preset default)" >&2; exit 1; }
[ -d "$library" ] || { echo "dlna-demo: no library at $library (cmake --build --preset default)" >&2; exit 1; }

# The rest runs in the host's own namespace.
if [ -z "${DLNA_DEMO_INSIDE:-}" ]; then
  exec unshare -n env DLNA_DEMO_INSIDE=1 bash "$0" "$@"
fi

work=$(mktemp -d /tmp/metanav_dlna_demo_XXXXXX)
holder=""
server=""
finish() {
  [ -z "$server" ] || { kill -TERM "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; }
  [ -z "$holder" ] || { kill -KILL "$holder" 2>/dev/null || true; wait "$holder" 2>/dev/null || true; }
  rm -rf "$work"
}
trap finish EXIT

# Fresh links hold their IPv6 addresses as tentative until duplicate
# detection is done; on a link of two ends there is nothing to detect.
nodad='echo 0 > /proc/sys/net/ipv6/conf/all/accept_dad; echo 0 > /proc/sys/net/ipv6/conf/default/accept_dad'
sh -c "$nodad"
unshare -n sh -c "$nodad; exec sleep infinity" &
holder=$!
for _ in $(seq 50); do
  [ "$(readlink /proc/$holder/ns/net)" != "$(readlink /proc/self/ns/net)" ] && break
  sleep 0.02
done
ip link set lo up
ip link add mndemo0 type veth peer name mndemo1
ip link set mndemo1 netns "$holder"
ip addr add 169.254.78.1/16 dev mndemo0
ip link set mndemo0 multicast on up
ip route add 239.0.0.0/8 dev mndemo0
nsenter -t "$holder" -n sh -c 'ip link set lo up && ip addr add 169.254.78.2/16 dev mndemo1 &&
  ip link set mndemo1 multicast on up && ip route add 239.0.0.0/8 dev mndemo1'

mkdir -p "$work/db" "$work/log"
cat > "$work/minidlna.conf" <<CONF
media_dir=$library
db_dir=$work/db
log_dir=$work/log
port=8200
network_interface=mndemo1
friendly_name=metanav demo
uuid=4d696e69-444c-164e-9d41-6d6e6c616202
inotify=no
notify_interval=900
CONF
nsenter -t "$holder" -n minidlnad -f "$work/minidlna.conf" -d -P "$work/minidlna.pid" > "$work/minidlna.out" 2>&1 &
server=$!
for _ in $(seq 600); do
  if grep -q "Scanning $library finished" "$work/minidlna.out" &&
     curl -sf -o /dev/null --max-time 2 http://169.254.78.2:8200/rootDesc.xml; then
    break
  fi
  kill -0 "$server" 2>/dev/null || { cat "$work/minidlna.out" >&2; echo "dlna-demo: minidlna ended" >&2; exit 1; }
  sleep 0.1
done

status=0
"$host" -q --net mndemo0 "$@" || status=$?
exit "$status"
