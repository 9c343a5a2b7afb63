#!/usr/bin/env bash
# Installs the dependencies, builds the till and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQIV_BUILD_TESTS=OFF
cmake --build build --target qivpos
exec ./build/bin/qivpos "$@"
