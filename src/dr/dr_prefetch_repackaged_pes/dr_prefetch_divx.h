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
    struct Slot {
        u32 stream = 0;  // 0: free
        u32 length = 0;
        u8* buffer = nullptr;
    };

    void* CommandContext() const override { return g_divx_plycmd.load(); }
    i32 Open(const tagPlayCmd_DIVX& c);
    i32 DataLoop(const tagPlayCmd_DIVX& c);
    // One piece of the request; false when the command ends (result set).
    bool ServePiece(i64& remaining, i64& position, i32& result);
    i32 SendSubtitleBlock(const u8* data, u32 length, u32 stream);
    void FreeSlot(Slot& slot);
    void Finish();

    u32 bufferSize_ = 0;
    u32 startPosition_ = 0;
    u32 readInterval_ = 0;
    u32 file_ = 0;
    bool fileOpen_ = false;
    Slot slots_[kDivxSubtitleSlots];
};
