#!/usr/bin/env bash
# Installs what is missing, builds Velmora, starts the demo host (an SSH server on 127.0.0.1 with a
# demo user and five servers) and the update service, and runs Velmora against them, logged in.
#
# Velmora keeps its local files (saved login, config.ini, known_hosts) in a demo folder of its own,
# so a saved login of yours is left alone. Settings, all optional:
#   VELMORA_BUILD_DIR  build folder (default build-demo)
#   VELMORA_DEMO_DIR   demo folder: host state, update service, Velmora's files (default BUILD_DIR/demo)
#   VELMORA_TEST_USER  the host user the demo logs in as (default quarryman)
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

BUILD_DIR=${VELMORA_BUILD_DIR:-build-demo}
DEMO_DIR=${VELMORA_DEMO_DIR:-$PWD/$BUILD_DIR/demo}
HOST_STATE="$DEMO_DIR/host"
UPDATE_DIR="$DEMO_DIR/update"
DATA_HOME="$DEMO_DIR/data"
mkdir -p "$DEMO_DIR" "$UPDATE_DIR"

# The update service's CA comes first: the program is built to trust it.
bash tools/update-service/demo-service.sh ca "$UPDATE_DIR"
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMORA_BUILD_TESTS=OFF \
    -DVELMORA_UPDATE_CA_FILE="$UPDATE_DIR/ca.pem"
cmake --build "$BUILD_DIR" -j "$(nproc)" --target velmora velmora-update-service

echo "Starting the demo host..."
bash tests/host/start.sh "$HOST_STATE"
bash tests/host/reset-tree.sh "$HOST_STATE" --demo
# shellcheck source=/dev/null
. "$HOST_STATE/host.env"

bash tools/update-service/demo-service.sh start "$UPDATE_DIR" "$BUILD_DIR/tools/update-service/velmora-update-service" 1.11.4
trap 'bash tools/update-service/demo-service.sh stop "$UPDATE_DIR"' EXIT

# The saved credentials login of the demo host, as a successful login leaves it: the program starts
# straight into its main window. Folder and file are private to the user, as the program keeps them.
APP_DATA="$DATA_HOME/Orvane/Velmora"
mkdir -p "$APP_DATA"
chmod 700 "$DATA_HOME/Orvane" "$APP_DATA"
umask 077
cat >"$APP_DATA/login.ini" <<INI
[Login]
Host=$VELMORA_HOST
Port=$VELMORA_PORT
Username=$VELMORA_USER
Password=$VELMORA_PASSWORD
INI
chmod 600 "$APP_DATA/login.ini"

echo "Velmora logs in to $VELMORA_USER@$VELMORA_HOST:$VELMORA_PORT (password $VELMORA_PASSWORD)."
echo "Its local files are in $APP_DATA. Stop the demo host with: bash tests/host/stop.sh $HOST_STATE"
if [ -n "${DISPLAY:-}" ]; then
    XDG_DATA_HOME="$DATA_HOME" "$BUILD_DIR/src/velmora"
else
    echo "No DISPLAY is set: running Velmora under xvfb-run -a, on a virtual screen that nobody sees."
    echo "Set DISPLAY (or use a desktop session) to see the window."
    XDG_DATA_HOME="$DATA_HOME" xvfb-run -a "$BUILD_DIR/src/velmora"
fi
