#!/usr/bin/env bash
# Installs everything the till needs to build, run and test, from Debian's
# packages only. Safe to run again: apt skips what is already present.
set -euo pipefail

export DEBIAN_FRONTEND=noninteractive

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    SUDO="sudo"
fi

PACKAGES=(
    # toolchain
    g++ cmake ninja-build ccache pkg-config git clang-format
    # the coroutine check of scripts/check-architecture.sh
    python3
    # a fast linker for the sanitizer build's large test executables
    lld
    # Qt 6
    qt6-base-dev qt6-base-dev-tools qt6-tools-dev-tools
    qt6-websockets-dev qt6-httpserver-dev qt6-charts-dev
    qt6-multimedia-dev qt6-connectivity-dev qt6-svg-dev
    qt6-qpa-plugins libqt6opengl6-dev libxkbcommon-dev libgl-dev
    # webp and tiff logos
    qt6-image-formats-plugins
    # libraries
    qcoro-qt6-dev nlohmann-json3-dev libsqlite3-dev sqlite3
    libqrencode-dev libzxing-dev libcups2-dev qtkeychain-qt6-dev
    # HMAC of the LAN peer messages (libcrypto)
    libssl-dev
    # tests and benchmarks (pdftotext and pdfinfo read the exported reports back)
    libgtest-dev libbenchmark-dev xvfb xauth poppler-utils
    # printing to the spooler in tests
    cups-daemon cups-client
    # fonts for the screens and receipts
    fonts-dejavu-core fonts-noto-core fonts-inter
    # the report PDFs: Helvetica's metrics, and a text layer that keeps ":" and "-"
    fonts-liberation2
    # the emoji of the sign-in and attendance screens; without it they draw as wrong glyphs
    fonts-noto-color-emoji
)

missing=()
for p in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ "${#missing[@]}" -eq 0 ]; then
    echo "install-deps: everything is installed"
    exit 0
fi

echo "install-deps: installing ${missing[*]}"
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
