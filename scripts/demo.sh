#!/usr/bin/env bash
# Installs what is missing, builds Velmora, starts the embedded demo host on 127.0.0.1 and runs the
# transport benchmark against it (the window comes with the application shell).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
BUILD_DIR="${VELMORA_BUILD_DIR:-build-demo}"
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMORA_BUILD_TESTS=OFF
cmake --build "$BUILD_DIR" -j "$(nproc)"

STATE="$PWD/$BUILD_DIR/demohost"
bash tests/host/start.sh "$STATE"
bash tests/host/reset-tree.sh "$STATE" --demo
VELMORA_TEST_HOST_ENV="$STATE/host.env" "$BUILD_DIR/bench/bench_transport" 100
