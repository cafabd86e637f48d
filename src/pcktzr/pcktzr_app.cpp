// The packetizer's calls: creation and deletion, the pushes, flush and the
// fill-level callbacks, and the one path that sends a buffer.
#include <cstring>
#include <new>

#include "decoder/bmedia.h"
#include "dr/dr_base/dr.h"
#include "dr/dr_base/dr_prefetch.h"
#include "os/os.h"
#include "pcktzr/pcktzr_handle.h"
#include "util/log.h"

namespace {

constexpr u32 kTaskPriority = 128;
constexpr u32 kTaskStack = 65536;
constexpr u32 kParserQueueDepth = 10;
// Reserved ahead of every chunk, because the header's real length is known only once it has been
// written.
constexpr u32 kPesHeaderRoom = BMEDIA_PES_HEADER_MAX;
// Turns a number of messages into the byte limit of the parser list: a depth of 40 at a resume
// level of 50 gives 20 messages, so 983,040 bytes.
constexpr u64 kParseBytesPerMessage = 49152;

PcktzrHandle* HandleOf(void* handle) { return static_cast<PcktzrHandle*>(handle); }

void TenthOfASecond() { OS_TaskDelay(OS_GetTickRate() / 10); }

// Rounds down, with the product taken in 64 bits: depth 30 at level 75 gives 22.
u32 Percent(i32 depth, u32 level) { return static_cast<u32>(static_cast<u64>(depth) * level / 100); }

// Wakes the header task; the data itself is already in the parser list. It must not wait for room
// in the queue, because the caller holds the mutex and the task may need that before it reads the
// queue again.
void PostLinked(PcktzrHandle* h) {
    const PcktzrParserEntry entry{kPcktzrEntryLinked, 0};
    (void)OS_MsgQSend(h->queue, &entry, sizeof entry, OS_NO_WAIT, 0);
}

// A pool buffer with its link word cleared; null only when a delete began.
cPayload* GetPayload(PcktzrHandle* h) {
    // Callers hold the mutex through this whole wait, so the delete flag is looked at before every
    // try; otherwise PCKTZRDelete could not get the mutex while the pool stays empty.
    for (;;) {
        if (h->deleting) return nullptr;
        cPayload* p = nullptr;
        if (OS_TaskLock() == 0) {
            if (globalPayloadManager) p = globalPayloadManager->GetPayload();
            OS_TaskUnlock();
        }
        if (p) {
            p->buffer()->tag = 0;
            ++h->currentSerial;
            return p;
        }
        AppLog("%s: system out of payloads\n", "pcktzrGetPayload");
        TenthOfASecond();
    }
}

// Gives up the handle's own reference only. A message that was sent holds a second one, so its
// data outlives this call.
void DropCurrent(PcktzrHandle* h) {
    DRPrefetch::ReleasePayloadLocked(h->current);
    h->current = nullptr;
}

// Counts from the write pointer to the end of the buffer: 10,000 bytes written into a 49,152-byte
// buffer leave 39,152.
u32 FreeRoom(const cPayload* p) {
    const tPayloadBases* b = p->buffer();
    return static_cast<u32>(b->data + b->size - p->wr_ptr());
}

// The stream's level notification, armed for the resume level.
u32 ResumeForwarder(void* handle) {
    PcktzrHandle* h = HandleOf(handle);
    // Loaded once into a local, so that a delete clearing the field between the test and the call
    // cannot turn this into a call through null.
    const PCKTZR_LEVEL_CALLBACK resume = h->resumeCallback.load();
    if (resume && h->callbacksEnabled.load()) resume(h->context);
    return 0;
}

// Arms the notification without the at-once call of PCKTZRReengage: a send
// happens while the stream is below the resume level nearly every time, and
// the host is to hear of a drain, not of every send.
void ArmResume(PcktzrHandle* h) {
    cStream* s = h->stream;
    // The stream's semaphore keeps the callback, its argument and its threshold changing together
    // for whoever reads them under it.
    OS_SemTakeTrack(s->fullLevelSem_, OS_WAIT_FOREVER, __FILE__, __LINE__);
    s->levelCallback_ = &ResumeForwarder;
    s->levelArgument_ = h;
    s->levelThreshold_ = Percent(s->depth_, h->resumeLevel);
    OS_SemGive(s->fullLevelSem_);
}

// The stream must not call into a handle that is gone.
void DisarmResume(PcktzrHandle* h) {
    cStream* s = h->stream;
    OS_SemTakeTrack(s->fullLevelSem_, OS_WAIT_FOREVER, __FILE__, __LINE__);
    // The stream is the host's and may by now carry another registration. Both values are compared
    // because a second packetizer on the same stream would register the same function with a
    // different argument.
    if (s->levelCallback_ == &ResumeForwarder && s->levelArgument_ == h) {
        s->levelCallback_ = nullptr;
        s->levelArgument_ = nullptr;
    }
    OS_SemGive(s->fullLevelSem_);
}

void LogLevelsOnDestroy(const PcktzrHandle* h) {
    if (const u32 queued = h->stream->NumFull()) AppLog("stream level on destroy: %u\n", queued);
    bool busy = false;
    u32 percent = 0;
    if (OS_TaskLock() == 0) {
        if (const cPayloadManager* pool = globalPayloadManager) {
            // Stops at the first buffer in use. The pool is global, so that buffer need not have
            // come from this handle.
            for (u32 i = 0; i < pool->count && !busy; ++i) busy = pool->bases[i].refCount.load() != 0;
            percent = pool->GetPayloadStatus();
        }
        OS_TaskUnlock();
    }
    if (busy) AppLog("payload level on destroy: %u\n", percent);
}

// The text must take two strings, the file and the function. PCKTZRDelete copes with a half-built
// handle because it tests each resource for zero before releasing it.
int CreateFailed(void** handle, PcktzrHandle* h, const char* what) {
    AppLog(what, kPcktzrFile, "PCKTZRCreate");
    (void)PCKTZRDelete(h);
    *handle = nullptr;
    return -1;
}

bool TaskMade(u32 task) { return task != 0 && task != OS_INVALID_HANDLE; }

// Posts the stop entry while the task lives; a task that ended on its own
// (a failed header report) reads no queue any more.
void StopTask(PcktzrHandle* h) {
    const PcktzrParserEntry stop{kPcktzrEntryStop, 0};
    // The queue may be full, so each post waits a tenth of a second at most, and after a failed
    // one the task is checked for having ended already. Waiting forever would hang on a queue
    // nobody reads.
    for (;;) {
        if (OS_MsgQSend(h->queue, &stop, sizeof stop, static_cast<i32>(OS_GetTickRate() / 10), 0) == OS_OK)
            break;
        if (OS_TaskJoinMsec(h->task, 0) == OS_OK) break;
    }
    (void)OS_TaskJoin(h->task);
    (void)OS_TaskDelete(h->task);
    h->task = 0;
}

}  // namespace

void PcktzrLock(PcktzrHandle* h) { OS_SemTakeTrack(h->mutex, OS_WAIT_FOREVER, __FILE__, __LINE__); }
void PcktzrUnlock(PcktzrHandle* h) { OS_SemGive(h->mutex); }

// Having nothing buffered counts as success. In every other outcome the current buffer is gone
// afterwards, so callers must take a new one before they write again.
i32 PcktzrSendStream(PcktzrHandle* h, bool wait) {
    if (!h->current) return 0;
    const bool collecting = h->state == kPcktzrCollecting;
    // Only stream data goes to the header parser, and only until the header task leaves the
    // collecting state. Information messages and empty buffers are passed over.
    if (!h->message.infoFlag && h->current->wr_ptr() > h->current->rd_ptr() && h->feedParser && collecting) {
        h->parser.Link(h->current);
        PostLinked(h);
    }
    // Posted even when no data was linked, so that a reader waiting for more learns that the
    // stream has ended.
    if (h->message.endOfStream && collecting) {
        h->parser.End();
        PostLinked(h);
    }
    cStream* s = h->stream;
    u8* slot = nullptr;
    for (;;) {
        // Polled rather than waited for, so that a delete is noticed between tries.
        slot = s->GetMsg(OS_NO_WAIT);
        if (slot) break;
        if (!wait || h->deleting) {
            DropCurrent(h);
            return -1;
        }
        AppLog("%s: system out of messages\n", "pcktzrSendStream");
        TenthOfASecond();
    }
    // Slots may be longer than the message, and the copy below fills only the message's size;
    // clearing the whole slot keeps an earlier message's bytes out of the rest.
    std::memset(slot, 0, s->msgSize_);
    cPEStreamMessage m = h->message;
    m.payload = nullptr;
    while (!m.payload) {
        if (OS_TaskLock() == 0) {
            // The message gets a reference of its own, which passes to the stream's consumer; the
            // handle's reference is dropped separately at the end.
            m.payload = REF_PAYLOAD(h->current);
            OS_TaskUnlock();
        }
        if (m.payload) break;
        if (h->deleting) {
            // The slot was taken but never sent, so it has to go back to the stream here.
            s->ReleaseMsg(slot);
            DropCurrent(h);
            return -1;
        }
        AppLog("%s, %d REF_PAYLOAD failed\n", __FILE__, __LINE__);
        TenthOfASecond();
    }
    // The level is read before this message is sent: with depth 40 and full level 75, the callback
    // runs when 30 or more are counted. It runs on the sending thread with the mutex held.
    const PCKTZR_LEVEL_CALLBACK full = h->fullCallback.load();
    if (full && h->callbacksEnabled.load() && s->NumFull() >= Percent(s->depth_, h->fullLevel))
        full(h->context);
    // Armed before the send, because a consumer could otherwise drain the stream before the
    // notification is in place.
    ArmResume(h);
    std::memcpy(slot, &m, sizeof m);
    i32 result = 0;
    if (s->SendMsg(slot, OS_WAIT_FOREVER) != 0) {
        AppLog("%s, %d, Write FAILED\n", __FILE__, __LINE__);
        // A failed send leaves both the message's reference and the slot with this function, so
        // both are returned.
        DRPrefetch::ReleasePayloadLocked(m.payload);
        s->ReleaseMsg(slot);
        result = -1;
    }
    DropCurrent(h);
    return result;
}

extern "C" {

int PCKTZRCreate(PCKTZR_HANDLE* handle, _tagPCKTZR_PARAMS* params) {
    if (!handle) return -1;
    *handle = nullptr;
    // Each send copies a whole message into a slot, so shorter slots are refused. A depth of zero
    // would make both levels zero.
    if (!params || !params->stream || params->stream->depth_ <= 0 ||
        params->stream->msgSize_ < kStreamMessageSize) {
        AppLog("%s::%s() invalid parameters\n", kPcktzrFile, "PCKTZRCreate");
        return -1;
    }
    void* memory = OS_MemAlloc(sizeof(PcktzrHandle));
    if (!memory) return -1;
    std::memset(memory, 0, sizeof(PcktzrHandle));
    // Computed in 64 bits: depth times level times the buffer size can pass 32.
    const u64 limit =
        static_cast<u64>(params->stream->depth_) * params->resumeLevel / 100 * kParseBytesPerMessage;
    auto* h = new (memory) PcktzrHandle(*params, limit);
    // From here on a failure goes through CreateFailed, which undoes whatever has been made so
    // far.
    h->mutex = OS_SemBCreate(0, 1);
    if (!h->mutex) return CreateFailed(handle, h, "%s::%s() Unable to create Packetizer mutex semaphore!\n");
    h->notify = OS_SemBCreateNamed(0, 0, "PCKTZR::NotifyFull");
    if (!h->notify)
        return CreateFailed(handle, h, "%s::%s() Unable to create Packetizer notify semaphore!\n");
    h->queue = OS_MsgQCreate(kParserQueueDepth, sizeof(PcktzrParserEntry), 0);
    if (!h->queue) return CreateFailed(handle, h, "%s::%s() Failure creating remote cmd msg queue!\n");
    // Collecting before the task looks at the state.
    h->state = kPcktzrCollecting;
    const u32 task = OS_TaskSpawnParam("PCKTZR::HeaderParsingTask", kTaskPriority, kTaskStack,
                                       &PcktzrHeaderParsingTask, h, 0);
    if (!TaskMade(task)) return CreateFailed(handle, h, "%s::%s() Task creation failed\n");
    h->task = task;
    *handle = h;
    return 0;
}

int PCKTZRDelete(PCKTZR_HANDLE handle) {
    PcktzrHandle* h = HandleOf(handle);
    if (!h) return -1;
    h->deleting = true;
    h->resumeCallback = nullptr;
    h->fullCallback = nullptr;
    h->eventCallback = nullptr;
    // Stopped before the mutex is taken: the task may need the mutex to get back to its queue, and
    // joining it while holding the mutex would never end.
    if (TaskMade(h->task)) StopTask(h);
    if (h->mutex) {
        PcktzrLock(h);
        DropCurrent(h);
        h->parser.ReleaseAll();
        DisarmResume(h);
        PcktzrUnlock(h);
    }
    if (h->queue) OS_MsgQDelete(h->queue);
    if (h->notify) OS_SemDelete(h->notify);
    if (h->mutex) OS_SemDelete(h->mutex);
    // Reads the stream pointer out of the handle, so it has to come before the destructor.
    LogLevelsOnDestroy(h);
    h->~PcktzrHandle();
    OS_MemFree(h);
    return 0;
}

int PCKTZRPushPacket(PCKTZR_HANDLE handle, u8 streamId, u32 pts, void* data, u32 size, int toParser,
                     int endOfStream) {
    PcktzrHandle* h = HandleOf(handle);
    if (!h) {
        AppLog("%s: NULL PCKTZR_HANDLE\n", "PCKTZRPushPacket");
        return -4;
    }
    // Null data with size 0 is accepted, which lets a call carry nothing but the end of the
    // stream.
    if (!data && size != 0) {
        AppLog("%s: non-zero size with null buffer\n", "PCKTZRPushPacket");
        return -4;
    }
    PcktzrLock(h);
    const u8* from = static_cast<const u8*>(data);
    u32 remaining = size;
    // With 49,152-byte buffers, 100,000 bytes become chunks of 49,138, 49,138 and 1,724. The last
    // stays buffered until a later call or the header task's one-second check sends it.
    while (remaining > 0) {
        u32 chunk = std::min(remaining, kPcktzrMaxChunk);
        if (!h->current) {
            h->message = {};
            h->current = GetPayload(h);
        } else if (FreeRoom(h->current) < chunk + kPesHeaderRoom) {
            if (PcktzrSendStream(h, true) != 0) {
                AppLog("%s: system out of messages\n", "PCKTZRPushPacket");
                PcktzrUnlock(h);
                return -1;
            }
            // A fresh template, so that no flag of the message just sent carries over.
            h->message = {};
            h->current = GetPayload(h);
        }
        if (!h->current) {
            PcktzrUnlock(h);
            return -1;
        }
        // A pool of buffers smaller than a whole packet takes shorter ones.
        const u32 room = FreeRoom(h->current);
        // Tested before the subtraction below, which would wrap. Passing it leaves at least one
        // data byte per round, so the loop always advances.
        if (room <= kPesHeaderRoom) {
            AppLog("\n%s, %d, ATTEMPT TO WRITE PAST END OF BUFFER!!!\n\n", __FILE__, __LINE__);
            PcktzrUnlock(h);
            return -1;
        }
        // An empty 4,096-byte buffer takes 4,082 bytes of data.
        chunk = std::min(chunk, room - kPesHeaderRoom);
        // Applies to the whole buffer: when several pushes share one, the last of them decides
        // whether it is shown to the parser.
        h->feedParser = toParser ? 1 : 0;
        bmedia_pes_info info;
        bmedia_pes_info_init(&info, streamId);
        // A push split into several packets repeats the same time stamp in each.
        if (pts != 0) {
            info.pts_valid = true;
            info.pts = pts;
        }
        // The chunk length goes into the header, so it must be final by now.
        const size_t headerBytes = bmedia_pes_header_init(h->current->wr_ptr(), chunk, &info);
        (void)h->current->advance_wr_ptr(static_cast<u32>(headerBytes));
        std::memcpy(h->current->wr_ptr(), from, chunk);
        (void)h->current->advance_wr_ptr(chunk);
        from += chunk;
        remaining -= chunk;
    }
    if (endOfStream == 1) {
        // The end flag travels on a message and a message needs a buffer, so an empty one is taken
        // when nothing is pending.
        if (!h->current) {
            h->message = {};
            h->current = GetPayload(h);
            if (!h->current) {
                PcktzrUnlock(h);
                return -1;
            }
        }
        h->message.endOfStream = 1;
        if (PcktzrSendStream(h, true) != 0) {
            AppLog("%s: system out of messages\n", "PCKTZRPushPacket");
            PcktzrUnlock(h);
            return -1;
        }
    }
    PcktzrUnlock(h);
    return 0;
}

int PCKTZRPushTimingMarker(PCKTZR_HANDLE handle, u32 first, u32 second) {
    PcktzrHandle* h = HandleOf(handle);
    if (!h) {
        AppLog("%s: NULL PCKTZR_HANDLE\n", "PCKTZRPushTimingMarker");
        return -4;
    }
    PcktzrLock(h);
    // Data pushed earlier goes out first, which keeps the marker in its place in the stream.
    if (PcktzrSendStream(h, true) != 0) {
        AppLog("%s: system out of messages\n", "PCKTZRPushTimingMarker");
        PcktzrUnlock(h);
        return -1;
    }
    h->message = {};
    // Also keeps this buffer away from the header parser.
    h->message.infoFlag = 1;
    h->current = GetPayload(h);
    if (!h->current) {
        PcktzrUnlock(h);
        return -1;
    }
    tagDR_TIMING_INFO block{};
    block.type = kInfoTimingInformation;
    block.firstCode = 1;
    block.secondCode = 1;
    block.start = first;
    block.end = second;
    // The message carries the block alone: the rest of the buffer holds
    // whatever an earlier use left there.
    if (FreeRoom(h->current) >= sizeof block) {
        std::memcpy(h->current->wr_ptr(), &block, sizeof block);
        (void)h->current->advance_wr_ptr(sizeof block);
    }
    h->feedParser = 0;
    if (PcktzrSendStream(h, true) != 0) {
        AppLog("%s: system out of messages\n", "PCKTZRPushTimingMarker");
        PcktzrUnlock(h);
        return -1;
    }
    PcktzrUnlock(h);
    return 0;
}

int PCKTZRFlush(PCKTZR_HANDLE handle, u32 keep, void*) {
    PcktzrHandle* h = HandleOf(handle);
    if (!h) {
        AppLog("%s: NULL PCKTZR_HANDLE\n", "PCKTZRFlush");
        return -1;
    }
    PcktzrLock(h);
    // Buffers already linked for the header parser are not touched here.
    DropCurrent(h);
    h->message = {};
    (void)DRPrefetch::FlushStream(keep, h->stream);
    PcktzrUnlock(h);
    return 0;
}

int PCKTZRReengage(PCKTZR_HANDLE handle) {
    PcktzrHandle* h = HandleOf(handle);
    if (!h) {
        AppLog("%s: NULL PCKTZR_HANDLE\n", "PCKTZRReengage");
        return -1;
    }
    PcktzrLock(h);
    // Unlike ArmResume, this goes through the stream's own call, which reports at once if the
    // level is already low enough.
    h->stream->SetLevelCallback(&ResumeForwarder, h, Percent(h->stream->depth_, h->resumeLevel));
    PcktzrUnlock(h);
    return 0;
}

int PCKTZRCallbackEnable(PCKTZR_HANDLE handle, int on) {
    PcktzrHandle* h = HandleOf(handle);
    if (!h) {
        AppLog("%s: NULL PCKTZR_HANDLE\n", "PCKTZRCallbackEnable");
        return -4;
    }
    PcktzrLock(h);
    // A new handle starts with callbacks off. This gates the media header too: if they are off
    // when the header has been parsed, the event is skipped and not tried again.
    h->callbacksEnabled = on ? 1 : 0;
    PcktzrUnlock(h);
    return 0;
}

}  // extern "C"
