#!/usr/bin/env bash
# Installs, with apt-get, the Debian 12 packages that building and testing Tallomir needs,
# and does nothing when every one of them is already installed.
#
# Usage: install-deps.sh [fuzz | display]
#   fuzz:    also clang, libFuzzer and the symbolizer, for `make fuzz`
#   display: also a screen grabber, to look at the windows on the virtual display that the start
#            test uses (xwd, and netpbm to turn the grab into a PNG)
set -euo pipefail

packages=(
    cmake ninja-build make pkg-config ccache
    # The compiler (the Makefile's choice; g++ builds the program too) and the linker: mold links
    # the test programs many times faster than the default one.
    clang g++ mold
    qt6-base-dev qt6-base-dev-tools fonts-dejavu-core
    # The outline view lays a flat register's rows out itself, in Qt's own row list.
    qt6-base-private-dev
    libsqlite3-dev sqlite3
    # Service discovery of the peer sync, and the daemon its test starts on a bus of its own.
    libavahi-client-dev avahi-daemon
    libicu-dev
    libzip-dev
    # The peer sync's encrypted connections: Qt's TLS backend loads OpenSSL.
    libssl3
    # Speech: the synthesizer and the audio library that plays its sound.
    libespeak-ng-dev libpcaudio-dev
    # The backup benchmark measures against the zip tool, and the backup tests check archives with
    # unzip's own test.
    zip unzip
    libgtest-dev libgmock-dev libbenchmark-dev
    tzdata locales
    python3
    # The printing tests read the PDF files they print back as text with its places, and look at
    # their pages as pictures.
    poppler-utils
    # The start test runs the program on a virtual display of its own and quits it with a key.
    xvfb xdotool
    # xev: the update check's test watches windows appear on the virtual display, too briefly to be
    # read through the screen reader.
    x11-utils
    # The end-to-end tests read the windows as a screen reader does: a session bus of their own,
    # the accessibility bus it starts, and the Python bindings that read it.
    dbus at-spi2-core python3-pyatspi
)
case "${1:-}" in
fuzz) packages+=(libclang-rt-14-dev llvm-14) ;;
display) packages+=(xauth x11-apps netpbm) ;;
esac

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

echo "Installing missing packages: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
    sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update
"${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
