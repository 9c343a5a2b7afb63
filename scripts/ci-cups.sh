#!/usr/bin/env bash
# Prepares a raw CUPS queue "PosTest" whose backend writes every job to a
# folder, so the spooler test can compare the bytes that arrive. CI only:
# it installs a backend into the system's CUPS folder and starts cupsd.
#   ci-cups.sh start   -> prints the capture folder
#   ci-cups.sh stop
set -euo pipefail

BACKEND=/usr/lib/cups/backend/qivcapture
STATE=/tmp/qiv-ci-cups

start() {
    [ "$(id -u)" -eq 0 ] || { echo "ci-cups: needs root" >&2; exit 1; }
    command -v cupsd >/dev/null || { echo "ci-cups: cupsd not installed" >&2; exit 1; }
    mkdir -p "$STATE"
    out=$(mktemp -d)
    cat > "$BACKEND" <<'SH'
#!/bin/sh
# args: job-id user title copies options [file]; DEVICE_URI=qivcapture:/dir
[ $# -eq 0 ] && { echo 'direct qivcapture "Unknown" "Capture"'; exit 0; }
out="${DEVICE_URI#qivcapture:}/$1.bin"
if [ -n "${6:-}" ]; then cat -- "$6"; else cat; fi >"$out.part" || exit 1
chmod 644 "$out.part" && mv -f "$out.part" "$out"
SH
    # No group or other bits: cupsd then runs the backend as root, which can
    # write into the private capture folder.
    chmod 0700 "$BACKEND"
    if ! lpstat -r 2>/dev/null | grep -qx 'scheduler is running'; then
        cupsd
        touch "$STATE/started-by-us"
        for _ in $(seq 1 100); do
            lpstat -r 2>/dev/null | grep -qx 'scheduler is running' && break
            sleep 0.05
        done
    fi
    lpadmin -p PosTest -E -v "qivcapture:$out" -o printer-is-shared=false
    echo "$out" > "$STATE/capture-dir"
    echo "$out"
}

stop() {
    lpadmin -x PosTest 2>/dev/null || true
    rm -f "$BACKEND"
    [ -f "$STATE/capture-dir" ] && rm -rf "$(cat "$STATE/capture-dir")"
    if [ -f "$STATE/started-by-us" ] && [ -f /run/cups/cupsd.pid ]; then
        pid=$(cat /run/cups/cupsd.pid)
        kill -TERM "$pid" 2>/dev/null || true
        for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
    fi
    rm -rf "$STATE"
}

case "${1:-}" in
start) start ;;
stop) stop ;;
*) echo "usage: $0 start|stop" >&2; exit 2 ;;
esac
