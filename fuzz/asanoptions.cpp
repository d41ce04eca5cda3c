// AddressSanitizer's defaults for the fuzz targets (ASAN_OPTIONS still overrides them).
// A smaller quarantine of freed memory: 32 MB still holds back every block an input
// frees long enough to catch a later use of it, and the default 256 MB makes each run
// touch fresh pages, which costs a quarter of the time of the bot targets.
// Three frames of where a block was allocated and freed instead of thirty. Every distinct
// stack is stored for the life of the process, and with ten frames a bot target found new
// ones all the time: it ran 38 % more inputs in four minutes with three frames, and used
// less memory. A report that needs more is run again with
// ASAN_OPTIONS=malloc_context_size=30.
extern "C" const char* __asan_default_options() {
    return "quarantine_size_mb=32:malloc_context_size=3";
}
