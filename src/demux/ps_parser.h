// The program-stream parser: an incremental state machine over the buffers of
// one stream. It finds start codes, reads pack, system and PES headers with
// their timestamps, identifies each packet's stream and sub-stream, skips
// what nobody wants, and stops at every wanted packet so that its user can
// deliver it slice by slice. Any field may straddle two buffers: the parser
// gathers it byte-exact and carries counts over, so a stream cut anywhere
// parses the same.
//
// The demultiplexer task is one user; a test or a fuzz target is another,
// feeding buffers by hand.
#pragma once

#include <atomic>

#include "util/types.h"

// Shared by every demultiplexer of the process.
struct tDemuxCounters {
    std::atomic<u32> errorCount{0};  // resynchronisations and error recoveries
    std::atomic<u32> lastStartCode{0};
    std::atomic<u32> resyncPending{0};  // bytes were skipped since the last start code
};
extern tDemuxCounters gDemuxCounters;

// What the parser asks of its user while it runs.
class cPSParserHost {
public:
    virtual bool HasStreamId(u8 streamId) = 0;
    virtual bool HasSubStreamId(u8 subStreamId) = 0;
    // The start-code search gives up when this turns false.
    virtual bool Running() = 0;
    // Called each time a start-code search begins (the task refreshes its
    // routing snapshot and the remap values there).
    virtual void BeforeSearch() = 0;

protected:
    ~cPSParserHost() = default;
};

class cPSParser {
public:
    enum tState : u8 {
        kSearch = 0,
        kPackHeader = 1,
        kSystemHeader = 2,
        kPadding = 3,
        kPrivate1 = 4,
        kPrivate2 = 5,
        kData = 6,
        kDeliver = 7,
        kSkip = 8,
        kIdle = 9,
    };
    enum tEvent : u8 {
        kNeedInput,  // the buffer is used up: Feed the next one
        kPacket,     // a wanted packet waits for delivery (state kDeliver)
        kAborted,    // the host stopped running during the search
    };

    cPSParser(cPSParserHost& host, tDemuxCounters& counters, bool mpeg1)
        : host_(host), counters_(counters), mpeg1_(mpeg1) {
        Reset();
    }

    // Parse state 0 with every parse field cleared: nothing is delivered until
    // the next system header.
    void Reset();
    void SetIdle() { state_ = kIdle; }
    tState state() const { return state_; }

    // The next buffer, parsed from its first byte. The bytes stay the
    // caller's; the parser may rewrite stream and sub-stream ids in them.
    void Feed(u8* data, u32 length);
    // Runs until the buffer is used up or a wanted packet is reached.
    tEvent Run();

    // Remap values in force: source stream, source sub-stream, target stream, target sub-stream.
    void SetRemap(const u8 remap[4]);

    // --- delivery (state kDeliver) ---
    u8 streamId() const { return streamId_; }
    u8 subStreamId() const { return subStreamId_; }
    bool systemHeaderSeen() const { return systemHeaderSeen_; }
    bool ptsValid() const { return ptsValid_; }
    bool dtsValid() const { return dtsValid_; }
    u32 pts() const { return pts_; }
    u32 dts() const { return dts_; }
    bool firstSlice() const { return firstSlice_; }
    u32 packetLeft() const { return packetLeft_; }
    u8* buffer() const { return data_; }
    u32 bufferLength() const { return length_; }
    u32 readOffset() const { return pos_; }
    // Packet bytes in the rest of this buffer.
    u32 sliceBytes() const { return packetLeft_ < length_ - pos_ ? packetLeft_ : length_ - pos_; }
    // Offsets in this buffer of the current pack's and packet's start codes;
    // false when they lie in an earlier buffer.
    bool packStartHere(u32& offset) const { return Here(packStart_, offset); }
    bool packetStartHere(u32& offset) const { return Here(packetStart_, offset); }

    // A slice of n <= sliceBytes() bytes went out; the packet ends with its last byte.
    void Consume(u32 n);
    // The packet's remaining bytes are left to the start-code search.
    void EndPacket() { Go(kSearch); }
    // The packet's remaining bytes are skipped, across buffers if need be.
    void SkipPacket();

private:
    enum tAgainst : u8 { kNothing = 0, kPacketBytes = 1, kHeaderBytes = 2 };

    bool Step();
    bool Search();
    bool PackHeader();
    bool SystemHeader();
    bool PesPacket();
    bool PesHeader2();
    bool PesHeader1();
    bool TakeStamps2();
    bool Private2();
    bool SubStream(bool private1);
    bool SkipState();
    void Route();
    bool SubStreamRemapOn() const;
    void RemapSubStream(u8& byte) const;

    // Resumable primitives: false while they wait for the next buffer.
    bool Gather(u32 n, u8 against);
    bool SkipBytes();
    bool Peek(u8& byte) const;
    void Count(u32 n, u8 against);
    // False after the error recovery when n bytes would take a count below 0.
    bool Fits(u32 n, u8 against);
    void Recover(const char* count, int sourceLine);
    void Go(tState state, u8 phase = 0);

    bool Here(u64 at, u32& offset) const {
        if (at < base_) return false;
        offset = static_cast<u32>(at - base_);
        return true;
    }
    u64 Position() const { return base_ + pos_; }

    cPSParserHost& host_;
    tDemuxCounters& counters_;
    const bool mpeg1_;

    u8* data_ = nullptr;
    u32 length_ = 0;
    u32 pos_ = 0;
    u64 base_ = 0;  // stream offset of data_[0]
    u64 nextBase_ = 0;

    tState state_ = kSearch;
    u8 phase_ = 0;  // the step within the state
    u64 packStart_ = 0;
    u64 packetStart_ = 0;
    u32 packetLeft_ = 0;
    u32 headerLeft_ = 0;
    u32 skipLeft_ = 0;
    u8 skipAgainst_ = kNothing;
    u32 code_ = 0;
    u8 streamId_ = 0;
    u8 subStreamId_ = 0xFF;
    u8 flags_ = 0;
    u32 pts_ = 0;
    u32 dts_ = 0;
    bool ptsValid_ = false;
    bool dtsValid_ = false;
    bool systemHeaderSeen_ = false;
    bool firstSlice_ = false;
    bool fromRemapSource_ = false;
    bool aborted_ = false;
    u32 stampBytes_ = 0;  // the packet's stream id was the remap source
    u8 remap_[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    u32 window_ = 0;  // the start-code search's last four bytes
    u32 windowFill_ = 0;
    u8 field_[10] = {};
    u32 have_ = 0;
};
