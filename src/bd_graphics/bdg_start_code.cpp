/*
 * Finds a start code even when it straddles calls: the carried bytes are first tested joined to up
 * to three new ones, then the new data is searched alone. A miss uses up the input and refills the
 * carry for the next call.
 */
#include "bd_graphics/bdg_start_code.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr u8 kStartCode[4] = {0x00, 0x00, 0x01, 0xBD};

bool StartsAt(const u8* bytes, u32 at) { return std::memcmp(bytes + at, kStartCode, sizeof kStartCode) == 0; }

void Advance(const u8*& data, u32& left, u32 n) {
    data += n;
    left -= n;
}

bool ScanAlone(PesStartCodeCarry& carry, const u8*& data, u32& left) {
    if (left <= 3) {
        std::memcpy(carry.bytes, data, left);
        carry.count = left;
        Advance(data, left, left);
        return false;
    }
    for (u32 p = 0; p + 4 <= left; ++p) {
        if (StartsAt(data, p)) {
            Advance(data, left, p + 4);
            return true;
        }
    }
    std::memcpy(carry.bytes, data + left - 3, 3);
    carry.count = 3;
    Advance(data, left, left);
    return false;
}

}  // namespace

bool PesScanForStartCode(PesStartCodeCarry& carry, const u8*& data, u32& left) {
    if (carry.count == 0) return ScanAlone(carry, data, left);
    const u32 carried = carry.count;
    const u32 taken = std::min(left, 3u);
    u8 joined[6];
    std::memcpy(joined, carry.bytes, carried);
    std::memcpy(joined + carried, data, taken);
    // A code starting at or past `carried` lies wholly in the new data and is left to ScanAlone.
    for (u32 j = 0; j < carried && j + 4 <= carried + taken; ++j) {
        if (StartsAt(joined, j)) {
            carry.count = 0;
            // Only the new bytes of the code are consumed: 3 carried and a match at j = 1 use 4 -
            // 3 + 1 = 2.
            Advance(data, left, 4 - carried + j);
            return true;
        }
    }
    // Too few new bytes to rule out a code begun in the carry, so old and new tails are kept
    // together: 2 carried and 2 new keep the last 3 of those 4.
    if (taken == left && taken < 3) {
        const u32 keep = std::min(carried + taken, 3u);
        std::memcpy(carry.bytes, joined + carried + taken - keep, keep);
        carry.count = keep;
        Advance(data, left, taken);
        return false;
    }
    carry.count = 0;
    return ScanAlone(carry, data, left);
}
