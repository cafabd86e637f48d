/*
 * Cuts a byte stream into transport packets, program-stream PES packets or untouched elementary
 * bytes, and hands the pieces to a sink. feed() puts the bytes held from the last call in front of
 * the new ones, lets one of the two walkers run over the whole, and holds back what the walker did
 * not use. The walkers share in_sync_, so that one stretch of lost bytes counts as one resync.
 * Header parsing keeps no state of its own. Spans given to the sink point into the caller's bytes
 * or a buffer local to feed(), so a sink must copy what it wants to keep.
 */
#include "decode_walker.h"

#include <algorithm>

#include "util/byte_reader.h"
#include "util/pes.h"

namespace standin::decode {

namespace {

constexpr size_t kTsPacket = 188;
constexpr size_t kSourcePacket = 192;
constexpr u8 kTsSync = 0x47;
constexpr u16 kNullPid = 0x1FFF;

// `at` must not lie past the end: the subtraction is unsigned and would wrap to a huge count.
bool StartsWithPrefix(std::span<const u8> b, size_t at) {
    return b.size() - at >= 3 && b[at] == 0 && b[at + 1] == 0 && b[at + 2] == 1;
}

// Fills only the stamps and header_bytes, and may leave h half filled when it fails;
// ParsePesHeader passes a local copy for that reason.
PesParse ParseMpeg1Header(std::span<const u8> bytes, PesHeader& h) {
    ByteReader in(bytes);
    in.skip(PesView::kPrefixBytes);
    // Up to 16 stuffing bytes, then an optional buffer-size field, then the time stamps.
    for (int i = 0; i <= 16 && in.ok() && in.peek() == 0xFF; ++i) in.skip(1);
    if (in.left() == 0) return PesParse::NeedMore;
    if (in.peek() == 0xFF) return PesParse::Bad;
    if ((in.peek() & 0xC0) == 0x40) in.skip(2);
    if (in.left() == 0) return PesParse::NeedMore;
    const u8 marker = in.peek();
    // The high four bits choose the form: 0x21 gives 0x20, one five-byte PTS; 0x31 gives 0x30, a
    // PTS and then a DTS, ten bytes; exactly 0x0F means no stamps.
    if ((marker & 0xF0) == 0x20) {
        h.pts = ReadPesTimeStamp(in);
        if (!in.ok()) return PesParse::NeedMore;
        h.has_pts = true;
    } else if ((marker & 0xF0) == 0x30) {
        if (in.left() < 10) return PesParse::NeedMore;
        h.pts = ReadPesTimeStamp(in);
        h.dts = ReadPesTimeStamp(in);
        h.has_pts = h.has_dts = true;
    } else if (marker == 0x0F) {
        in.skip(1);
    } else {
        return PesParse::Bad;
    }
    h.header_bytes = static_cast<u32>(in.pos());
    return PesParse::Ok;
}

}  // namespace

// Works on a local header and copies it to `out` only on Ok, so a caller's record is unchanged
// after NeedMore or Bad.
PesParse ParsePesHeader(std::span<const u8> bytes, PesHeader& out) {
    const PesView pes(bytes);
    // A prefix that is already wrong is Bad however short the bytes are.
    if (!pes.prefixOk()) return PesParse::Bad;
    if (bytes.size() < PesView::kPrefixBytes) return PesParse::NeedMore;
    PesHeader h;
    h.stream_id = pes.streamId();
    if (h.stream_id < 0xBC) return PesParse::Bad;
    h.packet_length = pes.packetLength();
    if (!pes.hasOptionalHeader()) {
        h.header_bytes = PesView::kPrefixBytes;
        out = h;
        return PesParse::Ok;
    }
    if (bytes.size() < PesView::kPrefixBytes + 1) return PesParse::NeedMore;
    // A header may not run past its own packet. A stated length of 0 gives no end to check
    // against, hence SIZE_MAX.
    const size_t limit = h.packet_length ? pes.packetBytes() : SIZE_MAX;
    PesParse result = PesParse::Ok;
    if (pes.isMpeg2Header()) {
        // When the packet itself ends before the fixed header does, more bytes cannot help, so the
        // answer is Bad and not NeedMore.
        if (bytes.size() < PesView::kFixedHeaderBytes)
            return limit < PesView::kFixedHeaderBytes ? PesParse::Bad : PesParse::NeedMore;
        h.header_bytes = static_cast<u32>(pes.headerBytes());
        if (!pes.headerFitsPacket() || !pes.stampsFitHeader()) return PesParse::Bad;
        if (!pes.complete()) return PesParse::NeedMore;
        h.has_pts = pes.hasPts();
        h.pts = pes.pts();
        h.has_dts = pes.hasDts();
        h.dts = pes.dts();
    } else {
        // The parser sees no byte beyond the packet, so if it still wants more with the whole
        // packet present, the header contradicts the length, and the next line turns NeedMore into
        // Bad.
        result = ParseMpeg1Header(bytes.first(std::min(bytes.size(), limit)), h);
        if (result == PesParse::NeedMore && bytes.size() >= limit) return PesParse::Bad;
        if (result != PesParse::Ok) return result;
        if (h.header_bytes > limit) return PesParse::Bad;
    }
    out = h;
    return result;
}

// The id byte is counted: 0x80 gives 1 id + 1 frame count + 2 pointer bytes = 4, while an id
// outside the range, such as 0x20, gives 1.
u32 PrivateStreamHeaderBytes(u8 sub_stream_id) {
    // AC-3, DTS (0x80-0x9F) and LPCM (0xA0-0xAF) sub-streams carry a frame
    // count and a first-access-unit pointer after their id; LPCM's own three
    // header bytes stay with the samples for the LPCM reader.
    if (sub_stream_id >= 0x80 && sub_stream_id <= 0xAF) return 4;
    return 1;
}

Framing FramingOf(bdvd_playback_stream_type_e type) {
    switch (type) {
        case bdvd_playback_stream_type_source_packets:
            return Framing::SourcePackets;
        case bdvd_playback_stream_type_transport:
            return Framing::Transport;
        case bdvd_playback_stream_type_program:
        case bdvd_playback_stream_type_program_vcd:
            return Framing::Program;
        default:
            return Framing::Elementary;
    }
}

void StreamWalker::feed(std::span<const u8> bytes, WalkerSink& sink) {
    stats_.bytes += bytes.size();
    if (framing_ == Framing::Elementary) {
        if (!bytes.empty()) sink.elementary(bytes);
        return;
    }
    std::vector<u8> joined;
    // The join goes into its own vector because carry_ is assigned from `work` at the end, and a
    // vector cannot be assigned from a range inside itself.
    std::span<const u8> work = bytes;
    if (!carry_.empty()) {
        joined.reserve(carry_.size() + bytes.size());
        joined.assign(carry_.begin(), carry_.end());
        joined.insert(joined.end(), bytes.begin(), bytes.end());
        work = joined;
    }
    const size_t used = framing_ == Framing::Program ? walkProgram(work, sink) : walkTransport(work, sink);
    carry_.assign(work.begin() + static_cast<std::ptrdiff_t>(used), work.end());
}

// The counters survive a reset. Setting in_sync_ lets the next packet be accepted on a single sync
// byte again.
void StreamWalker::reset() {
    stats_.truncated_bytes += carry_.size();
    carry_.clear();
    in_sync_ = true;
}

size_t StreamWalker::walkTransport(std::span<const u8> b, WalkerSink& sink) {
    const size_t size = framing_ == Framing::SourcePackets ? kSourcePacket : kTsPacket;
    const size_t sync_at = size - kTsPacket;  // the 4-byte arrival-time header comes first
    size_t pos = 0;
    while (b.size() - pos >= size) {
        bool synced = b[pos + sync_at] == kTsSync;
        // After a loss, a single sync byte may be chance: ask for the next
        // packet's too when it is there.
        if (synced && !in_sync_ && b.size() - pos >= 2 * size) synced = b[pos + size + sync_at] == kTsSync;
        if (!synced) {
            // Only the step out of sync counts as a resync; the bytes passed after it add to
            // skipped_bytes alone.
            if (in_sync_) ++stats_.resyncs;
            in_sync_ = false;
            ++pos;
            ++stats_.skipped_bytes;
            continue;
        }
        in_sync_ = true;
        ++stats_.packets;
        transportPacket(b.subspan(pos + sync_at, kTsPacket), sink);
        pos += size;
    }
    return pos;
}

void StreamWalker::transportPacket(std::span<const u8> p, WalkerSink& sink) {
    ByteReader in(p);
    in.skip(1);
    // Error flag, unit start, priority and 13 bits of PID: 0x4100 is a unit start on PID 0x100.
    const u16 word = in.be16();
    const u8 control = in.be8();
    const bool error = word & 0x8000;
    const bool unit_start = word & 0x4000;
    const u16 pid = word & 0x1FFF;
    // Bit 1 announces an adaptation field, bit 0 a payload: a control byte of 0x35 gives 3, both.
    // The value 0 is reserved, so it counts as a bad packet.
    const u8 field_control = control >> 4 & 3;
    if (error || field_control == 0) {
        ++stats_.bad_packets;
        return;
    }
    if (pid == kNullPid) return;
    if (field_control & 2) {
        const u8 length = in.be8();
        // A field longer than the rest of the packet is a broken packet.
        if (length > in.left()) {
            ++stats_.bad_packets;
            return;
        }
        in.skip(length);
    }
    // An adaptation field of 183 bytes fills the packet (188 - 4 - 1), which leaves no payload to
    // hand on even if the flag is set.
    if (!(field_control & 1) || in.left() == 0) return;
    sink.transportPayload(pid, unit_start, in.rest());
}

size_t StreamWalker::walkProgram(std::span<const u8> b, WalkerSink& sink) {
    size_t pos = 0;
    auto lose_sync = [&](size_t skip) {
        if (in_sync_) ++stats_.resyncs;
        in_sync_ = false;
        pos += skip;
        stats_.skipped_bytes += skip;
    };
    while (b.size() - pos >= 4) {
        if (!StartsWithPrefix(b, pos)) {
            lose_sync(1);
            continue;
        }
        const u8 id = b[pos + 3];
        const size_t left = b.size() - pos;
        if (id == 0xB9) {  // program end
            pos += 4;
            in_sync_ = true;
            continue;
        }
        if (id == 0xBA) {  // pack header, MPEG-2 or MPEG-1 form
            if (left < 5) break;
            size_t length = 0;
            // The MPEG-2 form is 14 bytes plus the stuffing count in the low three bits of its
            // last fixed byte: 0xFA there gives 14 + 2 = 16. The MPEG-1 form has a fixed 12.
            if ((b[pos + 4] & 0xC0) == 0x40) {
                if (left < 14) break;
                length = 14 + (b[pos + 13] & 7);
            } else if ((b[pos + 4] & 0xF0) == 0x20) {
                length = 12;
            } else {
                ++stats_.bad_packets;
                lose_sync(1);
                continue;
            }
            if (left < length) break;
            pos += length;
            ++stats_.packs;
            in_sync_ = true;
            continue;
        }
        if (id < 0xBB) {  // a start code of the elementary layer: not program-stream structure
            lose_sync(1);
            continue;
        }
        if (left < PesView::kPrefixBytes) break;
        const size_t length = PesView(b.subspan(pos, PesView::kPrefixBytes)).packetBytes();
        if (id == 0xBB) {  // system header
            if (left < length) break;
            pos += length;
            in_sync_ = true;
            continue;
        }
        if (length == PesView::kPrefixBytes && PesIdHasOptionalHeader(id)) {
            // A program-stream PES packet always states its length; 0 cannot
            // be followed, so look for the next start code.
            ++stats_.bad_packets;
            lose_sync(4);
            continue;
        }
        // The length field has 16 bits, so the wait for the rest of a packet, and with it carry_,
        // stays bounded.
        if (left < length) break;
        const auto packet = b.subspan(pos, length);
        PesHeader header;
        if (ParsePesHeader(packet, header) == PesParse::Ok) {
            ++stats_.packets;
            sink.programPes(header, packet);
        } else {
            ++stats_.bad_packets;
        }
        // A packet with a bad header is still passed over by its stated length, which keeps the
        // walker in step with the next start code.
        pos += length;
        in_sync_ = true;
    }
    return pos;
}

}  // namespace standin::decode
