#!/usr/bin/env bash
# Installs what is missing and builds, from a Release build of Velmora:
#   BUILD/package/velmora_<version>_<arch>.deb  the Debian package (sudo apt install ./BUILD/package/velmora_...deb)
#   BUILD/velmora-download.run                 the self-extracting installer the self-update downloads
# Settings, all optional:
#   VELMORA_PACKAGE_BUILD_DIR   build folder (default build-package)
#   VELMORA_UPDATE_SERVICE_URL  the update service this build asks at every start; empty (the default)
#                               builds without an update check
#   VELMORA_UPDATE_CA_FILE      an extra CA certificate (PEM) the build trusts for that service
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

BUILD_DIR=${VELMORA_PACKAGE_BUILD_DIR:-build-package}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMORA_BUILD_TESTS=OFF \
    -DVELMORA_UPDATE_SERVICE_URL="${VELMORA_UPDATE_SERVICE_URL:-}" -DVELMORA_UPDATE_CA_FILE="${VELMORA_UPDATE_CA_FILE:-}"
# The installer's target builds the program and the icons, which the package holds too.
cmake --build "$BUILD_DIR" -j "$(nproc)" --target velmora-installer
rm -f "$BUILD_DIR"/package/velmora_*.deb
cpack --config "$BUILD_DIR/CPackConfig.cmake" -G DEB

echo "Debian package: $(ls "$BUILD_DIR"/package/velmora_*.deb)"
echo "Installer:      $BUILD_DIR/velmora-download.run"
