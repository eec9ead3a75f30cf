#!/usr/bin/env bash
# Installs what is missing, builds Velmora and runs every test (the disposable SSH host and the
# update service are started by the tests themselves); then builds the Debian package and the
# installer and checks them.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

BUILD_DIR="${VELMORA_BUILD_DIR:-build-test}"
# The tests' build asks an update service at start, as release builds do (the tests point it at theirs).
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELMORA_WERROR=ON \
    -DVELMORA_UPDATE_SERVICE_URL=https://127.0.0.1:47443/
cmake --build "$BUILD_DIR" -j "$(nproc)"

# Integration and GUI tests share one SSH host and take turns (RESOURCE_LOCK); unit tests run beside them.
ctest --test-dir "$BUILD_DIR" --output-on-failure -j 2 --timeout 900

# Packaging must not break silently: the package of a plain source build, and its checks.
bash scripts/package.sh
bash scripts/check-package.sh
