#!/bin/sh
# Checks that a fuzz target which keeps one bot for the whole run resets it completely
# between inputs: every input must leave the same coverage trace (see fuzz/coveragetrace.h)
# after any other inputs as it leaves alone. Each input runs alone in a fresh process
# (twice: the first run of a process also covers one-time initialisation), then all of
# them run in one process in a shuffled order, twice over; the last trace of each input
# is compared.
#   scripts/fuzz-reset-check.sh build-san/fuzz/fuzz_chatevents fuzz/corpus/chatevents [COUNT]
# COUNT inputs are picked at random from the folder (default 60). Prints the inputs
# whose traces differ and fails when there are any. Runs without address randomisation
# where it can, so that the sanitizers' own checks take the same paths in every process.
set -eu
if [ -z "${TARROW_RESET_CHECK_NORANDOM:-}" ] && setarch "$(uname -m)" -R true 2>/dev/null; then
    TARROW_RESET_CHECK_NORANDOM=1 exec setarch "$(uname -m)" -R "$0" "$@"
fi
target=$1
corpus=$2
count=${3:-60}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

find "$corpus" -type f | shuf -n "$count" >"$work/inputs"
n=$(wc -l <"$work/inputs")
[ "$n" -gt 0 ] || { echo "No inputs in $corpus." >&2; exit 1; }

while read -r input; do
    TARROW_FUZZ_TRACE="$work/one" "$target" -runs=2 "$input" >/dev/null 2>&1 || {
        echo "Input crashes alone: $input" >&2
        exit 1
    }
    tail -n 1 "$work/one" >>"$work/alone"
    rm -f "$work/one"
done <"$work/inputs"

{ shuf "$work/inputs"; shuf "$work/inputs"; } >"$work/order"
# shellcheck disable=SC2046 # one argument per input
TARROW_FUZZ_TRACE="$work/together" "$target" -runs=1 $(cat "$work/order") >/dev/null 2>&1 || {
    echo "The inputs crash when run together." >&2
    exit 1
}

# The last trace of each input in each run.
last() { awk '{ t[$1] = $2 } END { for (k in t) print k, t[k] }' "$1" | sort; }
last "$work/alone" >"$work/a"
last "$work/together" >"$work/b"
join "$work/a" "$work/b" | awk '$2 != $3 { print $1 }' >"$work/differ"
if [ -s "$work/differ" ]; then
    while read -r input; do
        echo "$(sha1sum <"$input" | cut -c1-40) $input"
    done <"$work/inputs" | sort >"$work/names"
    join "$work/differ" "$work/names" | awk '{ print "differs after other inputs: " $2 }'
    echo "$(wc -l <"$work/differ") of $n inputs run differently after other inputs." >&2
    exit 1
fi
echo "All $n inputs run the same after other inputs as alone."
