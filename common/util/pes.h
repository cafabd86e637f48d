// A bounded view of a PES packet, and the one reader of its time stamps.
// Every reader of a PES header in the engine and the stand-in platform (the
// demultiplexer, the host's Mpg* readers, the BD graphics and text-subtitle
// inputs, the stand-in decoder) reads through it, so a header is laid out in
// one place and nothing reads past the bytes it was given.
//
// Time stamps are kept as what the stream carries, the full 33-bit 90 kHz
// count. A caller that keeps a narrower value says which by calling one of
// the two helpers below rather than shifting by hand.
#pragma once

#include <algorithm>
#include <cstddef>
#include <span>

#include "util/bit_reader.h"
#include "util/byte_reader.h"

inline constexpr u64 kPesClockMask = 0x1FFFFFFFFull;  // PTS, DTS and SCR bases are 33-bit counts

// The BD databases and decoders count in 45 kHz: the 90 kHz count without its
// lowest bit, which fits 32 bits exactly.
constexpr u32 Pts45kHz(u64 pts90kHz) { return static_cast<u32>((pts90kHz & kPesClockMask) >> 1); }

// The 90 kHz count cut to 32 bits, for callers whose records hold a u32 (the
// demultiplexer's stream messages, the host's Mpg* readers); the 33rd bit is
// lost, as those records always lost it.
constexpr u32 PtsLow32(u64 pts90kHz) { return static_cast<u32>(pts90kHz); }

// Bits 32-30, marker, 29-15, marker, 14-0 from the reader's place: the layout
// of the PES stamps and of the pack header's SCR base. The markers are not
// checked: the readers this replaced never did, and discs in the field carry
// wrong ones that play.
inline u64 ReadMarkedClock33(BitReader& in) {
    const u64 high = in.read(3);
    in.skip(1);
    const u64 middle = in.read(15);
    in.skip(1);
    const u64 low = in.read(15);
    in.skip(1);
    return in.ok() ? high << 30 | middle << 15 | low : 0;
}

// A PTS or DTS in its five bytes (a 4-bit prefix, then the marked clock); 0
// and the reader failed when fewer than five bytes are left.
inline u64 ReadPesTimeStamp(ByteReader& in) {
    const std::span<const u8> five = in.bytes(5);
    if (!in.ok()) return 0;
    BitReader bits(five);
    bits.skip(4);  // '0010' PTS alone, '0011' PTS before a DTS, '0001' the DTS
    return ReadMarkedClock33(bits);
}

// Stream ids whose packets carry their data right after the packet length,
// without the optional header (no flags, no time stamps): the program stream
// map, padding, private stream 2, ECM, EMM, the directory, DSM-CC and
// H.222.1 type E.
constexpr bool PesIdHasOptionalHeader(u8 id) {
    return !(id == 0xBC || id == 0xBE || id == 0xBF || id == 0xF0 || id == 0xF1 || id == 0xF2 || id == 0xF8 ||
             id == 0xFF);
}

// The header of one PES packet, read from the bytes given and never beyond
// them. The prefix (start code, stream id, packet length) and the MPEG-2
// optional header (two flag bytes, the header data length, PTS and DTS) are
// read as far as the bytes go; a field whose bytes are missing reads 0.
//
// The optional-header fields are read wherever the flags put them, whatever
// the stream id and whether or not they fit the header data length: callers
// differ on which ids carry a header (PesIdHasOptionalHeader, or the host's
// readers' own rule) and on what a contradiction means (a bad packet for the
// stand-in decoder, a zero-padded header for the BD graphics inputs), so the
// view reports the contradictions and each caller applies its own rule.
class PesView {
public:
    static constexpr std::size_t kPrefixBytes = 6;     // start code, stream id, packet length
    static constexpr std::size_t kFixedHeaderBytes = 9;  // ... two flag bytes, header data length

    // A packet from the first byte of its start code.
    explicit PesView(std::span<const u8> packet) : bytes_{packet} {
        for (std::size_t i = 0; i < 3 && i < packet.size(); ++i) prefixOk_ = prefixOk_ && packet[i] == (i == 2 ? 1 : 0);
        ByteReader in(packet);
        startCode_ = in.be32();
        read(in);
    }
    // A packet whose start code the caller has already consumed: `rest`
    // begins at the packet length.
    PesView(u8 streamId, std::span<const u8> rest) : bytes_{rest}, offset_{4} {
        startCode_ = 0x100u | streamId;
        ByteReader in(rest);
        read(in);
    }

    // False when the bytes present begin with anything but 00 00 01.
    bool prefixOk() const { return prefixOk_; }
    // The start code word (00 00 01 id) and the id itself.
    u32 startCode() const { return startCode_; }
    u8 streamId() const { return static_cast<u8>(startCode_); }
    // The packet length field; 0 means unbounded (video in transport streams).
    u16 packetLength() const { return packetLength_; }
    // The packet's bytes as its length states them, the prefix included.
    std::size_t packetBytes() const { return kPrefixBytes + packetLength_; }
    bool hasOptionalHeader() const { return PesIdHasOptionalHeader(streamId()); }

    u8 flags1() const { return flags1_; }  // '10', scrambling, priority, data alignment, ...
    u8 flags2() const { return flags2_; }  // PTS and DTS flags in the top two bits, ...
    u8 headerDataLength() const { return headerDataLength_; }
    u8 ptsDtsFlags() const { return static_cast<u8>(flags2_ >> 6); }
    // MPEG-2 packets mark their optional header with '10'; anything else is
    // the MPEG-1 form, which the caller reads itself.
    bool isMpeg2Header() const { return (flags1_ & 0xC0) == 0x80; }

    // The flags announce a stamp and its five bytes were present.
    bool hasPts() const { return hasPts_; }
    bool hasDts() const { return hasDts_; }
    u64 pts() const { return pts_; }  // 33-bit 90 kHz; 0 when absent
    u64 dts() const { return dts_; }
    // The stamps the flags announce lie inside the header data.
    bool stampsFitHeader() const { return stampBytes() <= headerDataLength_; }

    // From the packet's first byte to its payload.
    std::size_t headerBytes() const {
        return hasOptionalHeader() ? kFixedHeaderBytes + headerDataLength_ : kPrefixBytes;
    }
    // The header ends inside the packet's stated length (an unbounded packet
    // states none: any header fits).
    bool headerFitsPacket() const { return packetLength_ == 0 || headerBytes() <= packetBytes(); }
    // Every byte of the header was present.
    bool complete() const { return size() >= headerBytes() && (!hasOptionalHeader() || stampsPresent_); }
    // The payload bytes present, up to the packet's stated end; empty when the
    // header's bytes are missing or it contradicts itself or its packet.
    std::span<const u8> payload() const {
        if (!complete() || !headerFitsPacket() || (hasOptionalHeader() && !stampsFitHeader())) return {};
        const std::size_t end = packetLength_ == 0 ? size() : std::min(size(), packetBytes());
        return bytes_.subspan(headerBytes() - offset_, end - headerBytes());
    }

private:
    std::size_t size() const { return bytes_.size() + offset_; }  // counted from the start code
    std::size_t stampBytes() const { return ptsDtsFlags() == 3 ? 10 : ptsDtsFlags() == 2 ? 5 : 0; }

    void read(ByteReader& in) {
        packetLength_ = in.be16();
        if (!in.ok()) return;
        ByteReader header(in.rest());
        flags1_ = header.be8();
        flags2_ = header.be8();
        headerDataLength_ = header.be8();
        if (!header.ok()) return;
        if (stampBytes() >= 5) {
            pts_ = ReadPesTimeStamp(header);
            hasPts_ = header.ok();
        }
        if (stampBytes() == 10) {
            dts_ = ReadPesTimeStamp(header);
            hasDts_ = header.ok();
        }
        stampsPresent_ = header.ok();
    }

    std::span<const u8> bytes_;
    std::size_t offset_ = 0;  // bytes of the start code before bytes_
    bool prefixOk_ = true;
    u32 startCode_ = 0;
    u16 packetLength_ = 0;
    u8 flags1_ = 0;
    u8 flags2_ = 0;
    u8 headerDataLength_ = 0;
    bool stampsPresent_ = false;
    bool hasPts_ = false;
    bool hasDts_ = false;
    u64 pts_ = 0;
    u64 dts_ = 0;
};
