#pragma once

#include <QByteArray>

#include <cstddef>
#include <cstdint>

// The coverage of one input's own run, as one hash. With TARROW_FUZZ_TRACE naming a file,
// each input appends a line to it: the SHA-1 of the input and the hash of the coverage
// counters its run moved between the construction and the destruction of this object.
// An input that leaves the same hash after any other inputs as it does alone shows that
// nothing of the earlier inputs survived the reset between them (see
// scripts/fuzz-reset-check.sh). Without the variable it costs nothing.
class CoverageTrace {
public:
    CoverageTrace(const std::uint8_t* data, std::size_t size);
    ~CoverageTrace();

    // Whether traces are being written; note() adds what the run left behind (the chat
    // view, the lines sent) to the hash, so that what it shows must match too.
    static bool active();
    void note(const QByteArray& bytes);
    CoverageTrace(const CoverageTrace&) = delete;
    CoverageTrace& operator=(const CoverageTrace&) = delete;

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    QByteArray m_notes;
};
