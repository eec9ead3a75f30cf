#!/usr/bin/env bash
# Installs what is missing, builds Velmora and runs every test (the disposable SSH host and the
# update service are started by the tests themselves).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

BUILD_DIR="${VELMORA_BUILD_DIR:-build-test}"
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELMORA_WERROR=ON
cmake --build "$BUILD_DIR" -j "$(nproc)"

# Integration and GUI tests share one SSH host and take turns (RESOURCE_LOCK); unit tests run beside them.
ctest --test-dir "$BUILD_DIR" --output-on-failure -j 2 --timeout 900
