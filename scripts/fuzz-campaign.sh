#!/bin/sh
# fuzz-campaign.sh TARGET [RUNS]: fuzzes build-san/fuzz/fuzz_TARGET until the campaign has
# RUNS executions (default 10 million) over all its rounds, and can be stopped and started
# again. Each round is a fresh process of ROUND seconds (default 600), because a fuzzer that
# runs for long slows down. CAMPAIGN_DIR (default build-san/campaign) keeps the corpus
# (corpus/TARGET), anything found (art/TARGET), the last round's log (TARGET.PID.log) and the
# tally of rounds ("TARGET RUNS rc=CODE HH:MM" a line). Touch CAMPAIGN_DIR/STOP to end
# after the current round; NICE (default 10) keeps it out of the way of other work.
set -eu
cd "$(dirname "$0")/.."
target=$1
want=${2:-10000000}
dir=${CAMPAIGN_DIR:-build-san/campaign}
round=${ROUND:-600}
binary=build-san/fuzz/fuzz_$target
[ -x "$binary" ] || { echo "No $binary: run ./test.sh first." >&2; exit 2; }
mkdir -p "$dir/corpus/$target" "$dir/art/$target"
tally="$dir/tally"
touch "$tally"
# A copy, so that a rebuild does not replace the program under a running round; moved into
# place, as a second campaign of the same target may be running the old copy.
cp "$binary" "$dir/bin_$target.new"
mv -f "$dir/bin_$target.new" "$dir/bin_$target"
seeds=$(scripts/fuzz-seeds.sh "$target")
# A log of its own: two campaigns of one target (one a core) share the rest.
log="$dir/$target.$$.log"
# Ctrl+C reaches the round's fuzzer too; the round is counted, then the campaign ends.
stopped=0
trap 'stopped=1' INT TERM
while :; do
    done=$(awk -v t="$target" '$1 == t {s += $2} END {printf "%d", s}' "$tally")
    left=$((want - done))
    if [ "$left" -le 0 ]; then
        echo "$target: $done runs in all; merge with" \
            "$binary -merge=1 fuzz/corpus/$target $dir/corpus/$target"
        exit 0
    fi
    [ -e "$dir/STOP" ] && { echo "$target: stopped at $done runs"; exit 0; }
    rc=0
    # shellcheck disable=SC2086 # $seeds is a list of folders
    nice -n "${NICE:-10}" "$dir/bin_$target" -runs="$left" -max_total_time="$round" \
        -timeout=10 -rss_limit_mb=2048 -seed=0 -artifact_prefix="$dir/art/$target/" \
        "$dir/corpus/$target" $seeds >"$log" 2>&1 || rc=$?
    # An interrupted round ends without its "Done" line: its last progress line counts.
    runs=$(grep -aE '^Done [0-9]+ runs' "$log" | tail -n 1 | awk '{print $2}')
    [ -n "$runs" ] || runs=$(grep -aoE '^#[0-9]+' "$log" | tail -n 1 | tr -d '#')
    echo "$target ${runs:-0} rc=$rc $(date +%H:%M)" >>"$tally"
    [ "$stopped" -eq 0 ] || { echo "$target: interrupted; its runs are counted"; exit 0; }
    if [ "$rc" -ne 0 ]; then
        tail -n 40 "$log"
        echo "$target: the round ended with $rc; see $log and $dir/art/$target" >&2
        exit 1
    fi
done
