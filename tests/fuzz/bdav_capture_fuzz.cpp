// The BDAV capture's walk over its packet channel's batches, of any length
// and content: each batch of the input is a two-byte length (big-endian)
// and that many bytes (what is left, when fewer); a length of 0 is a begin
// of stream, which starts the picture afresh. The buffer is kept small so
// that the overflow is reached. The walk must never write past the buffer,
// collect more than a batch's length from a batch, or collect anything
// once it overflowed; the picture it hands to the decoder lies within what
// was collected.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "pe/pe_consumer_bdav/pe_consumer_bdav_capture_walk.h"
#include "quiet_log.h"

namespace {

constexpr u32 kCapacity = 0x10000;
constexpr u32 kGuard = 64;
constexpr u8 kGuardByte = 0xA5;

void Check(bool holds) {
    if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::SilenceLog();
    std::vector<u8> buffer(kCapacity + kGuard, kGuardByte);
    BdavCaptureWalk walk{buffer.data(), kCapacity};
    size_t at = 0;
    while (at + 2 <= size) {
        const size_t length = size_t{data[at]} << 8 | data[at + 1];
        at += 2;
        if (length == 0) {
            walk = BdavCaptureWalk{buffer.data(), kCapacity};
            continue;
        }
        const size_t take = std::min(length, size - at);
        // The batch in memory of its own, so that a read past it is caught.
        const std::vector<u8> batch(data + at, data + at + take);
        at += take;
        const BdavCaptureWalk before = walk;
        BdavCaptureLoad(walk, batch.data(), static_cast<u32>(batch.size()));
        Check(walk.fill <= kCapacity);
        Check(walk.fill >= before.fill && walk.fill - before.fill <= batch.size());
        if (before.overflow) Check(walk.overflow && walk.fill == before.fill);
        if (walk.overflow && !before.overflow) Check(walk.fill == before.fill);
        Check(BdavCapturePictureAt(walk) <= walk.fill);
    }
    for (u32 i = kCapacity; i < kCapacity + kGuard; ++i) Check(buffer[i] == kGuardByte);
    return 0;
}
