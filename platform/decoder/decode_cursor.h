// Bounds-checked readers for the stand-in decoder's stream walker. The
// platform library cannot use the engine's readers, so it keeps these two
// small ones: a read that does not fit fails, the failure sticks (ok() stays
// false, later reads give 0) and the position never passes the end.
#pragma once

#include <cstddef>
#include <span>

#include "os/os_types.h"

namespace standin::decode {

class Cursor {
public:
    Cursor() = default;
    explicit Cursor(std::span<const u8> bytes) : bytes_{bytes} {}

    u8 be8() { return static_cast<u8>(take(1)); }
    u16 be16() { return static_cast<u16>(take(2)); }
    u32 be24() { return static_cast<u32>(take(3)); }
    u32 be32() { return static_cast<u32>(take(4)); }
    // The byte `ahead` places on without moving; 0 (and no failure) past the end.
    u8 peek(std::size_t ahead = 0) const {
        return ok_ && ahead < bytes_.size() - pos_ ? bytes_[pos_ + ahead] : 0;
    }
    void skip(std::size_t n) {
        if (fits(n)) pos_ += n;
    }
    std::span<const u8> bytes(std::size_t n) {
        if (!fits(n)) return {};
        const auto out = bytes_.subspan(pos_, n);
        pos_ += n;
        return out;
    }
    std::span<const u8> rest() const { return ok_ ? bytes_.subspan(pos_) : std::span<const u8>{}; }

    std::size_t pos() const { return pos_; }
    std::size_t left() const { return ok_ ? bytes_.size() - pos_ : 0; }
    bool ok() const { return ok_; }

private:
    bool fits(std::size_t n) {
        ok_ = ok_ && n <= bytes_.size() - pos_;
        return ok_;
    }
    u64 take(std::size_t n) {
        u64 v = 0;
        if (fits(n))
            while (n--) v = v << 8 | bytes_[pos_++];
        return v;
    }

    std::span<const u8> bytes_;
    std::size_t pos_ = 0;
    bool ok_ = true;
};

// Bits, most significant first, with the Exp-Golomb codes of video headers.
// The caller removes emulation-prevention bytes first.
class BitCursor {
public:
    explicit BitCursor(std::span<const u8> bytes) : bytes_{bytes} {}

    u32 u(unsigned n) {
        u32 v = 0;
        while (n--) v = v << 1 | bit();
        return v;
    }
    bool flag() { return bit() != 0; }
    // Codes longer than 32 bits cannot come from a valid header: they fail.
    u32 ue() {
        unsigned zeros = 0;
        while (ok_ && bit() == 0) {
            if (++zeros > 31) {
                ok_ = false;
                return 0;
            }
        }
        if (!ok_) return 0;
        const u64 value = (u64{1} << zeros) - 1 + u(zeros);
        return static_cast<u32>(value);
    }
    i32 se() {
        const u32 k = ue();
        return (k & 1) ? static_cast<i32>((k + 1) / 2) : -static_cast<i32>(k / 2);
    }
    bool ok() const { return ok_; }

private:
    u32 bit() {
        if (!ok_ || pos_ >= bytes_.size() * 8) {
            ok_ = false;
            return 0;
        }
        const u32 b = bytes_[pos_ / 8] >> (7 - pos_ % 8) & 1u;
        ++pos_;
        return b;
    }

    std::span<const u8> bytes_;
    std::size_t pos_ = 0;
    bool ok_ = true;
};

}  // namespace standin::decode
