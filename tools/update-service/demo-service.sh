#!/usr/bin/env bash
# Runs the update service for the demo on 127.0.0.1:47443 (configure Velmora with
# -DVELMORA_UPDATE_SERVICE_URL=https://127.0.0.1:47443/ to ask it).
# It also serves the player heads of the demo's players at /helm/NAME (drawn into DIR/heads at start).
#   demo-service.sh ca DIR                 make DIR/ca.pem etc. once (configure Velmora with
#                                          -DVELMORA_UPDATE_CA_FILE=DIR/ca.pem so it trusts them)
#   demo-service.sh start DIR SERVICE_BIN [VERSION [INSTALLER]]
#                                          start it in the background (pid in DIR/service.pid); with an
#                                          installer (velmora-download.run) it offers that for download
#   demo-service.sh stop DIR               stop it
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cmd=${1:-}
dir=${2:-}
[ -n "$cmd" ] && [ -n "$dir" ] || { echo "usage: $0 ca|start|stop DIR [SERVICE_BIN [VERSION [INSTALLER]]]" >&2; exit 2; }

case $cmd in
ca)
    # Kept when present: the built program names this CA file.
    [ -f "$dir/ca.pem" ] && [ -f "$dir/server.pem" ] || bash "$here/make-test-ca.sh" "$dir"
    ;;
start)
    bin=${3:?service binary needed}
    version=${4:-1.11.4}
    installer=${5:-}
    offer=()
    if [ -n "$installer" ]; then
        offer=(--updateurl "https://127.0.0.1:{port}/installer" --installer "$(realpath "$installer")")
    fi
    bash "$0" ca "$dir"
    bash "$0" stop "$dir"
    "$bin" --port 47443 --cert "$dir/server.pem" --key "$dir/server.key" --version "$version" "${offer[@]}" \
        --requestLog "$dir/last-request.json" --heads "$dir/heads" --drawHeads Alex,Steve,Griefer42,Notch \
        >"$dir/service.log" 2>&1 &
    echo $! >"$dir/service.pid"
    for _ in $(seq 50); do
        grep -q "listening on" "$dir/service.log" 2>/dev/null && exit 0
        kill -0 "$(cat "$dir/service.pid")" 2>/dev/null || break
        sleep 0.1
    done
    echo "the update service did not start:" >&2
    cat "$dir/service.log" >&2
    exit 1
    ;;
stop)
    if [ -f "$dir/service.pid" ]; then
        kill "$(cat "$dir/service.pid")" 2>/dev/null || true
        rm -f "$dir/service.pid"
    fi
    ;;
*)
    echo "usage: $0 ca|start|stop DIR [SERVICE_BIN [VERSION [INSTALLER]]]" >&2
    exit 2
    ;;
esac
