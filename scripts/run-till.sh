#!/usr/bin/env bash
# Installs the dependencies, builds the till and starts it.
#   --demo  tries the till without a cloud account: builds and starts the
#           stand-in cloud with its sample outlet and its printer, starts the
#           till in a throwaway profile pointed at it (the printer already
#           added as the cashier printer), and stops the stand-in when the
#           till exits. The user's own till profile is never touched. Run
#           again while the first demo till is open, it starts a second till
#           of the outlet in a profile of its own, against the same stand-in.
# Other arguments go to the till.
set -euo pipefail
cd "$(dirname "$0")/.."

demo=false
args=()
for arg in "$@"; do
    if [[ $arg == --demo ]]; then
        demo=true
    else
        args+=("$arg")
    fi
done

bash scripts/install-deps.sh

# Unity batches: a first build parses the Qt headers once per batch of
# files rather than once per file. No tests and no benchmarks.
if ! $demo; then
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQIV_UNITY_BUILD=ON \
        -DQIV_BUILD_TESTS=OFF -DQIV_BUILD_BENCH=OFF
    cmake --build build --target qivpos
    exec ./build/bin/qivpos "${args[@]}"
fi

# The demo has a folder of its own, built for a short first build rather
# than for the last bit of speed: -O1 and no debug information take a third
# off the compile time. The stand-in cloud is built from its own few sources
# beside the tests', without the tests themselves.
cmake -S . -B build-demo -G Ninja -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O1 -DNDEBUG" \
    -DQIV_UNITY_BUILD=ON -DQIV_BUILD_TESTS=OFF -DQIV_BUILD_BENCH=OFF -DQIV_BUILD_STANDIN=ON
cmake --build build-demo --target qivpos qiv-standin-cloud

port=${QIV_DEMO_PORT:-47317}
profile=$(mktemp -d "${TMPDIR:-/tmp}/qiv-demo.XXXXXX")
standin_pid=

# True when the stand-in of an earlier --demo already serves the port.
standin_answers() {
    local reply
    reply=$(timeout 2 bash -c 'exec 3<>"/dev/tcp/127.0.0.1/$1" &&
        printf "GET /_standin/uploads?kind=- HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n" >&3 &&
        cat <&3' _ "$port" 2>/dev/null) || true
    [[ $reply == *'"uploads"'* ]]
}
stop_standin() {
    if [[ -n $standin_pid ]]; then
        kill "$standin_pid" 2>/dev/null || true
        wait "$standin_pid" 2>/dev/null || true
    fi
    rm -rf "$profile"
}
trap stop_standin EXIT

# The base address goes into the profile's preferences the way the
# administrator's "Pengaturan Server" dialog stores it, and the stand-in's
# printer (the next port) into its printers the way the devices page saves one.
./build-demo/tests/qiv-standin-cloud --port "$port" --preset-profile "$profile"

if standin_answers; then
    # A second till of the outlet: the stand-in and its sign-in are the
    # first demo's, and it stops when the first demo till closes.
    echo "Demo: a second till joins the stand-in cloud already running on http://127.0.0.1:$port/api"
    echo "Sign in as in the first till; the first till's sales reach this one through Transaksi → Download."
else
    log="$profile/standin.log"
    ./build-demo/tests/qiv-standin-cloud --port "$port" --uploads "$profile/standin-uploads.db" >"$log" 2>&1 &
    standin_pid=$!
    for _ in $(seq 100); do
        grep -q '^Staff PINs' "$log" && break
        if ! kill -0 "$standin_pid" 2>/dev/null; then
            cat "$log" >&2
            echo "The stand-in cloud did not start (is port $port in use? set QIV_DEMO_PORT)." >&2
            exit 1
        fi
        sleep 0.1
    done

    echo "Demo: the till uses the stand-in cloud on http://127.0.0.1:$port/api"
    grep -E '^(Owner sign-in|Staff PINs)' "$log"
    echo "What the till uploads: http://127.0.0.1:$port/_standin/uploads"
    echo "What the till prints:  http://127.0.0.1:$port/_standin/prints (printer on 127.0.0.1:$((port + 1)))"
    echo "Request log: $log (removed with the profile when the till exits)"
    echo "A second till of the outlet: run the same command again while this one is open."
fi

# Its own data, preferences and cache folders; no keychain (the demo's token
# would replace the user's own till's), so the token stays in the profile.
status=0
XDG_DATA_HOME="$profile/share" XDG_CONFIG_HOME="$profile/config" XDG_CACHE_HOME="$profile/cache" \
    DBUS_SESSION_BUS_ADDRESS="unix:path=$profile/no-session-bus" \
    ./build-demo/bin/qivpos "${args[@]}" || status=$?
exit "$status"
