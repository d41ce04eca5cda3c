#include "net/bncs/cdkey.h"
#include "net/bncs/checkrevision.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

// Arbitrary text as a version-check formula (run over the text itself), as an archive
// name and as a CD-key: refusing is fine, crashing or reading out of bounds is not.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)bncs::extractMPQNumber(text);
    if (const auto formula = bncs::RevisionFormula::parse(text)) {
        if (formula->steps().size() > bncs::RevisionFormula::kMaxSteps) __builtin_trap();
        bncs::RevisionHasher hasher(*formula, 0xE7F4CB62);
        hasher.addBuffer(std::span(data, size));
        (void)hasher.checksum();
    }
    if (auto key = bncs::kd_create(text)) {
        const bool hashed = bncs::kd_calculateHash(*key, 1, 2) == 20;
        if (hashed != (bncs::kd_isValid(*key) == 1)) __builtin_trap();
    }
    return 0;
}
