// Bounds-checked reader of big-endian bit fields (most significant bit first).
// As with ByteReader, the first read past the end fails for good: ok() stays
// false, later reads yield 0 and the position no longer moves.
#pragma once

#include <cstddef>
#include <span>

#include "util/types.h"

class BitReader {
public:
    BitReader() = default;
    explicit BitReader(std::span<const u8> bytes) : bytes_{bytes} {}

    // Up to 32 bits; a wider request fails like a short read.
    u32 read(unsigned nbits) {
        if (nbits > 32) return fail();
        return static_cast<u32>(take(nbits));
    }
    // Up to 64 bits.
    u64 read64(unsigned nbits) {
        if (nbits > 64) return fail();
        return take(nbits);
    }
    bool flag() { return read(1) != 0; }
    // Exp-Golomb codes of video headers (the caller removes emulation-
    // prevention bytes first). A code longer than 32 bits cannot come from a
    // valid header: it fails like a short read.
    u32 ue() {
        unsigned zeros = 0;
        while (read(1) == 0)
            if (!ok_ || ++zeros > 31) return static_cast<u32>(fail());
        const u32 tail = read(zeros);
        return ok_ ? static_cast<u32>((u64{1} << zeros) - 1 + tail) : 0;
    }
    i32 se() {
        const u32 k = ue();
        return (k & 1) ? static_cast<i32>((k + 1) / 2) : -static_cast<i32>(k / 2);
    }

    void skip(std::size_t nbits) {
        if (fits(nbits)) bit_ += nbits;
    }
    // Moves to the next byte boundary (stays put when already on one).
    void byteAlign() {
        if (ok_) bit_ = (bit_ + 7) & ~static_cast<std::size_t>(7);
    }

    std::size_t bitPos() const { return bit_; }
    std::size_t bytePos() const { return bit_ / 8; }
    std::size_t bitsLeft() const { return ok_ ? bytes_.size() * 8 - bit_ : 0; }
    bool ok() const { return ok_; }

private:
    u64 fail() {
        ok_ = false;
        return 0;
    }
    bool fits(std::size_t nbits) {
        ok_ = ok_ && nbits <= bytes_.size() * 8 - bit_;
        return ok_;
    }
    u64 take(unsigned nbits) {
        if (!fits(nbits)) return 0;
        u64 v = 0;
        while (nbits > 0) {
            const unsigned offset = static_cast<unsigned>(bit_ & 7);
            const unsigned avail = 8 - offset;
            const unsigned n = nbits < avail ? nbits : avail;
            const unsigned byte = bytes_[bit_ / 8];
            const unsigned bits = (byte >> (avail - n)) & ((1u << n) - 1);
            v = v << n | bits;
            bit_ += n;
            nbits -= n;
        }
        return v;
    }

    std::span<const u8> bytes_;
    std::size_t bit_ = 0;
    bool ok_ = true;
};
