#!/usr/bin/env bash
# Builds the benchmarks, starts the disposable SSH host and prints their figures.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
BUILD_DIR="${VELMORA_BUILD_DIR:-build-bench}"
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMORA_BUILD_TESTS=OFF
cmake --build "$BUILD_DIR" -j "$(nproc)"

STATE="$PWD/$BUILD_DIR/testhost"
bash tests/host/start.sh "$STATE"
export VELMORA_TEST_HOST_ENV="$STATE/host.env"
export VELMORA_SOURCE_DIR="$PWD"
for bench in "$BUILD_DIR"/bench/bench_*; do
    [ -x "$bench" ] || continue
    echo "== $(basename "$bench")"
    "$bench"
done
