#!/usr/bin/env bash
# Installs the dependencies, builds the till with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake -S . -B build-tests -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQIV_SANITIZE=ON \
    -DQIV_UNITY_BUILD=ON -DQIV_BUILD_BENCH=OFF
cmake --build build-tests

# In CI (root, nothing else running) a capture print queue lets the spooler
# test check the bytes end to end; elsewhere that test skips.
if [ "${CI:-}" = "true" ] && [ "$(id -u)" -eq 0 ]; then
    if capture_dir=$(bash scripts/ci-cups.sh start); then
        export QIV_CUPS_CAPTURE_DIR="$capture_dir"
        trap 'bash scripts/ci-cups.sh stop' EXIT
    else
        echo "run-tests: no CUPS capture queue; the spooler test will skip"
    fi
fi

ctest --test-dir build-tests --output-on-failure -j "$(nproc)"
