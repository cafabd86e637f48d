// The stand-in decoder's stream walker, container level: splits what a
// playback channel is handed into transport packets (188 bytes, or 192 with
// the BD source-packet header), program-stream PES packets (DVD, Video CD) or
// plain elementary bytes, and hands each piece to a sink. Bytes come from
// outside: every length is checked against the bytes present, a packet cut at
// the end of one feed is kept (bounded) and finished by the next, and lost
// sync is found again by scanning.
#pragma once

#include <span>
#include <vector>

#include "decoder/bdvd.h"
#include "os/os_types.h"
#include "util/pes.h"

namespace standin::decode {


struct PesHeader {
    u8 stream_id = 0;
    u16 packet_length = 0;  // the PES_packet_length field; 0 means unbounded (video in transport streams)
    bool has_pts = false;
    bool has_dts = false;
    u64 pts = 0;  // 90 kHz
    u64 dts = 0;
    u32 header_bytes = 0;  // from the packet's first byte to its payload
};

enum class PesParse { Ok, NeedMore, Bad };

// Reads the PES header at the start of `bytes` (MPEG-2 form, or the MPEG-1
// form of Video CD program streams). NeedMore: the bytes end inside the
// header; Bad: no PES header, or one whose lengths contradict each other.
PesParse ParsePesHeader(std::span<const u8> bytes, PesHeader& out);

// In a program stream, the private stream 1 payload starts with a sub-stream
// id; audio sub-streams add a few bytes of their own before the frames.
inline constexpr u8 kPrivateStream1 = 0xBD;
// Bytes to skip at the start of a private stream 1 payload before the
// sub-stream's own data, the sub-stream id byte included.
u32 PrivateStreamHeaderBytes(u8 sub_stream_id);

struct WalkerStats {
    u64 bytes = 0;            // handed in
    u64 packets = 0;          // transport packets, or program-stream PES packets
    u64 packs = 0;            // program-stream pack headers
    u64 resyncs = 0;          // times sync was lost and searched for again
    u64 skipped_bytes = 0;    // bytes passed over while searching
    u64 bad_packets = 0;      // transport error flag, bad adaptation field, bad PES header
    u64 truncated_bytes = 0;  // a partial packet dropped at the end or at a reset
};

class WalkerSink {
public:
    virtual ~WalkerSink() = default;
    // Transport streams: the payload of one packet of `pid`; unit_start is the
    // payload-unit-start flag (a PES packet begins in this payload).
    virtual void transportPayload(u16 pid, bool unit_start, std::span<const u8> payload) = 0;
    // Program streams: one whole PES packet (header included) whose header
    // parsed as `header`.
    virtual void programPes(const PesHeader& header, std::span<const u8> packet) = 0;
    // Elementary data: the bytes as they came.
    virtual void elementary(std::span<const u8> bytes) = 0;
};

enum class Framing { SourcePackets, Transport, Program, Elementary };

Framing FramingOf(bdvd_playback_stream_type_e type);

class StreamWalker {
public:
    explicit StreamWalker(Framing framing) : framing_{framing} {}

    void feed(std::span<const u8> bytes, WalkerSink& sink);
    // Drops a partial packet held back from the last feed (end of data, flush).
    void reset();
    const WalkerStats& stats() const { return stats_; }
    Framing framing() const { return framing_; }
    // Bytes held back, waiting for the rest of their packet.
    size_t held() const { return carry_.size(); }

private:
    // Each walks whole packets from the start of `bytes` and returns how many
    // bytes it used; the rest is an unfinished packet.
    size_t walkTransport(std::span<const u8> bytes, WalkerSink& sink);
    size_t walkProgram(std::span<const u8> bytes, WalkerSink& sink);
    void transportPacket(std::span<const u8> packet, WalkerSink& sink);

    Framing framing_;
    std::vector<u8> carry_;
    WalkerStats stats_;
    bool in_sync_ = true;
};

}  // namespace standin::decode
