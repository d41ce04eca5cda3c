// AddressSanitizer's defaults for the fuzz targets (ASAN_OPTIONS still overrides them).
// A smaller quarantine of freed memory: 32 MB still holds back every block an input
// frees long enough to catch a later use of it, and the default 256 MB makes each run
// touch fresh pages, which costs a quarter of the time of the bot targets.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=32"; }
