#!/bin/sh
# Builds everything and runs every test: one clang build with AddressSanitizer and
# UndefinedBehaviorSanitizer of the programs, tests, benchmarks and fuzz targets, then
# the whole test suite and each fuzz target for a short bounded time.
# Exits non-zero on any failure. Prints the time of each stage.
#
# Everything is compiled once, in the sanitizer build: compiling is most of the work.
# The Release build (build/) is run.sh's; the benchmarks are only compiled here, their
# figures come from the Release build. A compiler cache (ccache, kept in the user's cache folder) makes later runs on
# the same machine rebuild only what changed.
set -eu
cd "$(dirname "$0")"

JOBS=$(nproc)
FUZZ_SECONDS=${FUZZ_SECONDS:-20}
export QT_QPA_PLATFORM=offscreen

START=$(date +%s)
STAGE=""
STAGE_START=$START
# Ends the running stage (printing its time) and starts the next one.
stage() {
    now=$(date +%s)
    [ -n "$STAGE" ] && echo "-- $STAGE: $((now - STAGE_START)) s"
    STAGE=${1:-}
    STAGE_START=$now
    [ -n "$STAGE" ] && echo "== $STAGE"
    return 0
}

stage "Packages"
./scripts/install-deps.sh

stage "Sanitizer build (programs, tests, benchmarks, fuzz targets)"
# Line tables are all the sanitizers' reports need, and cost less to compile and link
# than full debug information.
cmake -S . -B build-san -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -gline-tables-only -DNDEBUG" \
      -DCMAKE_CXX_COMPILER=clang++ -DTARROW_SANITIZE=ON -DTARROW_FUZZ=ON >/dev/null
cmake --build build-san -j "$JOBS"

stage "Sanitizer tests"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
LSAN_OPTIONS=suppressions="$PWD/scripts/lsan.supp" \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build-san -j "$JOBS" --output-on-failure

stage "Fuzz targets (${FUZZ_SECONDS}s each, $JOBS at a time)"
ls build-san/fuzz/fuzz_* | FUZZ_SECONDS=$FUZZ_SECONDS xargs -n 1 -P "$JOBS" ./scripts/fuzz-target.sh

stage
echo "All tests passed in $(( $(date +%s) - START )) s."
