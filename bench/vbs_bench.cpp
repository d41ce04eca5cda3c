// The same four programs in our VBScript interpreter and in the system's Lua 5.4,
// measured in the same run. Each benchmark reports vbs_ms, lua_ms and their ratio
// (vbs / lua; the goal is at most 2). Lua times itself with os.clock() so that its
// process start-up is not counted; the VBScript time includes compiling the program.
//
// String building: VBScript appends with "s = s & piece" (which the interpreter does in
// place); Lua has no in-place append, so its idiomatic equivalent collects the pieces
// in a table and concatenates once.
#include "scripting/vbs/conversion.h"
#include "scripting/vbs/engine.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

namespace {

struct Program {
    const char* name;
    const char16_t* vbs; // leaves its answer in the variable "result"
    const char* lua;     // prints its answer, then the seconds it took
};

const Program kPrograms[] = {
    {"fib27",
     uR"(Dim result
Function Fib(n)
    If n < 2 Then
        Fib = n
    Else
        Fib = Fib(n - 1) + Fib(n - 2)
    End If
End Function
result = Fib(27))",
     R"(local function fib(n) if n < 2 then return n else return fib(n - 1) + fib(n - 2) end end
local t = os.clock()
local r = fib(27)
print(r, os.clock() - t))"},
    {"string200k",
     uR"(Dim result
Sub Build
    Dim s, i
    For i = 1 To 200000
        s = s & "ab"
    Next
    result = Len(s)
End Sub
Build)",
     R"(local t = os.clock()
local parts = {}
for i = 1, 200000 do parts[#parts + 1] = "ab" end
local s = table.concat(parts)
print(#s, os.clock() - t))"},
    {"quicksort100k",
     uR"(Dim result
Dim a(99999)
Sub Fill
    Dim i, seed
    seed = 12345
    For i = 0 To 99999
        seed = seed * 69069 + 1
        seed = seed - Int(seed / 4294967296) * 4294967296
        a(i) = Int(seed / 4096)
    Next
End Sub
Sub QSort(ByVal lo, ByVal hi)
    Dim i, j, p, t
    i = lo : j = hi : p = a((lo + hi) \ 2)
    Do While i <= j
        Do While a(i) < p : i = i + 1 : Loop
        Do While a(j) > p : j = j - 1 : Loop
        If i <= j Then
            t = a(i) : a(i) = a(j) : a(j) = t
            i = i + 1 : j = j - 1
        End If
    Loop
    If lo < j Then QSort lo, j
    If i < hi Then QSort i, hi
End Sub
Fill
QSort 0, 99999
result = a(0) + a(50000) * 2 + a(99999) * 3)",
     R"(local a = {}
local t = os.clock()
local seed = 12345
for i = 0, 99999 do
  seed = seed * 69069 + 1
  seed = seed - math.floor(seed / 4294967296) * 4294967296
  a[i] = math.floor(seed / 4096)
end
local function qsort(lo, hi)
  local i, j, p = lo, hi, a[(lo + hi) // 2]
  while i <= j do
    while a[i] < p do i = i + 1 end
    while a[j] > p do j = j - 1 end
    if i <= j then
      a[i], a[j] = a[j], a[i]
      i = i + 1; j = j - 1
    end
  end
  if lo < j then qsort(lo, j) end
  if i < hi then qsort(i, hi) end
end
qsort(0, 99999)
print(string.format("%d", a[0] + a[50000] * 2 + a[99999] * 3), os.clock() - t))"},
    {"loop1m",
     uR"(Dim result
Sub Count
    Dim i, sum
    sum = 0
    For i = 1 To 1000000
        sum = sum + i
    Next
    result = sum
End Sub
Count)",
     R"(local t = os.clock()
local sum = 0
for i = 1, 1000000 do sum = sum + i end
print(string.format("%d", sum), os.clock() - t))"},
};

// Runs the Lua program; returns its answer and the seconds it reported.
std::pair<std::string, double> runLua(const Program& p) {
    const auto path = std::filesystem::temp_directory_path() /
                      (std::string("tarrow_vbs_bench_") + p.name + ".lua");
    {
        std::ofstream out(path);
        out << p.lua;
    }
    const std::string command = "lua5.4 " + path.string();
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        throw std::runtime_error("cannot start lua5.4");
    char buf[256] = {};
    std::string output;
    while (std::fgets(buf, sizeof buf, pipe))
        output += buf;
    pclose(pipe);
    std::filesystem::remove(path);
    const auto tab = output.find('\t');
    if (tab == std::string::npos)
        throw std::runtime_error("unexpected lua output: " + output);
    return {output.substr(0, tab), std::strtod(output.c_str() + tab + 1, nullptr)};
}

// CPU time of this process, as Lua's os.clock() measures its own.
double cpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

std::pair<std::string, double> runVbs(const Program& p) {
    const double start = cpuSeconds();
    vbs::Engine engine;
    engine.setTimeBudget(std::chrono::milliseconds(0));
    if (!engine.addCode(u"Global", p.vbs))
        throw std::runtime_error("script failed: " + vbs::toUtf8(engine.lastError().description));
    vbs::Variant result;
    engine.eval(u"Global", u"result", result);
    const double seconds = cpuSeconds() - start;
    return {vbs::toUtf8(vbs::toString(result)), seconds};
}

void BM_VbsAgainstLua(benchmark::State& state) {
    const Program& p = kPrograms[state.range(0)];
    state.SetLabel(p.name);
    double vbsTotal = 0, luaTotal = 0;
    for (auto _ : state) {
        const auto [vbsAnswer, vbsSeconds] = runVbs(p);
        const auto [luaAnswer, luaSeconds] = runLua(p);
        if (vbsAnswer != luaAnswer) {
            state.SkipWithError(("answers differ: " + vbsAnswer + " vs " + luaAnswer).c_str());
            return;
        }
        state.SetIterationTime(vbsSeconds);
        vbsTotal += vbsSeconds;
        luaTotal += luaSeconds;
    }
    const double n = double(state.iterations());
    state.counters["vbs_ms"] = vbsTotal / n * 1000.0;
    state.counters["lua_ms"] = luaTotal / n * 1000.0;
    state.counters["ratio"] = luaTotal > 0 ? vbsTotal / luaTotal : 0;
}
BENCHMARK(BM_VbsAgainstLua)->DenseRange(0, 3)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
