#!/usr/bin/env bash
# Builds the whole test suite with AddressSanitizer and UndefinedBehaviorSanitizer and runs it.
# Undefined behaviour stops the test that hits it. Leak reports are off: Qt and libssh2 keep
# process-lifetime allocations that are not ours.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

BUILD_DIR="${VELMORA_BUILD_DIR:-build-sanitizers}"
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELMORA_SANITIZE=ON -DVELMORA_WERROR=ON \
    -DVELMORA_UPDATE_SERVICE_URL=https://127.0.0.1:47443/
cmake --build "$BUILD_DIR" -j "$(nproc)"

export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1"
ctest --test-dir "$BUILD_DIR" --output-on-failure -j 2 --timeout 900
