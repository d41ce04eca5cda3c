#include "net/bncs/lockdownimage.h"
#include "net/bncs/lockdownsha1.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Arbitrary bytes as a lockdown module or game file: reading it and hashing it as the
// lockdown check does must never read outside the file or crash. The size limit is
// lower than the check's own so that each input stays quick.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto image =
        bncs::LockdownImage::parse(std::vector<std::uint8_t>(data, data + size), nullptr, 1u << 16);
    if (image) {
        bncs::LockdownSha1 sha;
        image->hash(sha, 0xA1F3055A);
        (void)sha.finish();
    }
    return 0;
}
