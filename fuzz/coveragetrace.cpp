#include "coveragetrace.h"

#include <QCryptographicHash>
#include <QFile>

#include <cstdlib>
#include <cstring>
#include <vector>

// The inline 8-bit counters of the coverage instrumentation, as the linker gathers them.
extern "C" {
extern std::uint8_t __start___sancov_cntrs[] __attribute__((weak));
extern std::uint8_t __stop___sancov_cntrs[] __attribute__((weak));
// UndefinedBehaviorSanitizer's cache of checked dynamic types (128 entries): whether a
// check takes its slow path depends on what earlier checks left there.
extern std::uintptr_t __ubsan_vptr_type_cache[] __attribute__((weak));
}

namespace {

struct TraceState {
    QFile file;
    std::vector<std::uint8_t> before;
    bool on = false;
};

TraceState& state() {
    static TraceState* s = [] {
        auto* t = new TraceState;
        const char* path = std::getenv("TARROW_FUZZ_TRACE");
        if (path && *path && __start___sancov_cntrs && __stop___sancov_cntrs) {
            t->file.setFileName(QString::fromLocal8Bit(path));
            t->on = t->file.open(QIODevice::WriteOnly | QIODevice::Append);
        }
        return t;
    }();
    return *s;
}

} // namespace

CoverageTrace::CoverageTrace(const std::uint8_t* data, std::size_t size)
    : m_data(data), m_size(size) {
    TraceState& s = state();
    if (!s.on)
        return;
    // Each input starts with an empty cache, so that its checks take the same paths
    // whatever ran before (with the same addresses: run without address randomisation).
    if (__ubsan_vptr_type_cache)
        std::memset(__ubsan_vptr_type_cache, 0, 128 * sizeof(std::uintptr_t));
    s.before.assign(__start___sancov_cntrs, __stop___sancov_cntrs);
}

bool CoverageTrace::active() { return state().on; }

void CoverageTrace::note(const QByteArray& bytes) {
    if (state().on)
        m_notes += QCryptographicHash::hash(bytes, QCryptographicHash::Sha1);
}

CoverageTrace::~CoverageTrace() {
    TraceState& s = state();
    if (!s.on)
        return;
    // FNV-1a over the counters' moves (each counts modulo 256).
    std::uint64_t hash = 0xCBF29CE484222325ull;
    const std::size_t n = s.before.size();
    for (std::size_t i = 0; i < n; ++i) {
        hash ^= std::uint8_t(__start___sancov_cntrs[i] - s.before[i]);
        hash *= 0x100000001B3ull;
    }
    for (const char c : m_notes) {
        hash ^= std::uint8_t(c);
        hash *= 0x100000001B3ull;
    }
    const QByteArray input(reinterpret_cast<const char*>(m_data), qsizetype(m_size));
    const QByteArray line = QCryptographicHash::hash(input, QCryptographicHash::Sha1).toHex() +
                            ' ' + QByteArray::number(qulonglong(hash), 16) + '\n';
    s.file.write(line);
    s.file.flush();
}
