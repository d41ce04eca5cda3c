#!/bin/sh
# Installs what is missing, builds the bot (Release) and starts it:
# the desktop window when a display is available, the terminal otherwise.
# On the first run (no profile in the bot's folder yet) the bot logs on to the practice
# server, started on loopback beside it and ended with it.
set -eu
cd "$(dirname "$0")"

./scripts/install-deps.sh >&2
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$(nproc)" --target tarrow tarrow-testserver >&2
if build/tarrow-testserver --wants-demo "$@"; then
    exec build/tarrow-testserver --demo "$@"
fi
exec build/tarrow "$@"
