// The ASF prefetcher: carries out DRPlay(_tagDR_PARAMS_ASF) for hosts that
// drive disk type 11 themselves. One file handle of the file-access layer
// serves both the repackager's own reads (its three I/O callbacks) and the
// input it asks for, which goes in pieces of 16 KiB.
#pragma once

#include <atomic>

#include "dr/dr_base/drdi.h"
#include "dr/dr_prefetch_repackaged_pes/repackager_plumbing.h"

// Nothing sets the ASF buffer size: it starts at the DivX one, which makes
// the level 26.
inline constexpr u32 kAsfBufferSize = 5242880;
inline constexpr u32 kAsfPieceBytes = 16384;

// The context of the last ASF command: every ASF prefetcher's messages carry
// it.
extern std::atomic<void*> g_asf_plycmd;

class DRPrefetch_ASF : public DRPrefetchRepackager {
public:
    DRPrefetch_ASF();
    ~DRPrefetch_ASF() override;

    static DRPrefetch* Make() { return new DRPrefetch_ASF; }

    u32 GetPlayRate() override { return readInterval_; }
    u32 GetBufferingLevel() override;
    void ResetParams() override;
    // 0, or -1 on any failure.
    i32 dataRetrieve(tagPlayCmd command) override;

    static void repackager_event_callback(bdvd_repackage_api* api, bdvd_repackage_callback_params* params,
                                          void* context);
    u32 AsyncRead(void* buffer, u32 size);
    i64 AsyncSeek(i64 offset, int origin);
    int AsyncBounds(i64* first, i64* last);

private:
    void* CommandContext() const override { return g_asf_plycmd.load(); }
    void Event(bdvd_repackage_callback_params* params);
    i32 Open(const tagPlayCmd_ASF& c);
    i32 DataLoop(const tagPlayCmd_ASF& c);
    bool ServePiece(i64& remaining, i32& result);
    void Finish();

    u32 bufferSize_ = kAsfBufferSize;
    u32 startPosition_ = 0;
    u32 readInterval_ = 0;
    bool endIsNormal_ = false;  // the open left its no-seek flag set
    DRDI_FILE_HANDLE* file_ = nullptr;
    bdvd_repackage_io io_{};
};
