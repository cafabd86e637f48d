// The DivX prefetcher: carries out DRPlay(_tagDR_PARAMS_DIVX) for hosts that
// drive disk type 10 themselves. The repackager is opened over the file by
// name (it reads the header on its own), asks for input that this object
// reads with the host's file calls, and hands back PES data and XSUB
// subtitle packets; the packets go out as type-7 information blocks, those
// that come in parts assembled first in one of eight slots.
#pragma once

#include <atomic>

#include "dr/dr_prefetch_repackaged_pes/repackager_plumbing.h"

inline constexpr u32 kDivxBufferSize = 5242880;
inline constexpr u32 kDivxPieceBytes = 49152;
inline constexpr u32 kDivxFeedTag = 1234;
inline constexpr u32 kDivxSubtitleSlots = 8;
inline constexpr u32 kDivxMultipartBytes = 54272;
inline constexpr u32 kInfoSubtitlePacket = 7;

// The assembly of the subtitles that come in pieces, in eight slots of
// 54,272 bytes, one per stream number; a whole or an assembled subtitle goes
// on through `send` (the prefetcher's type-7 block). Pieces that are too
// large, find no free slot or get no memory are dropped with a log line.
class DivxSubtitleAssembly {
public:
    // Sends one subtitle: the bytes it took, or -1 (the command was aborted).
    using Send = i32 (*)(void* context, const u8* data, u32 length, u32 stream);

    DivxSubtitleAssembly() = default;
    ~DivxSubtitleAssembly() { Clear(); }
    DivxSubtitleAssembly(const DivxSubtitleAssembly&) = delete;
    DivxSubtitleAssembly& operator=(const DivxSubtitleAssembly&) = delete;

    // `length`, or -1 when sending failed.
    i32 Receive(const u8* data, u32 length, u32 stream, bdvd_repackage_st_state part, Send send,
                void* context);
    // Frees every slot's buffer.
    void Clear();
    // Slots holding a subtitle under way.
    u32 Open() const;

private:
    struct Slot {
        bool used = false;  // a subtitle under way, also one of stream number 0
        u32 stream = 0;
        u32 length = 0;
        u8* buffer = nullptr;
    };
    static void Free(Slot& slot);

    Slot slots_[kDivxSubtitleSlots];
};

// The context of the last DivX command: every DivX prefetcher's messages
// carry it.
extern std::atomic<void*> g_divx_plycmd;

class DRPrefetch_DIVX : public DRPrefetchRepackager {
public:
    DRPrefetch_DIVX();
    ~DRPrefetch_DIVX() override;

    static DRPrefetch* Make() { return new DRPrefetch_DIVX; }

    u32 GetPlayRate() override { return readInterval_; }
    u32 GetBufferingLevel() override;
    void ResetParams() override;
    // 0, or -1 on any failure.
    i32 dataRetrieve(tagPlayCmd command) override;

    // The repackager's events (its plain-function form passes the object).
    void Event(bdvd_repackage_callback_params* params);
    // Bytes consumed (always `length`), or -1 when the command was aborted
    // while it waited for a pool buffer.
    i32 ReceiveSubtitleData(const u8* data, u32 length, u32 stream, bdvd_repackage_st_state part);

private:
    void* CommandContext() const override { return g_divx_plycmd.load(); }
    i32 Open(const tagPlayCmd_DIVX& c);
    i32 DataLoop(const tagPlayCmd_DIVX& c);
    // One piece of the request; false when the command ends (result set).
    bool ServePiece(i64& remaining, i64& position, i32& result);
    i32 SendSubtitleBlock(const u8* data, u32 length, u32 stream);
    static i32 SendBlock(void* self, const u8* data, u32 length, u32 stream);
    void Finish();

    u32 bufferSize_ = 0;
    u32 startPosition_ = 0;
    u32 readInterval_ = 0;
    u32 file_ = 0;
    bool fileOpen_ = false;
    DivxSubtitleAssembly subtitles_;
};
