#!/usr/bin/env bash
# Installs the dependencies, builds the till with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every test, the core tests in a zone
# with summer time. Then the screens' and whole-sale tests are built as the
# till ships (RelWithDebInfo, no sanitizer) and run once, and the benchmarks
# are compiled beside them.
# QIV_RELEASE_STAGE=0 leaves the second stage out. It runs even when the
# first failed; the script fails if either did.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
# Unity batches: compiled one file at a time, every file parses the Qt and
# coroutine headers anew and a cold two-core run no longer fits its time. The
# batches live inside the checkout, below ccache's base folder, so a second
# checkout of the same commit still hits the cache.
# Report ranges and day boundaries counted in fixed 24-hour steps pass in a
# zone without summer time (the outlets' zones) and fail in one with it: the
# core tests run in America/Los_Angeles. They also ran a second time in the
# machine's zone (UTC here) until a cold two-core run of this script no
# longer fitted its time; a zone with an offset also finds what UTC hides
# (a UTC date taken for the local one). A build configured without the
# option runs them in the machine's zone.
cmake -S . -B build-tests -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQIV_SANITIZE=ON \
    -DQIV_UNITY_BUILD=ON -DQIV_BUILD_BENCH=OFF -DQIV_CORE_TEST_ZONE=America/Los_Angeles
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

# One test more than cores: a test waiting on its loopback server or timer
# leaves a core idle (a fifth of the run on two cores), and the next test
# takes it.
jobs=$(($(nproc) + 1))
failed=()
ctest --test-dir build-tests --output-on-failure -j "$jobs" || failed+=("sanitizer build")

# The sanitizers see only the till's own code: an object that Qt reads after
# it was freed (an event filter removed too late, a widget deleted inside its
# own event dispatch) passes the build above and corrupts the heap of the
# build a till runs. The screens' and whole-sale tests run once more in that
# build, where glibc's heap checks abort on such a fault. No debug
# information (a tenth of this build's compile time; a developer chasing a
# fault rebuilds with -g1 for valgrind's file and line), and -O1 rather than
# -O2, for the time of a cold 2-core run of this script. The benchmarks are compiled here, not run:
# they need only the libraries this build makes anyway, and one that no
# longer compiles fails the run.
if [ "${QIV_RELEASE_STAGE:-1}" = "1" ]; then
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g0 -DNDEBUG" -DQIV_UNITY_BUILD=ON -DQIV_BUILD_BENCH=ON
cmake --build build-release --target tst_ui tst_e2e benchmarks
ctest --test-dir build-release -L '^(ui|e2e)$' --output-on-failure -j "$jobs" || failed+=("release build")
fi

if [ ${#failed[@]} -gt 0 ]; then
    printf 'run-tests: failed: %s\n' "${failed[@]}"
    exit 1
fi
