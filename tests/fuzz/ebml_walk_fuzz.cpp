// libFuzzer target: the stand-in repackager's Matroska attachment walk on
// arbitrary bytes. Every read it makes lies inside the file, every
// attachment it reports lies inside the file, and it reports no more than
// it was asked for.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "decoder/repackage_ebml.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const size_t max = size ? data[0] % 20 : 18;
    const standin::EbmlReadAt read = [data, size](u64 at, u8* out, size_t n) -> size_t {
        if (at > size) std::abort();  // the walk asked for a place outside the file
        const size_t k = std::min<size_t>(n, size - static_cast<size_t>(at));
        std::memcpy(out, data + at, k);
        return k;
    };
    std::vector<standin::EbmlAttachment> found;
    const bool matroska = standin::EbmlFindAttachments(read, size, max, &found);
    if (!matroska && !found.empty()) std::abort();
    if (found.size() > max) std::abort();
    for (const standin::EbmlAttachment& a : found)
        if (a.offset > size || a.size > size - a.offset) std::abort();
    return 0;
}
