#!/bin/sh
# Installs what is missing, builds the bot (Release) and starts it:
# the desktop window when a display is available, the terminal otherwise.
set -eu
cd "$(dirname "$0")"

./scripts/install-deps.sh >&2
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$(nproc)" >&2
exec build/tarrow "$@"
