// The push device's ring as its header parser reads it (ring_reads.h), over
// arbitrary ring layouts and arbitrary reads, seeks and bounds: no read
// leaves the slots, and every answer is the one a plain copy of the slots'
// bytes gives. Input: a slot count, two bytes a slot (a size below 2 KiB,
// the top bit a slot with a size and no data), then five bytes an operation
// (its kind, a 32-bit argument). The slots' bytes are a pattern of their
// index and offset, so each byte read tells where it came from.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "playback_device/ring_reads.h"

namespace {

u8 PatternByte(u32 slot, u32 offset) { return static_cast<u8>(slot * 31u + offset * 7u + (offset >> 8)); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* in, size_t size) {
    if (size < 1) return 0;
    constexpr u32 kSlots = 256;
    const u32 used = 1 + in[0] % kSlots;
    size_t at = 1;
    std::vector<std::unique_ptr<u8[]>> memory(kSlots);
    void* data[kSlots] = {};
    u32 sizes[kSlots] = {};
    // The model: the run of bytes up to the first hole after each position.
    std::vector<i16> run;  // a byte, or -1 for a hole's
    for (u32 i = 0; i < used && at + 2 <= size; ++i, at += 2) {
        const u32 n = static_cast<u32>(in[at]) | static_cast<u32>(in[at + 1] & 0x07) << 8;
        const bool hole = in[at + 1] & 0x80;
        sizes[i] = n;
        if (!hole && n) {
            // Exactly n bytes, so that AddressSanitizer sees a read past them.
            memory[i] = std::make_unique<u8[]>(n);
            for (u32 k = 0; k < n; ++k) memory[i][k] = PatternByte(i, k);
            data[i] = memory[i].get();
        }
        for (u32 k = 0; k < n; ++k) run.push_back(hole ? -1 : PatternByte(i, k));
    }
    u64 position = 0;
    const playback_ring::View view{data, sizes, kSlots, &position};
    const u64 total = run.size();
    if (playback_ring::Total(view) != total) std::abort();
    std::vector<u8> buffer;
    for (; at + 5 <= size; at += 5) {
        u32 arg = 0;
        std::memcpy(&arg, in + at + 1, 4);
        switch (in[at] % 3) {
            case 0: {
                const u32 want = arg % (1u << 13);
                buffer.assign(want + 1, 0xEE);
                const u64 from = position;
                bool shortRead = false;
                const u32 got = playback_ring::Read(view, buffer.data(), want, &shortRead);
                if (shortRead != (from > total || want > total - from)) std::abort();
                u64 expect = 0;
                while (expect < want && from + expect < total && run[from + expect] >= 0) ++expect;
                if (got != expect || position != from + got) std::abort();
                for (u32 k = 0; k < got; ++k)
                    if (buffer[k] != run[from + k]) std::abort();
                if (buffer[want] != 0xEE) std::abort();  // nothing past what was asked
                break;
            }
            case 1: {
                const i64 offset = static_cast<i64>(static_cast<i32>(arg)) % static_cast<i64>(total + 2);
                const u64 before = position;
                const i64 r = playback_ring::Seek(view, offset);
                const bool inside = offset >= 0 && static_cast<u64>(offset) <= total;
                if (inside ? (r != offset || position != static_cast<u64>(offset))
                           : (r != -1 || position != before))
                    std::abort();
                break;
            }
            default: {
                i64 first = -1, last = -1;
                if (playback_ring::Bounds(view, &first, &last) != 0) std::abort();
                if (first != static_cast<i64>(position) || last != static_cast<i64>(total)) std::abort();
                break;
            }
        }
    }
    return 0;
}
