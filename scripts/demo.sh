#!/usr/bin/env bash
# Installs what is missing, builds Velmora, starts the demo host (an SSH server on 127.0.0.1 with a
# demo user and five servers) and the update service, and runs Velmora against them, logged in.
#
#   demo.sh          Velmora from the build folder; the update service reports this same version
#   demo.sh update   the self-update for real: this version is installed in a scratch prefix
#                    (DEMO_DIR/prefix) and started from there; the update service offers a newer one
#                    (this build stamped with the next version) with its installer. Confirm "New
#                    version found": the installer replaces the program in the prefix and starts it
#                    (its About page shows the new version).
#
# Velmora keeps its local files (saved login, config.ini, known_hosts) in a demo folder of its own,
# so a saved login of yours is left alone. Settings, all optional:
#   VELMORA_BUILD_DIR  build folder (default build-demo)
#   VELMORA_DEMO_DIR   demo folder: host state, update service, Velmora's files (default BUILD_DIR/demo)
#   VELMORA_TEST_USER  the host user the demo logs in as (default quarryman)
set -euo pipefail
cd "$(dirname "$0")/.."

MODE=${1:-run}
case $MODE in
run | update) ;;
*)
    echo "usage: $0 [update]" >&2
    exit 2
    ;;
esac

bash scripts/install-deps.sh

BUILD_DIR=${VELMORA_BUILD_DIR:-build-demo}
DEMO_DIR=${VELMORA_DEMO_DIR:-$PWD/$BUILD_DIR/demo}
HOST_STATE="$DEMO_DIR/host"
UPDATE_DIR="$DEMO_DIR/update"
DATA_HOME="$DEMO_DIR/data"
mkdir -p "$DEMO_DIR" "$UPDATE_DIR"

# The update service's CA comes first: the program is built to ask that service and trust it. The
# same service serves the player heads.
bash tools/update-service/demo-service.sh ca "$UPDATE_DIR"
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMORA_BUILD_TESTS=OFF \
    -DVELMORA_UPDATE_SERVICE_URL=https://127.0.0.1:47443/ -DVELMORA_UPDATE_CA_FILE="$UPDATE_DIR/ca.pem" \
    -DVELMORA_PLAYER_HEAD_URL=https://127.0.0.1:47443 -DVELMORA_PLAYER_HEAD_CA_FILE="$UPDATE_DIR/ca.pem"
cmake --build "$BUILD_DIR" -j "$(nproc)" --target velmora velmora-update-service velmora-installer

PROGRAM="$BUILD_DIR/src/velmora"
VERSION=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$BUILD_DIR/CMakeCache.txt")
SERVED_VERSION=$VERSION
SERVED_INSTALLER=""
if [ "$MODE" = update ]; then
    # This version, installed afresh in the scratch prefix: the update goes where the running copy is.
    PREFIX="$DEMO_DIR/prefix"
    rm -rf "$PREFIX"
    "$BUILD_DIR/velmora-download.run" --prefix "$PREFIX"
    PROGRAM="$PREFIX/bin/velmora"
    # The next version has the same length, so the program can be stamped with it in place.
    IFS=. read -r major minor maintenance build <<<"$VERSION"
    SERVED_VERSION="$major.$minor.$((maintenance + 1)).$build"
    [ "${#SERVED_VERSION}" -eq "${#VERSION}" ] || SERVED_VERSION="$major.$minor.$maintenance.$((build + 1))"
    SERVED_INSTALLER="$UPDATE_DIR/velmora-download.run"
    bash packaging/make-installer.sh --as-version "$SERVED_VERSION" "$BUILD_DIR/packaging/installer-stage" \
        "$SERVED_INSTALLER" "$VERSION"
    echo "The update service offers version $SERVED_VERSION over the installed $VERSION."
fi

echo "Starting the demo host..."
bash tests/host/start.sh "$HOST_STATE"
bash tests/host/reset-tree.sh "$HOST_STATE" --demo
# shellcheck source=/dev/null
. "$HOST_STATE/host.env"

bash tools/update-service/demo-service.sh start "$UPDATE_DIR" "$BUILD_DIR/tools/update-service/velmora-update-service" \
    "$SERVED_VERSION" "$SERVED_INSTALLER"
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

# The downloaded installer goes to a temporary folder of the demo's own.
TEMP_DIR="$DEMO_DIR/tmp"
mkdir -p "$TEMP_DIR"

echo "Velmora logs in to $VELMORA_USER@$VELMORA_HOST:$VELMORA_PORT (password $VELMORA_PASSWORD)."
echo "Its local files are in $APP_DATA. Stop the demo host with: bash tests/host/stop.sh $HOST_STATE"
LAUNCH=()
if [ -z "${DISPLAY:-}" ]; then
    echo "No DISPLAY is set: running Velmora under xvfb-run -a, on a virtual screen that nobody sees."
    echo "Set DISPLAY (or use a desktop session) to see the window."
    LAUNCH=(xvfb-run -a)
fi
# After an update the program ends once it has started the installer, which then becomes the new
# version: the services (and the virtual screen) stay while either runs.
RUN='"$1"
status=$?
[ -z "$2" ] || while pgrep -u "$(id -u)" -f "$2" >/dev/null; do sleep 1; done
exit $status'
HANDOVER=""
[ "$MODE" = run ] || HANDOVER="^(/bin/sh )?$TEMP_DIR/velmora-download\.run|^$PROGRAM\$"
XDG_DATA_HOME="$DATA_HOME" TMPDIR="$TEMP_DIR" "${LAUNCH[@]}" bash -c "$RUN" demo "$PROGRAM" "$HANDOVER"
[ "$MODE" = run ] || echo "Installed in $PREFIX now: $("$PROGRAM" --version)"
