// Bounds-checked reader over bytes from a disc, a file, the network or a
// stream fed to the decoder; the engine and the stand-in platform share it. A
// read that does not fit fails and the failure sticks: ok() stays false, every
// later read yields 0 (or an empty span) and the position no longer moves, so
// a parser may read a whole section and check ok() once.
#pragma once

#include <cstddef>
#include <span>

#include "util/types.h"

class ByteReader {
public:
    ByteReader() = default;
    explicit ByteReader(std::span<const u8> bytes) : bytes_{bytes} {}

    u8 be8() { return static_cast<u8>(takeBe(1)); }
    u16 be16() { return static_cast<u16>(takeBe(2)); }
    u32 be24() { return static_cast<u32>(takeBe(3)); }
    u32 be32() { return static_cast<u32>(takeBe(4)); }
    u64 be64() { return takeBe(8); }
    u16 le16() { return static_cast<u16>(takeLe(2)); }
    u32 le24() { return static_cast<u32>(takeLe(3)); }
    u32 le32() { return static_cast<u32>(takeLe(4)); }
    u64 le64() { return takeLe(8); }

    // The byte `ahead` places on, without moving; 0 past the end, which is
    // no failure: a parser may look before it knows what it reads.
    u8 peek(std::size_t ahead = 0) const {
        return ok_ && ahead < bytes_.size() - pos_ ? bytes_[pos_ + ahead] : 0;
    }

    void skip(std::size_t n) {
        if (fits(n)) pos_ += n;
    }
    // Moving to the very end is allowed; beyond it fails.
    bool seek(std::size_t at) {
        ok_ = ok_ && at <= bytes_.size();
        if (ok_) pos_ = at;
        return ok_;
    }
    // The next n bytes, or an empty span (and ok() false) when fewer are left.
    std::span<const u8> bytes(std::size_t n) {
        if (!fits(n)) return {};
        const auto out = bytes_.subspan(pos_, n);
        pos_ += n;
        return out;
    }
    // What is left, without moving; empty after a failure.
    std::span<const u8> rest() const { return ok_ ? bytes_.subspan(pos_) : std::span<const u8>{}; }
    // A reader of its own over the `length` bytes `offset` places from the
    // start (a record of a table, a packet of a pack), without moving this
    // one; a failed reader when they do not lie whole inside, or this one has
    // failed already.
    ByteReader sub(std::size_t offset, std::size_t length) const {
        ByteReader part;
        part.ok_ = ok_ && offset <= bytes_.size() && length <= bytes_.size() - offset;
        if (part.ok_) part.bytes_ = bytes_.subspan(offset, length);
        return part;
    }

    std::size_t pos() const { return pos_; }
    std::size_t size() const { return bytes_.size(); }
    std::size_t left() const { return ok_ ? bytes_.size() - pos_ : 0; }
    bool ok() const { return ok_; }

private:
    bool fits(std::size_t n) {
        ok_ = ok_ && n <= bytes_.size() - pos_;
        return ok_;
    }
    u64 takeBe(std::size_t n) {
        u64 v = 0;
        if (fits(n))
            while (n--) v = v << 8 | bytes_[pos_++];
        return v;
    }
    u64 takeLe(std::size_t n) {
        u64 v = 0;
        if (fits(n))
            for (std::size_t i = 0; i < n; ++i) v |= static_cast<u64>(bytes_[pos_++]) << (8 * i);
        return v;
    }

    std::span<const u8> bytes_;
    std::size_t pos_ = 0;
    bool ok_ = true;
};

// A big-endian field `at` bytes into a record the caller holds whole (a
// command, an entry already cut out of its table); 0 when it does not lie
// inside the record.
inline u16 Be16At(std::span<const u8> record, std::size_t at) { return ByteReader(record).sub(at, 2).be16(); }
inline u32 Be32At(std::span<const u8> record, std::size_t at) { return ByteReader(record).sub(at, 4).be32(); }
