#include "pe/pe_consumer_bdav/pe_consumer_bdav_capture_walk.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "util/log.h"

namespace {

constexpr u8 kVideoPesStart[4] = {0x00, 0x00, 0x01, 0xE0};
constexpr u8 kSequenceHeader[4] = {0x00, 0x00, 0x01, 0xB3};
// Start code and length: below this a header is not looked for.
constexpr u32 kPesPrefixBytes = 6;
// Up to the header data length, the byte before the optional fields.
constexpr u32 kPesHeaderBytes = 9;
// The flag bytes and header data length that a bounded packet's length counts.
constexpr u32 kCountedHeaderBytes = 3;

class Walker {
public:
    Walker(BdavCaptureWalk& w, const u8* data, u32 length) : w_(w), p_(data), e_(data + length) {}

    void Run() {
        while (p_ < e_) {
            if (w_.skip != 0) {
                const u32 n = std::min(w_.skip, Left());
                w_.skip -= n;
                p_ += n;
            } else if (w_.pesRemaining != 0) {
                const u32 n = std::min(w_.pesRemaining, Left());
                Copy(n);
                w_.pesRemaining -= n;
            } else if (Left() >= kPesPrefixBytes && std::memcmp(p_, kVideoPesStart, 4) == 0) {
                Header();
            } else if (w_.unbounded) {
                Copy(1);
            } else {
                ++p_;
            }
        }
    }

private:
    u32 Left() const { return static_cast<u32>(e_ - p_); }

    void Copy(u32 n) {
        std::memcpy(w_.buffer + w_.fill, p_, n);
        w_.fill += n;
        p_ += n;
    }

    // Moves past `n` header bytes, those beyond the batch at the start of the next.
    void SkipHeader(u32 n) {
        const u32 here = std::min(n, Left());
        p_ += here;
        w_.skip = n - here;
    }

    void Header() {
        const u32 length = u32{p_[4]} << 8 | p_[5];
        if (Left() < kPesHeaderBytes) {
            // The header data length lies in the next batch: the packet cannot
            // be bounded and is left out.
            w_.unbounded = false;
            p_ = e_;
            return;
        }
        const u32 headerData = p_[8];
        if (length == 0) {
            w_.unbounded = true;
            SkipHeader(kPesHeaderBytes + headerData);
            return;
        }
        w_.unbounded = false;
        if (length < kCountedHeaderBytes + headerData) {
            // A header longer than its packet: the packet carries no payload.
            SkipHeader(std::min(kPesPrefixBytes + length, kPesHeaderBytes + headerData));
            return;
        }
        SkipHeader(kPesHeaderBytes + headerData);
        w_.pesRemaining = length - kCountedHeaderBytes - headerData;
    }

    BdavCaptureWalk& w_;
    const u8* p_;
    const u8* const e_;
};

}  // namespace

u32 BdavCapturePictureAt(const BdavCaptureWalk& walk) {
    if (!walk.buffer) return 0;
    const u8* begin = walk.buffer;
    const u8* end = begin + walk.fill;
    const u8* at = std::search(begin, end, std::begin(kSequenceHeader), std::end(kSequenceHeader));
    return static_cast<u32>(at - begin);
}

void BdavCaptureLoad(BdavCaptureWalk& walk, const u8* data, u32 length) {
    if (!data || !walk.buffer || walk.overflow) return;
    if (u64{walk.fill} + length > walk.capacity) {
        AppLog("\n>>> cPEConsumer_BDAV::VideoCaptureTask() - Buffer overflow <<<\n");
        walk.overflow = true;
        return;
    }
    Walker(walk, data, length).Run();
}
