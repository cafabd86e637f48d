// What the prefetcher targets share: the virtual drive with a directory disc
// inserted and ready, a payload pool of their own made the global pool, an
// output stream drained by a task that checks each message's data and gives
// its payload back, and a disc reader of the target's type on that drive.
#pragma once

#include <atomic>
#include <cstring>
#include <string>

#include "cPEStreamMessage.h"
#include "cPayload.h"
#include "cStream.h"
#include "dr/dr_base/dr.h"
#include "drive/drive_control.h"
#include "drive/loader.h"
#include "os/os.h"

namespace fuzz {

inline void Check(bool ok) {
    if (!ok) __builtin_trap();
}

// Takes every message off the stream, lets `accept` (when set) judge a data
// message's payload, and gives the payload back.
struct Drain {
    cStream* stream = nullptr;
    bool (*accept)(const cPayload& payload) = nullptr;
    std::atomic<u32> quit{0};
    std::atomic<bool> handling{false};
    static u32 Run(void* self) {
        auto* d = static_cast<Drain*>(self);
        while (!d->quit) {
            u8* slot = d->stream->ReceiveMsg(static_cast<i32>(OS_GetTickRate() / 20));
            if (!slot) continue;
            d->handling = true;
            cPEStreamMessage message;
            std::memcpy(&message, slot, sizeof message);
            if (cPayload* p = message.payload) {
                if (d->accept && !message.infoFlag) Check(d->accept(*p));
                OS_TaskLock();
                p->buffer()->owner->ReleasePayload(p);
                OS_TaskUnlock();
            }
            d->stream->ReleaseMsg(slot);
            d->handling = false;
        }
        return 0;
    }
};

struct PrefetchSetup {
    u32 poolBuffers;
    u32 bufferBytes;
    i32 depth;
    const char* streamName;
    _tagDR_DISK_TYPE diskType;
};

struct PrefetchRig {
    LOADER_HANDLE drive = nullptr;
    u8* poolBlock = nullptr;
    u8* streamBlock = nullptr;
    cStream* stream = nullptr;
    void* dr = nullptr;
    Drain drain;

    // The drive answers at once; the reader is made, attached and identified,
    // its stream left for the target to attach.
    void Start(const std::string& disc, const PrefetchSetup& setup) {
        DriveSetTimings(1, 1, 1);
        Check(DriveInsertDisc(disc.c_str()) == DRIVE_OK);
        drive = LoaderCreate(LOADER_BUS_TYPE_DEFAULT, 0);
        Check(drive && LoaderStart(drive) == LOADER_SUCCESS);
        for (u32 ready = 0; !ready;) {
            if (LoaderTestUnitReady(drive, &ready) != LOADER_SUCCESS) ready = 0;
            if (!ready) OS_TaskDelayMsec(5);
        }
        poolBlock = static_cast<u8*>(OS_MemAlloc(setup.poolBuffers * setup.bufferBytes));
        globalPayloadManager = CreatePayloadMgr(poolBlock, setup.poolBuffers, setup.bufferBytes);
        Check(globalPayloadManager != nullptr);
        streamBlock = static_cast<u8*>(OS_MemAlloc(kStreamMessageSize * setup.depth));
        stream = new cStream;
        Check(stream->Initialize(streamBlock, kStreamMessageSize, setup.depth, setup.streamName) == 0);
        drain.stream = stream;
        Check(OS_TaskSpawnParam("drain", 100, 65536, &Drain::Run, &drain, 0) != OS_INVALID_HANDLE);
        Check(DRCreate(&dr) == 0 && DRAttach(dr, drive) == 0 && DRIdentifyType(dr, setup.diskType) == 0);
    }
    // The reader has ended its command and every payload is back.
    bool Idle() const {
        uintptr_t busy = 1;
        uintptr_t queues = 0;
        return DRGetStatus(dr, DR_STREAM_0, DR_STAT_BUSY, &busy) == 0 &&
               DRGetStatus(dr, DR_STREAM_0, DR_STAT_QUEUES, &queues) == 0 && busy == 0 && queues == 1 &&
               globalPayloadManager->GetPayloadStatus() == 0 && !drain.handling;
    }
};

}  // namespace fuzz
