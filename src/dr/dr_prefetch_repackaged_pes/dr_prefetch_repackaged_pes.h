// The repackaged-media prefetcher: carries out DRPlay(_tagDR_PARAMS_REPACKAGED_PES)
// and DRStreamInfo for media files. It does not parse containers: it opens
// the platform repackager over the file (read through the file-access layer),
// serves the input the repackager asks for in block-size pieces and packs the
// PES data the repackager hands back into pool buffers. Before the data goes
// one information message with the media header (type 8); damaged input the
// repackager reports becomes a type-9 information message. Every command that
// fails still sends the header and an end of stream, and reports
// DR_EVENT_ERROR with its result.
//
// The repackager calls back only from within its own calls, on the prefetch
// task; getTimestamp alone comes from other tasks, and talks to the prefetch
// task through two semaphores.
#pragma once

#include <atomic>

#include "decoder/bdvd_repackage.h"
#include "dr/dr_base/dr_prefetch.h"
#include "dr/dr_base/drdi.h"
#include "dr/dr_prefetch_repackaged_pes/repackager_plumbing.h"

inline constexpr u32 kRepackagedDefaultBlockSize = 32768;
inline constexpr u32 kRepackagedStackSize = 32768;
inline constexpr u32 kRepackagedMediaFormats = 13;    // 0 to 12
inline constexpr u32 kRepackagedTimestampFormat = 9;  // the one format whose time stamps are converted
inline constexpr u32 kRepackagedMaxTrackIds = BDVD_REPACKAGE_MAX_STREAMS;

// The information block's three words before its data.
struct tagDR_REPACKAGED_INFO {
    u32 type;    // kInfoMediaHeader or kInfoInputDataError
    u32 length;  // bytes of data that follow
    u32 reserved;
};
static_assert(sizeof(tagDR_REPACKAGED_INFO) == 12, "type, length, reserved");
static_assert(sizeof(bdvd_repackage_header) == BDVD_REPACKAGE_HEADER_BYTES,
              "the header travels as 8,472 bytes");

// The repackager's stream type for a media format (0 to 12), or -1 for a
// format above 12.
i32 RepackagedStreamType(u32 mediaFormat);
// Byte swapping of a piece before it is fed: 16 exchanges the bytes of every
// whole 2-byte group, 32 reverses every whole 4-byte group; a trailing partial
// group and any other width leave the bytes as they are.
void RepackagedSwap(u8* bytes, u32 size, u32 width);

class DRPrefetch_REPACKAGED_MEDIA : public DRPrefetchRepackager {
public:
    DRPrefetch_REPACKAGED_MEDIA();
    ~DRPrefetch_REPACKAGED_MEDIA() override;

    static DRPrefetch* Make() { return new DRPrefetch_REPACKAGED_MEDIA; }

    u32 GetStackSize() override { return kRepackagedStackSize; }
    void ResetParams() override;
    // 0 on success, abort, an information-only command or a null file name;
    // -4 unknown format or the first open failed; -1 parse, open, set-up,
    // start, header message, second open or read failure; -8 seek failure.
    i32 dataRetrieve(tagPlayCmd command) override;
    u32 getTimestamp(u32 time, int direction) override;

    // The repackager's callbacks (their plain-function forms pass the object
    // as context).
    u32 drAsyncRead(void* buffer, u32 size);
    i64 drAsyncSeek(i64 offset, int origin);
    int drAsyncBounds(i64* first, i64* last);
    void drEvent(bdvd_repackage_callback_params* params);

private:
    void drAllDataReceived(i32 code);
    void drInputDataError();
    [[nodiscard]] i32 drSendHeaderInfo();
    void ProcessOutputTimestamp();
    // A waiting getTimestamp is answered before each process call.
    void BeforeProcess() override { ProcessOutputTimestamp(); }
    void* CommandContext() const override { return current_.context; }

    i32 Open(const tagPlayCmd_REPACKAGED& c, u32 streamType, const bdvd_repackage_header* header);
    i32 OpenMultiplex(const bdvd_repackage_bmedia_open_params& base, const bdvd_repackage_header& header);
    i32 DataLoop();
    // Serves one piece of the request; false when the command must end (its
    // result in `result`).
    bool ServePiece(i64& remaining, i64& position, bool& endOfInput, i32& result);
    void Finish();

    tagPlayCmd current_{};
    u32 blockSize_ = kRepackagedDefaultBlockSize;
    bdvd_repackage_header mediaHeader_{};
    u32 headerSent_ = 0;
    DRDI_FILE_HANDLE* callbackFile_ = nullptr;
    DRDI_FILE_HANDLE* readFile_ = nullptr;
    u32 timestampRequest_ = 0;
    u32 timestampReply_ = 0;
    std::atomic<u32> inputTimestamp_{0};
    std::atomic<u32> previousInput_{0};
    std::atomic<u32> lastOutput_{0};
    std::atomic<u32> outputTimestamp_{0};
    std::atomic<u32> notRunning_{1};
    std::atomic<u32> mediaFormat_{0};  // of the command under way; getTimestamp reads it
    u32 timestampCallers_ = 0;         // one getTimestamp hand-shake at a time
    u32 servedSwap_ = 0;               // the swap width of the request being served
    bdvd_repackage_io io_{};
};
