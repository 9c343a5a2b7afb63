#!/usr/bin/env bash
# Installs the dependencies, builds the till with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake -S . -B build-tests -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQIV_SANITIZE=ON
cmake --build build-tests
ctest --test-dir build-tests --output-on-failure -j "$(nproc)"
