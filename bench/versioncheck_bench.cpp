// The version check over three files of 4 MB in all, beside the baseline of reading the
// same files in the same pieces without hashing them. Bytes per second of each.
#include "net/bncs/checkrevision.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

const char kFormula[] = "A=3845581634 B=880823580 C=1363937103 4 A=A^S B=B-C C=C^A A=A+B";

struct HashFiles {
    HashFiles() {
        dir = std::filesystem::temp_directory_path() /
              ("tarrow-vcbench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        // Sizes like a game's executable and two libraries; not multiples of 1 KiB.
        const std::size_t sizes[3] = {2'000'000, 1'200'000, 994'304 - 17};
        std::mt19937 rng(7);
        for (int i = 0; i < 3; ++i) {
            std::vector<char> bytes(sizes[i]);
            for (char& b : bytes)
                b = char(rng());
            paths[i] = (dir / ("file" + std::to_string(i))).string();
            std::ofstream(paths[i], std::ios::binary)
                .write(bytes.data(), std::streamsize(bytes.size()));
            total += sizes[i];
        }
    }
    ~HashFiles() { std::filesystem::remove_all(dir); }
    std::filesystem::path dir;
    std::string paths[3];
    std::int64_t total = 0;
};

const HashFiles& files() {
    static const HashFiles f;
    return f;
}

void BM_VersionCheck(benchmark::State& state) {
    const HashFiles& f = files();
    for (auto _ : state) {
        const auto sum = bncs::checkRevisionFlat(kFormula, f.paths[0], f.paths[1], f.paths[2], 1);
        if (!sum) state.SkipWithError("version check failed");
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(state.iterations() * f.total);
}
BENCHMARK(BM_VersionCheck)->Unit(benchmark::kMillisecond);

void BM_ReadFilesOnly(benchmark::State& state) {
    const HashFiles& f = files();
    std::vector<unsigned char> buffer(64 * 1024);
    for (auto _ : state) {
        unsigned sink = 0;
        for (const std::string& path : f.paths) {
            std::FILE* file = std::fopen(path.c_str(), "rb");
            std::size_t n;
            while ((n = std::fread(buffer.data(), 1, buffer.size(), file)) > 0)
                sink += buffer[n - 1];
            std::fclose(file);
        }
        benchmark::DoNotOptimize(sink);
    }
    state.SetBytesProcessed(state.iterations() * f.total);
}
BENCHMARK(BM_ReadFilesOnly)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
