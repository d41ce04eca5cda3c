#include "net/bncs/exeinfo.h"

#include <cstddef>
#include <cstdint>
#include <span>

// Arbitrary bytes as an executable image: reading its version must never read outside
// the image or crash; a version, when found, is just a value.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    (void)bncs::peProductVersion(std::span(data, size));
    return 0;
}
