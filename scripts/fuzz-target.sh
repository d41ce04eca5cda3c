#!/bin/sh
# Runs one libFuzzer target for FUZZ_SECONDS (default 20) on its seeds and a working
# corpus beside it; prints its last figures, or its log and a failure. The seed is fixed
# (FUZZ_SEED, default 1) so that a failure seen in a test run can be run again; set
# FUZZ_SEED=0 for a fresh random one.
set -eu
target=$1
[ -f "$target" ] && [ -x "$target" ] || exit 0
dir=$(dirname "$target")
name=$(basename "$target" | sed 's/^fuzz_//')
corpus="$dir/corpus/$name"
mkdir -p "$corpus"
seeds=$(scripts/fuzz-seeds.sh "$name")
log="$dir/$name.log"
# shellcheck disable=SC2086 # $seeds is a list of folders
if ! "$target" -max_total_time="${FUZZ_SECONDS:-20}" -timeout=10 -rss_limit_mb=2048 \
        -seed="${FUZZ_SEED:-1}" \
        "$corpus" $seeds >"$log" 2>&1; then
    tail -n 60 "$log"
    echo "Fuzz target $name failed." >&2
    exit 255 # makes xargs stop
fi
echo "-- $name: $(grep -E '^(#[0-9]+ *DONE|Done )' "$log" | tail -n 1 || true)"
