// The BD-ROM prefetcher: carries out the PlayItem and sub-PlayItem commands
// of DRPlay(_tagDR_PARAMS_BDROM) on one of the four reader streams of a
// BD-ROM title. Each command names one clip: its clip information gives the
// range of source packets, which is read from the clip's stream file (or,
// for a stereoscopic clip, from its interleaved file, split into base-view
// and dependent-view extents) in 6,144-byte aligned units, framed by a
// begin-of-stream and an end-of-stream message. Trick play reads only the
// I-pictures along the clip's entry-point map; read errors are survived by
// jumping ahead through the same map.
//
// Byte positions are 64-bit throughout: clip files pass 4 GiB.
#pragma once

#include <atomic>

#include "bdmv/clpinfodb/clpinfodb.h"
#include "dr/dr_base/dr_prefetch.h"

// One clip file of a command, built on the task's stack for that command.
struct tagDR_FILE_INFO {
    u32 clipNumber;
    char path[76];  // "/mnt/cdrom/BDMV/STREAM/%.5u.m2ts" or ".../SSIF/%.5u.ssif"
    u64 fileSize;
    u32 handle;    // 0 while not open
    u32 firstSpn;  // the range runs from firstSpn * 192 up to, not including, lastSpn * 192
    u32 lastSpn;
};

// What one context-ring slot holds here: each data message points at the
// entry that describes where its data begins.
struct tagDR_BDROM_RING_ENTRY {
    void* context;
    u32 spn;
    u32 clipNumber;
};
static_assert(sizeof(tagDR_BDROM_RING_ENTRY) <= kContextRingEntryBytes);

// The request that Flush may be given: it takes queued messages off the
// newest end and tells where the dropped data began.
struct tagDR_BDROM_FLUSH_REQUEST {
    u32 match;  // non-zero: stop at the first message of another clip
    u32 clipNumber;
    u32* spnOut;  // the SPN of the oldest dropped message's ring entry
    cStream* stream;
    u32* stopSpn;       // may be null: stop once the SPN written out is below it
    void** contextOut;  // required with match
};

inline constexpr u32 kSourcePacketBytes = 192;
inline constexpr u32 kAlignedUnitBytes = 6144;
inline constexpr u32 kBdromChunkBytes = 49152;  // one pool buffer

// Buffering levels (messages in the output stream's full list).
inline constexpr u32 kBdromLevelDependentExtent = 133;
inline constexpr u32 kBdromLevelTextSubtitle = 8;  // application type 4
inline constexpr u32 kBdromLevelSubPath = 26;      // application type 7
inline constexpr u32 kBdromLevelMainFast = 72;     // types 1-3, fifth drive word set
inline constexpr u32 kBdromLevelMain = 48;         // types 1-3 otherwise

class DRPrefetch_BDROM : public DRPrefetch {
public:
    DRPrefetch_BDROM();
    ~DRPrefetch_BDROM() override;

    static DRPrefetch* Make() { return new DRPrefetch_BDROM; }

    // Speed in bits 0-7, direction << 8.
    u32 GetPlayRate() override;
    u32 GetBufferingLevel() override;
    // request null: the plain flush of the output (and dependent) stream;
    // else a tagDR_BDROM_FLUSH_REQUEST*: 1 when a message matched, else 0.
    u32 Flush(u32 level, void* request) override;
    // 0 when a change point was found, -1 otherwise (the replay then runs to
    // the clip's last SPN).
    i32 StopAtChangePoint(int mode, u32* point, void** context) override;
    // 0: completed, cancelled or aborted while reading; -1: failed, or
    // aborted before its file was opened.
    i32 dataRetrieve(tagPlayCmd command) override;

    // Sends to stream A with context A, then (when that succeeded, B is set
    // and force 2D is off) the same message to stream B with context B; the
    // result of the last send made.
    [[nodiscard]] i32 drSendStreamCopy(cPEStreamMessage message, cPayload* payload, cStream* streamA,
                                       cStream* streamB, void* contextA, void* contextB);
    // The font list as an information block of type 1; 0, or -1 when an
    // abort ended the wait for a pool buffer.
    [[nodiscard]] i32 drSendSubtextInfo(u8 count, const u8* fonts, void* context);
    void drPrintClipFileInfo(const tagDR_FILE_INFO* file);

    // Reads [start, end) of an open file from its 6,144-byte aligned unit
    // into data messages on `stream`: the number sent, negated when an
    // error ended the read.
    [[nodiscard]] i32 drGetAndSend(u32 handle, u64 start, u64 end, bool flush, bool pictureMark,
                                   cStream* stream, u32 startSpn, void* context);
    // Reads the range of an interleaved file extent by extent: dependent
    // extents to the dependent stream, base extents to the output. The sum
    // sent, negative after an error, -1 for missing or invalid extent data.
    [[nodiscard]] i32 drReadExtents(tagDR_FILE_INFO* interleaved, tagDR_FILE_INFO* base,
                                    tagDR_FILE_INFO* dependent, bool flush, bool pictureMark, void* context);
    // Trick play: walks the main clip's entry points and reads the chosen
    // I-pictures. 0 when the walk ended (or an abort ended it), -1 when the
    // entry-point tables are missing or inconsistent (the command fails).
    [[nodiscard]] i32 drReadEntryPoints(const tagDR_FILE_INFO& file, u32 inTime, u8 applicationType,
                                        void* context);

    // For tests and the debug dump.
    u32 ExtentPhase() const { return extentPhase_.load(); }

protected:
    // A new context-ring entry (index + 1 modulo the ring size) holding
    // {context, spn, number of the bound main clip}; null without a ring.
    tagDR_BDROM_RING_ENTRY* TakeRingEntry(void* context, u32 spn);
    tagDR_BDROM_RING_ENTRY* CurrentRingEntry();
    // The number of the bound main clip, 0xFFFFFFFF when none.
    u32 MainClipNumber();
    // One extent of the interleaved file, [from, to) in source packets.
    [[nodiscard]] i32 ReadExtent(u32 handle, u64 from, u64 to, bool flush, bool pictureMark, cStream* stream,
                                 u32 spn, void* context);

    // Members, in the order of the record.
    std::atomic<u32> extentPhase_{0};  // 2 while a dependent extent is read, 1 a base extent
    u8 force2D_ = 0;
    ClpInfo mainClip_{};
    ClpInfo dependentClip_{};
    bool mainBound_ = false;  // the cursors' own "clip number -1"
    // Read by StopAtChangePoint on playback control's task.
    std::atomic<bool> dependentBound_{false};
    std::atomic<u32> direction_{0};
    std::atomic<u8> speed_{0};
    u32 recordingRate_ = 0;
    cStream* dependentStream_ = nullptr;
    // The main clip's application type as the last normal command bound it:
    // the status queries read it on other tasks than the cursor's.
    std::atomic<u8> applicationType_{0};

private:
    // What one command carries from step to step of dataRetrieve.
    struct RunState {
        void* context;
        void* dependentContext;
        u32 stream;
        bool normalPlay;
        bool stereoscopic;
        bool flush;         // the first data message carries the flush flag
        bool beginPending;  // normal play before its begin-of-stream went out
        bool endDue;
        tagDR_FILE_INFO main;
        tagDR_FILE_INFO dependent;
        tagDR_FILE_INFO interleaved;
        tagDR_FILE_INFO* open;  // the file being read, once open
    };
    bool Open(tagDR_FILE_INFO& file, u32 stream);
    void Close(RunState& run);
    void SendEnd(RunState& run);
    // The end of a failed command: the begin of stream still pending, the end
    // of stream when due and DR_EVENT_COMMAND_ERROR 14 (none of them after an
    // abort); the file closed; -1.
    i32 Fail(RunState& run);
    void PrintCommand(const RunState& run, const tagPlayCmd_BDROM& command, u8 applicationType);
    void LinearRead(RunState& run);
    // After a failed read: the position of the entry point to read on from.
    // False when there is none (no EP map, the last entry or the end of the
    // range reached, a table or search that fails); `moved` false when the
    // jump made no progress.
    bool NextEntryAfterError(u64& position, u32 endSpn, u32& errors, u32& lastTarget, i32 result,
                             bool& moved);
};
