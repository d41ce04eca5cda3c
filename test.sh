#!/bin/sh
# Builds and runs every test: the normal build, the whole suite again under
# AddressSanitizer and UndefinedBehaviorSanitizer, and each fuzz target for a
# short bounded time. Exits non-zero on any failure.
set -eu
cd "$(dirname "$0")"

./scripts/install-deps.sh

JOBS=$(nproc)
FUZZ_SECONDS=${FUZZ_SECONDS:-20}
export QT_QPA_PLATFORM=offscreen

echo "== Release build and tests"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$JOBS"
ctest --test-dir build -j "$JOBS" --output-on-failure

echo "== Sanitizer build and tests"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DTARROW_SANITIZE=ON -DTARROW_BENCH=OFF -DTARROW_GUI=OFF >/dev/null
cmake --build build-asan -j "$JOBS"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
LSAN_OPTIONS=suppressions="$PWD/scripts/lsan.supp" \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build-asan -j "$JOBS" --output-on-failure

echo "== Fuzz targets (${FUZZ_SECONDS}s each)"
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_CXX_COMPILER=clang++ -DTARROW_FUZZ=ON >/dev/null
cmake --build build-fuzz -j "$JOBS"
for target in build-fuzz/fuzz/fuzz_*; do
    [ -f "$target" ] && [ -x "$target" ] || continue
    name=$(basename "$target" | sed 's/^fuzz_//')
    corpus="build-fuzz/corpus/$name"
    mkdir -p "$corpus"
    seeds=""
    [ -d "fuzz/corpus/$name" ] && seeds="fuzz/corpus/$name"
    # The script engine's conformance programs are its best seeds.
    [ "$name" = vbs ] && seeds="$seeds tests/scripting/vbs/conformance"
    echo "-- $name"
    log="build-fuzz/$name.log"
    if ! "$target" -max_total_time="$FUZZ_SECONDS" -timeout=10 -rss_limit_mb=2048 \
              "$corpus" $seeds >"$log" 2>&1; then
        tail -n 60 "$log"
        echo "Fuzz target $name failed." >&2
        exit 1
    fi
    grep -E '^(#[0-9]+ *DONE|Done )' "$log" | tail -n 1 || true
done

echo "All tests passed."
