// The program-stream parser's states. Every step reads through Gather, Peek
// and SkipBytes, which take what the buffer holds and resume in the next one,
// so a state never reads past its buffer and a cut stream parses the same.
#include "demux/ps_parser.h"

#include <span>

#include "util/byte_reader.h"
#include "util/log.h"
#include "util/pes.h"

// Cuts a program stream that arrives buffer by buffer into packets. Feed supplies a buffer, Run
// steps the state machine until payload is ready, the input is used up or the host stops running,
// and Consume reports the payload taken and leads back to the search at the packet's end. Progress
// lives in the state, its phase and the byte counts, so a step that ran out of input is entered
// again where it left off. The host's answers on stream and sub-stream ids decide between
// delivering and skipping, and a remap may rewrite those ids in the buffer itself.
tDemuxCounters gDemuxCounters;

namespace {

constexpr u8 kNoRemap = 0xFF;

// An id outside these ranges, such as 0xB3, does not end the search: the scan moves on by one byte
// and the passage counts as a loss of sync.
bool IsStartCodeId(u8 id) {
    return (id >= 0xBA && id <= 0xBF) || (id >= 0xC0 && id <= 0xC7) || (id >= 0xD0 && id <= 0xD7) ||
           (id >= 0xE0 && id <= 0xEF) || id == 0xFD;
}

// A stamp in its five marker-laced bytes, as the stream messages carry it:
// the low 32 bits of the 90 kHz count.
u32 Timestamp(std::span<const u8> stamp) {
    ByteReader in(stamp);
    return PtsLow32(ReadPesTimeStamp(in));
}

// Phases shared by the PES states: after the header comes the sub-stream.
constexpr u8 kPhaseSubStream = 10;
// The skip state's tail, where SkipPacket enters it.
constexpr u8 kPhaseSkipRest = 20;

}  // namespace

// Forgets the packet in progress but keeps the remap and the stream position, so positions go on
// counting across a recovery.
void cPSParser::Reset() {
    state_ = kSearch;
    phase_ = 0;
    packStart_ = packetStart_ = 0;
    packetLeft_ = headerLeft_ = skipLeft_ = 0;
    skipAgainst_ = kNothing;
    code_ = 0;
    streamId_ = 0;
    subStreamId_ = 0xFF;
    pts_ = dts_ = 0;
    ptsValid_ = dtsValid_ = false;
    systemHeaderSeen_ = false;
    firstSlice_ = false;
    fromRemapSource_ = false;
    windowFill_ = 0;
    have_ = 0;
}

void cPSParser::Feed(u8* data, u32 length) {
    // base_ is the stream position of this buffer's first byte: after buffers of 2048 and 1000
    // bytes the third starts at 3048. The length counts even when data is null.
    base_ = nextBase_;
    nextBase_ += length;
    data_ = data;
    length_ = data ? length : 0;
    pos_ = 0;
}

void cPSParser::SetRemap(const u8 remap[4]) {
    for (int i = 0; i < 4; ++i) remap_[i] = remap[i];
}

cPSParser::tEvent cPSParser::Run() {
    aborted_ = false;
    for (;;) {
        // A packet with nothing left is reported too, so the caller sees empty packets; Consume(0)
        // then sends the parser on to the search.
        if (state_ == kDeliver && (pos_ < length_ || packetLeft_ == 0)) return kPacket;
        if (state_ == kIdle) return kNeedInput;
        if (!Step()) return aborted_ ? kAborted : kNeedInput;
    }
}

bool cPSParser::Step() {
    switch (state_) {
        case kSearch:
            return Search();
        case kPackHeader:
            return PackHeader();
        case kSystemHeader:
            return SystemHeader();
        case kPadding:
            Go(kSkip);
            return true;
        case kPrivate1:
        case kData:
            return PesPacket();
        case kPrivate2:
            if (mpeg1_) {
                Go(kSkip);  // MPEG-1 skips private stream 2 as padding
                return true;
            }
            return Private2();
        case kSkip:
            return SkipState();
        case kDeliver:
            return false;  // waits for the packet's next buffer
        case kIdle:
            break;
    }
    AppLog(mpeg1_ ? "MPEG1 UNKNOWN" : "state: DEFAULT");
    Go(kSearch);
    return true;
}

bool cPSParser::Search() {
    // Phase 0 runs once per search. A search that goes on in the next buffer is in phase 1, so it
    // keeps its window and does not call BeforeSearch again.
    if (phase_ == 0) {
        host_.BeforeSearch();
        windowFill_ = 0;
        phase_ = 1;
    }
    for (;;) {
        if (!host_.Running()) {
            AppLog("MPEG_ScanForAndSkipStartCode: ABORTED");
            aborted_ = true;
            return false;
        }
        if (pos_ == length_) return false;
        window_ = window_ << 8 | data_[pos_++];
        // Nothing is compared until four fresh bytes are in the window, since it may still hold
        // bytes from before this search. From the fourth on, each new byte is tested: 00 00 01 E0
        // gives 0x000001E0, whose upper 24 bits are 1.
        if (windowFill_ < 4 && ++windowFill_ < 4) continue;
        if ((window_ >> 8) == 1) {
            if (IsStartCodeId(static_cast<u8>(window_))) break;
            AppLog("**** MPEG_IsStartCodeValid: Invalid (0x%08x)! ****\n", window_);
        }
        counters_.resyncPending = 1;  // the oldest byte of the window is passed over
    }
    u8 id = static_cast<u8>(window_);
    // Remembered until the next start code, because the sub-stream remap applies only to packets
    // whose original id was the source. A source of 0xFF matches nothing, as the search does not
    // accept that id.
    fromRemapSource_ = id == remap_[0];
    if (fromRemapSource_) {
        // Written into the buffer as well, so whoever reads these bytes later sees the same id the
        // parser acts on.
        data_[pos_ - 1] = remap_[2];
        id = remap_[2];
    }
    code_ = 0x100u | id;
    streamId_ = id;
    counters_.lastStartCode = code_;
    // The flag turns a gap of any length into one error: ten bytes passed over before a start code
    // add 1, not 10.
    if (counters_.resyncPending.exchange(0)) ++counters_.errorCount;
    pts_ = dts_ = 0;
    ptsValid_ = dtsValid_ = false;
    // The search has just taken the four bytes of the code, so this is the place of its first
    // byte, which may lie in an earlier buffer.
    const u64 at = Position() - 4;
    tState next = kSearch;
    switch (id) {
        case 0xBA:
            packStart_ = packetStart_ = at;
            Go(kPackHeader);
            return true;
        case 0xBB:
            Go(kSystemHeader);
            return true;
        case 0xBC:
            next = kSkip;
            break;
        case 0xBD:
            packetStart_ = at;
            next = kPrivate1;
            break;
        case 0xBE:
            next = kPadding;
            break;
        case 0xBF:
            packetStart_ = at;
            next = kPrivate2;
            break;
        default:
            if (!IsStartCodeId(id)) {  // a remap target that is no start code
                Go(kSearch);
                return true;
            }
            packetStart_ = at;
            next = kData;
            break;
    }
    // Pack and system headers have returned above and are parsed without asking; an id the host
    // does not want is skipped by its length.
    Go(host_.HasStreamId(id) ? next : kSkip);
    return true;
}

bool cPSParser::PackHeader() {
    const u32 headerBytes = mpeg1_ ? 8 : 10;
    switch (phase_) {
        case 0: {
            u8 first = 0;
            if (!Peek(first)) return false;
            // Only a peek: when the marker is wrong the byte stays unread and the new search
            // starts with it. MPEG-1 expects 0010 on top, as in 0x21, and MPEG-2 expects 01, as in
            // 0x44.
            if (mpeg1_ ? (first >> 4) != 0x2 : (first >> 6) != 0x1) {
                AppLog("PACK_HEADER: Error #2!");
                Go(kSearch);
                return true;
            }
            phase_ = 1;
            [[fallthrough]];
        }
        case 1:
            if (!Gather(headerBytes, kNothing)) return false;
            if (mpeg1_) {
                Go(kSearch);
                return true;
            }
            // Up to seven stuffing bytes follow the ten just gathered. The count is set before the
            // phase moves on, so resuming in the next buffer does not start it again.
            skipLeft_ = field_[9] & 7u;  // stuffing
            skipAgainst_ = kNothing;
            phase_ = 2;
            [[fallthrough]];
        default:
            if (!SkipBytes()) return false;
            Go(kSearch);
            return true;
    }
}

bool cPSParser::SystemHeader() {
    if (phase_ == 0) {
        systemHeaderSeen_ = true;
        phase_ = 1;
    }
    if (phase_ == 1) {
        if (!Gather(2, kNothing)) return false;
        // The length is big-endian: 0x00 0x12 skips 18 bytes.
        skipLeft_ = static_cast<u32>(field_[0] << 8 | field_[1]);
        skipAgainst_ = kNothing;
        phase_ = 2;
    }
    if (!SkipBytes()) return false;
    Go(kSearch);
    return true;
}

bool cPSParser::PesPacket() {
    if (phase_ == 0) {
        if (state_ == kData) subStreamId_ = 0xFF;
        // The length field does not count itself, and packetLeft_ is not set yet, so these two
        // bytes are charged to nothing.
        if (!Gather(2, kNothing)) return false;
        packetLeft_ = static_cast<u32>(field_[0] << 8 | field_[1]);
        phase_ = 1;
    }
    if (phase_ < kPhaseSubStream && !(mpeg1_ ? PesHeader1() : PesHeader2())) return false;
    // A header that failed has gone back to the search, which set the phase to 0; only a complete
    // header leaves it at kPhaseSubStream.
    if (phase_ < kPhaseSubStream) return true;  // the header ended the packet
    if (state_ == kPrivate1) return SubStream(true);
    Go(kDeliver);
    firstSlice_ = true;
    return true;
}

// MPEG-2: marker bits, flags, header length, PTS and DTS, the rest of the header.
bool cPSParser::PesHeader2() {
    const char* error2 = state_ == kPrivate1 ? "PRIVATE_STREAM_1: Error #2!" : "DATA_STREAM: Error #2!";
    const char* error1 = state_ == kPrivate1 ? "PRIVATE_STREAM_1: Error #1!" : "DATA_STREAM: Error #1!";
    switch (phase_) {
        case 1: {
            // This also turns away a packet length below 3, including 0, before anything is
            // subtracted from the unsigned count.
            if (!Fits(3, kPacketBytes)) return true;
            u8 marker = 0;
            if (!Peek(marker)) return false;
            if ((marker >> 6) != 0x2) {
                AppLog("%s", error2);
                Go(kSearch);
                return true;
            }
            phase_ = 2;
            [[fallthrough]];
        }
        case 2:
            if (!Gather(3, kPacketBytes)) return false;
            flags_ = field_[1];
            headerLeft_ = field_[2];
            if (!Fits(headerLeft_, kPacketBytes)) return true;
            phase_ = 3;
            [[fallthrough]];
        case 3:
            // The top two flag bits choose the stamps: 0x80 means a PTS of 5 bytes, 0xC0 a PTS and
            // a DTS of 10, and anything else none.
            stampBytes_ = (flags_ >> 6) == 0x2 ? 5 : (flags_ >> 6) == 0x3 ? 10 : 0;
            if (!Fits(stampBytes_, kHeaderBytes)) return true;
            // The check above must not run again after a cut. With a 5-byte stamp in a 5-byte
            // header and 3 bytes already gathered, headerLeft_ is 2, and a second Fits(5) would
            // drop a good packet.
            phase_ = 4;
            [[fallthrough]];
        case 4:
            if (!Gather(stampBytes_, kPacketBytes | kHeaderBytes)) return false;
            if (stampBytes_ && !TakeStamps2()) {
                AppLog("%s", error1);
                Go(kSearch);
                return true;
            }
            // What the stamps left of the header is passed over: a header length of 13 with 10
            // stamp bytes leaves 3.
            skipLeft_ = headerLeft_;
            skipAgainst_ = kPacketBytes | kHeaderBytes;
            phase_ = 5;
            [[fallthrough]];
        default:
            if (!SkipBytes()) return false;
            phase_ = kPhaseSubStream;
            return true;
    }
}

// A PTS whose first byte does not announce itself fails the header. The DTS
// after it carries the standard's 0001 prefix; 0010 and 0011 are taken too.
bool cPSParser::TakeStamps2() {
    const u32 prefix = field_[0] >> 4;
    if (prefix != 0x2 && prefix != 0x3) {
        AppLog(stampBytes_ == 5 ? "MPEG2_ReadAndSkipPTSDTS: PTS error!"
                                : "MPEG2_ReadAndSkipPTSDTS: PTS-DTS error!");
        return false;
    }
    if (stampBytes_ == 10) {
        const u32 dtsPrefix = field_[5] >> 4;
        if (dtsPrefix < 0x1 || dtsPrefix > 0x3) {
            AppLog("MPEG2_ReadAndSkipPTSDTS: PTS-DTS error!");
            return false;
        }
        dts_ = Timestamp(std::span(field_).subspan(5));
        dtsValid_ = true;
    }
    pts_ = Timestamp(field_);
    ptsValid_ = true;
    return true;
}

// MPEG-1: stuffing, an optional STD buffer field, then the timestamp marker.
bool cPSParser::PesHeader1() {
    for (;;) {
        switch (phase_) {
            case 1: {
                u8 b = 0;
                if (!Fits(1, kPacketBytes)) return true;
                if (!Peek(b)) return false;
                // Stuffing is taken one byte at a time, and phase 1 is repeated for each, so a run
                // of it may cross buffers.
                if (b == 0xFF) {
                    ++pos_;
                    Count(1, kPacketBytes);
                    continue;
                }
                // 01 on top announces the two-byte buffer field; otherwise this byte is already
                // the timestamp marker and is left for phase 4.
                phase_ = (b >> 6) == 0x1 ? 2 : 4;
                continue;
            }
            case 2:
                if (!Fits(2, kPacketBytes)) return true;
                phase_ = 3;
                [[fallthrough]];
            case 3:
                if (!Gather(2, kPacketBytes)) return false;
                phase_ = 4;
                [[fallthrough]];
            case 4: {
                u8 b = 0;
                if (!Fits(1, kPacketBytes)) return true;
                if (!Peek(b)) return false;
                // 0x21 gives 5 bytes, 0x31 gives 10, and 0x0F stands alone for no stamps. The
                // marker is part of the bytes counted, so it is peeked here and gathered with
                // them.
                stampBytes_ = (b >> 4) == 0x2 ? 5 : (b >> 4) == 0x3 ? 10 : b == 0x0F ? 1 : 0;
                if (!stampBytes_) {
                    AppLog("DATA_STREAM: Error!");
                    Go(kSearch);
                    return true;
                }
                if (!Fits(stampBytes_, kPacketBytes)) return true;
                phase_ = 5;
                [[fallthrough]];
            }
            default:
                if (!Gather(stampBytes_, kPacketBytes)) return false;
                if (stampBytes_ >= 5) {
                    pts_ = Timestamp(field_);
                    ptsValid_ = true;
                }
                if (stampBytes_ == 10) {
                    dts_ = Timestamp(std::span(field_).subspan(5));
                    dtsValid_ = true;
                }
                phase_ = kPhaseSubStream;
                return true;
        }
    }
}

// No flags or stamps are expected here: the byte after the length is the sub-stream id, so the
// phase jumps straight to it.
bool cPSParser::Private2() {
    if (phase_ == 0) {
        if (!Gather(2, kNothing)) return false;
        packetLeft_ = static_cast<u32>(field_[0] << 8 | field_[1]);
        phase_ = kPhaseSubStream;
    }
    return SubStream(false);
}

// The sub-stream id and, in private stream 1, the audio header bytes behind it.
bool cPSParser::SubStream(bool private1) {
    if (phase_ == kPhaseSubStream) {
        // With no byte to read, the id counts as 0 and the host is still asked about it.
        if (packetLeft_ == 0) {
            subStreamId_ = 0;
            Route();
            return true;
        }
        if (pos_ == length_) return false;
        // The remap must come before the read, so that routing goes by the new id.
        RemapSubStream(data_[pos_]);
        subStreamId_ = data_[pos_++];
        Count(1, kPacketBytes);
        skipLeft_ = 0;
        // These bytes are skipped before delivery, so the payload begins behind them: 3 for ids
        // 0x80 to 0x87, 6 for 0xA0 to 0xA7.
        if (private1 && subStreamId_ >= 0x80 && subStreamId_ <= 0x87) skipLeft_ = 3;
        if (private1 && subStreamId_ >= 0xA0 && subStreamId_ <= 0xA7) skipLeft_ = 6;
        if (!Fits(skipLeft_, kPacketBytes)) return true;
        skipAgainst_ = kPacketBytes;
        phase_ = kPhaseSubStream + 1;
    }
    if (!SkipBytes()) return false;
    Route();
    return true;
}

void cPSParser::Route() {
    if (!host_.HasSubStreamId(subStreamId_)) {
        SkipPacket();
        return;
    }
    Go(kDeliver);
    firstSlice_ = true;
}

// Skips a packet by its length; a packet of the remap source's private
// streams is read up to its sub-stream id first, so that the remap reaches it.
bool cPSParser::SkipState() {
    const bool remapSubStream =
        !mpeg1_ && fromRemapSource_ && SubStreamRemapOn() && (code_ == 0x1BD || code_ == 0x1BF);
    switch (phase_) {
        case 0:
            if (!Gather(2, kNothing)) return false;
            packetLeft_ = static_cast<u32>(field_[0] << 8 | field_[1]);
            // Private stream 1 has a PES header before its sub-stream id and starts at phase 1;
            // private stream 2 has the id right after the length and starts at phase 4.
            phase_ = !remapSubStream ? kPhaseSkipRest : code_ == 0x1BD ? 1 : 4;
            return true;
        case 1:
            if (!Fits(3, kPacketBytes)) return true;
            phase_ = 2;
            [[fallthrough]];
        case 2:
            if (!Gather(3, kPacketBytes)) return false;
            skipLeft_ = field_[2];
            skipAgainst_ = kPacketBytes;
            if (!Fits(skipLeft_, kPacketBytes)) return true;
            phase_ = 3;
            [[fallthrough]];
        case 3:
            if (!SkipBytes()) return false;
            phase_ = 4;
            [[fallthrough]];
        case 4:
            // A packet that is used up here has no id byte; without the test the byte after the
            // packet would be rewritten and the count would wrap.
            if (packetLeft_ > 0) {
                if (pos_ == length_) return false;
                RemapSubStream(data_[pos_++]);
                Count(1, kPacketBytes);
            }
            phase_ = kPhaseSkipRest;
            return true;
        default:
            if (phase_ == kPhaseSkipRest) {
                skipLeft_ = packetLeft_;
                skipAgainst_ = kPacketBytes;
                phase_ = kPhaseSkipRest + 1;
            }
            if (!SkipBytes()) return false;
            Go(kSearch);
            return true;
    }
}

// Enters the skip behind its length field, since packetLeft_ already holds what remains of this
// packet.
void cPSParser::SkipPacket() { Go(kSkip, kPhaseSkipRest); }

// The caller must keep n within both the buffer's rest and packetLeft_, as neither subtraction is
// checked. A packet that spans buffers stays in delivery until its count reaches 0.
void cPSParser::Consume(u32 n) {
    pos_ += n;
    packetLeft_ -= n;
    firstSlice_ = false;
    if (packetLeft_ == 0) Go(kSearch);
}

bool cPSParser::SubStreamRemapOn() const { return !(remap_[1] == kNoRemap && remap_[3] == kNoRemap); }

void cPSParser::RemapSubStream(u8& byte) const {
    if (!fromRemapSource_ || !SubStreamRemapOn()) return;
    // A source of 0xFF here matches any sub-stream. With 0x80 in remap_[1] and 0x81 in remap_[3],
    // 0x80 becomes 0x81 and 0x82 stays.
    if (byte == remap_[1] || remap_[1] == kNoRemap) byte = remap_[3];
}

// Collects n bytes in field_ across buffers. After false it must be called again with the same n,
// as have_ keeps the place; after true the bytes stay readable until the next Gather. Callers
// check Fits first where the bytes are charged to a count.
bool cPSParser::Gather(u32 n, u8 against) {
    while (have_ < n) {
        if (pos_ == length_) return false;
        field_[have_++] = data_[pos_++];
        Count(1, against);
    }
    have_ = 0;
    return true;
}

// With 100 bytes to skip and 30 in the buffer it takes 30, answers false and leaves 70 for the
// next one. A skip of 0 succeeds even at the buffer's end.
bool cPSParser::SkipBytes() {
    const u32 room = length_ - pos_;
    const u32 n = skipLeft_ < room ? skipLeft_ : room;
    pos_ += n;
    skipLeft_ -= n;
    Count(n, skipAgainst_);
    return skipLeft_ == 0;
}

bool cPSParser::Peek(u8& byte) const {
    if (pos_ == length_) return false;
    byte = data_[pos_];
    return true;
}

void cPSParser::Count(u32 n, u8 against) {
    if (against & kPacketBytes) packetLeft_ -= n;
    if (against & kHeaderBytes) headerLeft_ -= n;
}

// When this answers false the parser has already been reset, so callers return true at once: the
// step is over, and the search that follows asks for input.
bool cPSParser::Fits(u32 n, u8 against) {
    if ((against & kPacketBytes) && n > packetLeft_) {
        Recover("Packet data", __LINE__);
        return false;
    }
    if ((against & kHeaderBytes) && n > headerLeft_) {
        Recover("PES header data", __LINE__);
        return false;
    }
    return true;
}

// Drops the rest of the buffer and starts over at the next one.
void cPSParser::Recover(const char* count, int sourceLine) {
    AppLog("**** %s length is negative - line(%d)! ****\n", count, sourceLine);
    AppLog("**** MPEG_DemuxErrorRecovery: Begin ****");
    ++counters_.errorCount;
    Reset();
    pos_ = length_;
    AppLog("**** MPEG_DemuxErrorRecovery: End ****");
}

void cPSParser::Go(tState state, u8 phase) {
    state_ = state;
    phase_ = phase;
}
