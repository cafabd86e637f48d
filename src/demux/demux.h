// The program-stream demultiplexer: one task per instance splits the stream
// messages of one input stream into a bypass output that carries the whole
// stream in order and up to four outputs of chosen elementary streams. No
// byte is copied: every output message holds its own payload handle on a
// slice of the input buffer.
//
// Owners allocate the object with OS_MemAlloc (plain `new cDemux` does so) and
// go through it in this order: construct, AttachInputStream, Create,
// AttachOutputStream (bypass first), Start; Stop then Start on a flush or seek;
// outputs attach and detach at any time; at the end Stop, DetachOutputStream,
// DetachInputStream, Delete, destroy.
#pragma once

#include <atomic>
#include <cstddef>

#include "cStream.h"
#include "os/os.h"
#include "util/types.h"

enum DEMUX_STREAM_TYPE : u32 {
    DEMUX_STREAM_NONE = 0,  // until Create
    DEMUX_STREAM_MPEG1 = 1,
    DEMUX_STREAM_MPEG2 = 2,
};

// Which timestamp of a packet its first slice carries.
enum DEMUX_TIMESTAMP_TYPE : u32 {
    DEMUX_TIMESTAMP_PTS = 0,
    DEMUX_TIMESTAMP_DTS = 1,
    DEMUX_TIMESTAMP_DEFAULT = 2,  // the PTS; also what an empty entry holds
};

enum tagOUTPUT_STREAM_TYPE : u32 {
    OUTPUT_STREAM_SUBPICTURE = 0,     // payload after the headers; dropped when the output is backed up
    OUTPUT_STREAM_WITH_HEADER = 1,    // as 0, the PES header travelling with the first slice
    OUTPUT_STREAM_TYPE_2 = 2,         // as 4
    OUTPUT_STREAM_TYPE_3 = 3,         // as 4
    OUTPUT_STREAM_VIDEO_CAPTURE = 4,  // payload after the headers
    OUTPUT_STREAM_NAV_PACK = 5,       // 2,010 bytes from the packet's start code
    OUTPUT_STREAM_RDI_PACK = 6,       // as 5
    OUTPUT_STREAM_NAV_SHORT = 7,      // 2,007 bytes from the packet's start code
    OUTPUT_STREAM_TYPE_8 = 8,         // as 4
    OUTPUT_STREAM_BYPASS = 9,         // the whole input, unchanged and in order
};

inline constexpr i32 kDemuxMaxOutputs = 5;

class cDemux {
public:
    cDemux();
    // Deletes what Delete would: a task that still runs is ended and joined
    // first, so that it never runs on freed memory.
    ~cDemux();

    cDemux(const cDemux&) = delete;
    cDemux& operator=(const cDemux&) = delete;

    static void* operator new(std::size_t size) noexcept { return OS_MemAlloc(static_cast<u32>(size)); }
    static void* operator new(std::size_t, void* where) noexcept { return where; }
    static void operator delete(void* object) noexcept { OS_MemFree(object); }
    static void operator delete(void*, void*) noexcept {}

    // 0, or 1 when a task exists already or a semaphore or the task could not be made.
    u32 Create(char* name, DEMUX_STREAM_TYPE type);
    u32 AttachInputStream(cStream* input);  // 1 for null
    u32 DetachInputStream();                // waits for a stop under way to be acknowledged
    // 1 with five outputs already or a null output. The same stream may be
    // attached twice; the first matching entry wins.
    u32 AttachOutputStream(u8 streamId, u8 subStreamId, DEMUX_TIMESTAMP_TYPE timestampType,
                           tagOUTPUT_STREAM_TYPE kind, cStream* output);
    // Removes the first entry of this stream, moving the later ones down; 1
    // when no entry holds it.
    u32 DetachOutputStream(cStream* output);
    u32 Start();  // 1 without input; waits for a stop under way to be acknowledged
    u32 Stop();   // the task acknowledges it and tells every output; always 0
    // True from Stop until the task has told every output and acknowledged.
    bool StopPending() const { return state_ == kStopRequested && task_ != 0; }
    u32 Delete();
    // Stream ids equal to the source are rewritten in place (the bypass output
    // sees it too); 0xFF for a sub-stream id leaves sub-streams alone. False.
    bool RemapStream(u8 sourceStreamId, u8 sourceSubStreamId, u8 targetStreamId, u8 targetSubStreamId);

    DEMUX_STREAM_TYPE DemuxGetType() const { return type_; }
    // The module-wide error count while a task exists, else 0.
    u32 DemuxGetStatus() const;
    u32 MPEGDemuxGetErrorCnt() const;

    struct tOutputEntry {
        u8 streamId;
        u8 subStreamId;  // 0xFF: none
        u32 announce;    // 1: a flush-flag message goes ahead of the next data
        DEMUX_TIMESTAMP_TYPE timestampType;
        tagOUTPUT_STREAM_TYPE kind;
        cStream* output;
    };

    enum tState : u32 { kIdle = 0, kStopRequested = 1, kRunning = 2, kExit = 3 };

private:
    friend class cDemuxTask;

    static u32 TaskEntry(void* self);

    DEMUX_STREAM_TYPE type_ = DEMUX_STREAM_NONE;
    u32 task_ = 0;
    // Owners write 1, 2 and 3, the task writes 0.
    std::atomic<u32> state_{kIdle};
    // Under updateLock_, with the entries.
    i32 outputCount_ = 0;
    std::atomic<cStream*> input_{nullptr};
    std::atomic<u32> routingChanged_{1};
    u32 updateLock_ = 0;  // "DmxUpdatePin"
    // "DmxSyncPin": consumers give it as they release a forwarded synchronisation message.
    u32 syncCounter_ = 0;
    tOutputEntry outputs_[kDemuxMaxOutputs];
    u32 remapLock_ = 0;  // "DmxRemapUpdate"
    u32 stopAcked_ = 0;  // "DmxStopAcked": given by the task as it acknowledges a stop
    u32 ownerWake_ = 0;  // "DmxOwnerWake": given by Start, Stop and Delete for the idle task
    void AwaitStopAcknowledged();
    std::atomic<u32> remapPending_{0};
    u8 remap_[4];  // source stream, source sub-stream, target stream, target sub-stream; under remapLock_
};
