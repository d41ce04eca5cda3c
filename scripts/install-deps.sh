#!/bin/sh
# Installs the Debian packages that building, running and testing need.
# Idempotent: does nothing when everything is already there.
set -eu

PACKAGES="build-essential cmake ninja-build pkg-config \
qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev \
libssl-dev libgtest-dev libgmock-dev libbenchmark-dev \
clang libclang-rt-14-dev lua5.4 ccache \
dbus-daemon"

missing=""
for p in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done

[ -z "$missing" ] && exit 0

echo "Installing:$missing"
SUDO=""
if [ "$(id -u)" != 0 ]; then SUDO="sudo"; fi
$SUDO apt-get update -q
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends $missing
