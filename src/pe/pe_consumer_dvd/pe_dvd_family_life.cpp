// The DVD-family consumers' shared set-up, take-down, run, stop, flush and
// sub-picture routing, instantiated for both classes at the end.
#include "pe/pe_consumer_dvd/pe_dvd_family_life.h"

#include <algorithm>
#include <cstring>

#include "demux/demux_output_message.h"
#include "pe/pe_consumer_dvd/cPEConsumer_DVD.h"
#include "pe/pe_consumer_dvd/pe_dvd_family_messages.h"
#include "pe/pe_consumer_vrm/cPEConsumer_VRM.h"
#include "spu/spu.h"
#include "util/log.h"
#include "util/stated_wait.h"

namespace {

constexpr u32 kSubpicPollFraction = 10;  // 100 ms
constexpr u32 kFlushPollFraction = 20;   // 50 ms
constexpr u32 kPostPollFraction = 20;    // 50 ms looks for room, twenty to a second
constexpr u32 kDrainPollFraction = 50;   // 20 ms

bool Spawned(u32 task) { return task != 0 && task != OS_INVALID_HANDLE; }

u32 SpuState(void* decoder) {
    unsigned int status = 0;
    if (SPUGetStatus(decoder, &status) != 0) return SPU_STATE_NOT_SET_UP;
    return status & SPU_STATUS_STATE_MASK;
}

// Polls every 100 ms while the decoder is in `state`, ending early once the
// consumer's tasks are told to end. Each look comes as soon as the decoder's
// task has drained, which takes it about 20 ms: a skip would otherwise wait
// out the rest of the period three times over.
void WhileSpuIn(void* decoder, u32 state, const std::atomic<u32>& exitTasks) {
    StatedWaitScope tally(StatedWait::kSpuDrain);
    while (SpuState(decoder) == state && !exitTasks.load())
        (void)SPUWaitDrained(decoder, OS_GetTickRate() / kSubpicPollFraction);
}

// Takes the oldest queued message back as its reader would. False when none was queued.
bool DropOldest(cStream* stream, bool tellSender) {
    u8* slot = stream->ReceiveMsg(OS_NO_WAIT);
    if (!slot) return false;
    DvdFamilyGiveBack(stream, slot, tellSender);
    return true;
}

void DropAll(cStream* stream, bool tellSender) {
    if (stream && stream->fullList_)
        while (DropOldest(stream, tellSender)) {
        }
}

// Queues a terminate message for the task reading `stream`, unless it has
// ended: it would read nothing. A second without a free message means the
// reader is busy (the demultiplexer may still be posting its stop), and the
// oldest queued message is taken back (the task would only drop it on its
// way out) so that a later look finds room. Never gives up while the task lives.
void PostTerminate(cStream* stream, const std::atomic<u32>& ended) {
    const u32 look = OS_GetTickRate() / kPostPollFraction;
    for (u32 looks = 1; !ended.load(); ++looks) {
        if (u8* slot = stream->GetMsg(static_cast<i32>(look))) {
            tDemuxOutputMessage message{};
            message.terminate = 1;
            std::memset(slot, 0, stream->msgSize_);
            std::memcpy(slot, &message, std::min<u32>(sizeof message, stream->msgSize_));
            if (stream->SendMsg(slot, OS_NO_WAIT) == 0) return;
            stream->ReleaseMsg(slot);
        }
        if (looks % kPostPollFraction == 0) (void)DropOldest(stream, true);
    }
}

bool CaptureOpen(const cPEConsumer_DVD&) { return false; }
bool CaptureOpen(const cPEConsumer_VRM& self) { return self.m_bVideoCaptureOpen.load() != 0; }

}  // namespace

// ---- set-up -------------------------------------------------------------------------

template <class C>
u32 dvdFamilyConfigureStart(C& self, const DvdFamilyProfile<C>& profile,
                            _tagPE_CONSUMER_CONFIG_INFO* config) {
    const u32 base = self.cPEConsumer::Configure(config);
    if (base != PE_SUCCESS) return base;
    if (self.CreateStreams() != PE_SUCCESS) {
        AppLog("%s", profile.noStreams);
        return PE_FAILURE;
    }
    if (self.CreatePSDemux() != PE_SUCCESS) {
        AppLog("%s", profile.noDemux);
        return PE_FAILURE;
    }
    return PE_SUCCESS;
}

template <class C>
u32 dvdFamilyConfigureFinish(C& self, const DvdFamilyProfile<C>& profile) {
    if (self.m_pDemux->AttachOutputStream(0xBF, profile.packSubStreamId, DEMUX_TIMESTAMP_DEFAULT,
                                          profile.packKind, self.PackStream()) != 0) {
        AppLog("%s", profile.noPackOutput);
        return PE_FAILURE;
    }
    // A failed spawn leaves the handle 0: the waits and joins skip that task.
    for (u32 i = 0; i < profile.taskCount; ++i) {
        const DvdFamilyTask<C>& task = profile.tasks[i];
        self.*task.ended = 0;
        const u32 handle = OS_TaskSpawnParam(task.name, task.priority, task.stack, task.entry, &self);
        self.*task.handle = Spawned(handle) ? handle : 0;
    }
    return PE_SUCCESS;
}

template <class C>
u32 dvdFamilyCreateStreams(C& self, const DvdFamilyProfile<C>& profile) {
    for (u32 i = 0; i < profile.streamCount; ++i) {
        const DvdFamilyStream<C>& s = profile.streams[i];
        self.*s.stream = new cStream;
        self.*s.memory = OS_MemAlloc(static_cast<u32>(s.depth) * s.messageSize);
        if (!(self.*s.stream) || !(self.*s.memory)) {
            AppLog("%s", s.failure);
            self.DeleteStreams();
            return PE_FAILURE;
        }
    }
    // A stream whose initialisation failed has no queues to read: the set-up
    // fails rather than leaving a task spinning on it.
    for (u32 i = 0; i < profile.streamCount; ++i) {
        const DvdFamilyStream<C>& s = profile.streams[i];
        if ((self.*s.stream)->Initialize(static_cast<u8*>(self.*s.memory), s.messageSize, s.depth, s.name) !=
            0) {
            AppLog("%s", s.failure);
            self.DeleteStreams();
            return PE_FAILURE;
        }
    }
    return PE_SUCCESS;
}

template <class C>
u32 dvdFamilyDeleteStreams(C& self, const DvdFamilyProfile<C>& profile) {
    for (u32 i = 0; i < profile.streamCount; ++i) {
        const DvdFamilyStream<C>& s = profile.streams[profile.deleteOrder[i]];
        cStream*& stream = self.*s.stream;
        void*& memory = self.*s.memory;
        DropAll(stream, false);  // the demultiplexer, and with it the senders' semaphore, is gone
        StreamTearDown(stream, static_cast<u8*>(memory));
        stream = nullptr;
        memory = nullptr;
    }
    return PE_SUCCESS;
}

template <class C>
u32 dvdFamilyCreatePSDemux(C& self, const DvdFamilyProfile<C>& profile) {
    constexpr const char* kWho = "CreatePSDemux";
    bool ok = true;
    self.m_pDemux = new cDemux;
    if (!self.m_pDemux) {
        AppLog("%s: Could not create cDemux\n", kWho);
        ok = false;
    }
    if (ok && !(self.m_semDmxMsg = OS_SemBCreateNamed(0, 0, profile.semDmxMsgName))) {
        AppLog(profile.noSemDmxMsg, kWho);
        ok = false;
    }
    if (ok && !(self.PackStateSem() = OS_SemBCreateNamed(0, 1, profile.semPackStateName))) {
        AppLog(profile.noSemPackState, kWho);
        ok = false;
    }
    if (ok && self.m_pDemux->AttachInputStream(self.m_pDemuxStream) != 0) {
        AppLog("%s: Could not attach input stream\n", kWho);
        ok = false;
    }
    char name[16] = {};
    std::strncpy(name, profile.demuxName, sizeof name - 1);
    if (ok && self.m_pDemux->Create(name, DEMUX_STREAM_MPEG2) != 0) {
        AppLog(profile.noDemuxCreate, kWho);
        ok = false;
    }
    if (ok && self.m_pDemux->AttachOutputStream(0, 0, DEMUX_TIMESTAMP_DEFAULT, OUTPUT_STREAM_BYPASS,
                                                self.m_pBypassStream) == 0)
        return PE_SUCCESS;
    if (ok) AppLog("%s, %d, FAILED TO ADD BYPASS DEMUX\n", __FILE__, __LINE__);
    AppLog("CreatePSDemux: FAILED");
    return PE_FAILURE;
}

template <class C>
u32 dvdFamilyDeletePSDemux(C& self) {
    cDemux* demux = self.m_pDemux;
    if (!demux) return PE_SUCCESS;
    demux->Stop();
    (void)demux->DetachOutputStream(self.m_pBypassStream);
    demux->DetachInputStream();
    if (demux->Delete() != 0) AppLog("%s: cDemux::Delete FAILED!\n", "DeletePSDemux");
    for (u32* sem : {&self.m_semDmxMsg, &self.PackStateSem()}) {
        if (*sem) OS_SemDelete(*sem);
        *sem = 0;
    }
    delete demux;
    self.m_pDemux = nullptr;
    return PE_SUCCESS;
}

// ---- take-down ---------------------------------------------------------------------

template <class C>
u32 dvdFamilyReset(C& self, const DvdFamilyProfile<C>& profile) {
    const u32 result = self.cPEConsumer::Reset();  // sets m_bExitTasks first: every task's wait ends
    // Nothing refills the tasks' streams once the demultiplexer stands, so
    // each terminate message finds room.
    if (self.m_pDemux) self.m_pDemux->Stop();
    for (u32 i = 0; i < profile.taskCount; ++i) {
        const DvdFamilyTask<C>& task = profile.tasks[i];
        if (self.*task.handle && self.*task.input) PostTerminate(self.*task.input, self.*task.ended);
    }
    for (u32 i = 0; i < profile.taskCount; ++i) {
        u32& handle = self.*profile.tasks[i].handle;
        if (!handle) continue;
        OS_TaskJoin(handle);
        OS_TaskDelete(handle);
        handle = 0;
    }
    if (void* decoder = self.m_hSubpicDecoder) {
        while (SpuState(decoder) == SPU_STATE_STOPPING) OS_TaskDelay(OS_GetTickRate() / kSubpicPollFraction);
        SPUDetachInputStream(decoder);
        self.m_SubpicStreamId = -1;
        self.m_SubpicSubStreamId = -1;
    }
    // Before it acknowledges the stop the demultiplexer still posts what it
    // holds (a buffer's end, the marker behind it) and a stop marker to every
    // output, each waiting for room; with the readers gone the streams are
    // emptied until it has, so that DeletePSDemux's wait for that
    // acknowledgement ends.
    for (;;) {
        for (u32 i = 0; i < profile.streamCount; ++i) DropAll(self.*profile.streams[i].stream, true);
        if (!self.m_pDemux || !self.m_pDemux->StopPending()) break;
        OS_TaskDelay(OS_GetTickRate() / kDrainPollFraction);
    }
    if (profile.releaseExtras) profile.releaseExtras(self);
    if (self.m_pDemux) {
        (void)self.m_pDemux->DetachOutputStream(self.PackStream());
        self.DeletePSDemux();
    }
    self.DeleteStreams();
    return result;
}

// ---- run, stop, flush ----------------------------------------------------------------

template <class C>
void dvdFamilyRunStart(C& self) {
    if (self.m_pDemux) self.m_pDemux->Start();
    if (self.m_hSubpicDecoder) SPUStart(self.m_hSubpicDecoder);
}

template <class C>
void dvdFamilyClearStopState(C& self) {
    self.m_EstdStartPtm = 0;
    self.m_EstdEndPtm = 0;
    self.m_bSpuUseDecoderClock = 0;
    self.m_SpuUseDecoderClockPts = 0;
    self.m_bHoldAfterBOS = 0;
}

template <class C>
u32 dvdFamilyFlushSubTasks(C& self) {
    self.PackFlushPending() = 1;
    self.m_bPlaybackFlushPending = 1;
    // The demultiplexer drops what it holds and queues a flush marker on every output.
    if (self.m_pDemux) {
        self.m_pDemux->Stop();
        self.m_pDemux->Start();
    }
    const u32 poll = OS_GetTickRate() / kFlushPollFraction;
    StatedWaitScope tally(StatedWait::kDvdSubTaskFlush);
    while (self.m_bPlaybackFlushPending.load() && self.m_hPlaybackTask && !self.m_bExitTasks.load())
        OS_TaskDelay(poll);
    while (self.PackFlushPending().load() && self.PackTask() && !self.m_bExitTasks.load()) OS_TaskDelay(poll);
    return PE_SUCCESS;
}

template <class C>
u32 dvdFamilyFlushGraphics(C& self) {
    void* decoder = self.m_hSubpicDecoder;
    if (!decoder) return PE_SUCCESS;
    SPUDisableForced(decoder);
    SPUFlush(decoder);
    WhileSpuIn(decoder, SPU_STATE_FLUSHING, self.m_bExitTasks);
    SPUEnableForced(decoder);
    return PE_SUCCESS;
}

// ---- sub-picture routing ---------------------------------------------------------------

template <class C>
u32 dvdFamilyAddSubpic(C& self, const DvdFamilyProfile<C>& profile, int streamId, int subStreamId,
                       void* decoder, unsigned int (*syncCallback)(void*, long long, long long*)) {
    if (!decoder) return PE_NULL_POINTER;
    if (!self.m_hSubpicDecoder) {
        self.m_hSubpicDecoder = decoder;
    } else if (self.m_SubpicStreamId != -1 && self.m_pDemux) {
        (void)self.m_pDemux->DetachOutputStream(self.m_pSubpicStream);
    }
    void* bound = self.m_hSubpicDecoder;
    if (SpuState(bound) < SPU_STATE_BOUND) {
        if (SPUAttachInputStream(bound, self.m_pSubpicStream) != 0)
            AppLog("SPDecoderAttachInputStream FAILED!");
        if (SPUAttachSyncCallback(bound, syncCallback, &self) != 0)
            AppLog("SPDecoderAttachSyncCallback FAILED!");
    }
    WhileSpuIn(bound, SPU_STATE_FLUSHING, self.m_bExitTasks);
    const i32 state = self.m_ConsumerState.load();
    if ((state == 3 || state == 4) && SpuState(bound) != SPU_STATE_RUNNING) SPUStart(bound);

    u32 result = PE_SUCCESS;
    // While a capture is open the sub-picture output stays off; closing the
    // capture attaches it from the recorded ids.
    if (!CaptureOpen(self) &&
        (!self.m_pDemux ||
         self.m_pDemux->AttachOutputStream(static_cast<u8>(streamId & 0xFF),
                                           static_cast<u8>(subStreamId & 0xFF), DEMUX_TIMESTAMP_DEFAULT,
                                           OUTPUT_STREAM_SUBPICTURE, self.m_pSubpicStream) != 0)) {
        AppLog("%s", profile.noSubpicOutput);
        result = PE_FAILURE;
    }
    self.m_SubpicStreamId = streamId;
    self.m_SubpicSubStreamId = subStreamId;
    return result;
}

template <class C>
u32 dvdFamilyRemoveSubpic(C& self) {
    void* decoder = self.m_hSubpicDecoder;
    const auto detach = [&self] {
        if (self.m_pDemux) (void)self.m_pDemux->DetachOutputStream(self.m_pSubpicStream);
    };
    if (!decoder) {
        self.m_SubpicStreamId = -1;
        self.m_SubpicSubStreamId = -1;
        return PE_SUCCESS;
    }
    if (SpuState(decoder) == SPU_STATE_STOPPED) {
        self.m_SubpicStreamId = -1;
        self.m_SubpicSubStreamId = -1;
        detach();
        SPUFlush(decoder);
        return PE_SUCCESS;
    }
    SPUStop(decoder);
    detach();
    SPUFlush(decoder);
    WhileSpuIn(decoder, SPU_STATE_STOPPING, self.m_bExitTasks);
    self.m_SubpicStreamId = -1;
    self.m_SubpicSubStreamId = -1;
    return PE_SUCCESS;
}

template <class C>
u32 dvdFamilyGetSubpic(const C& self, int* streamId, int* subStreamId, int* active) {
    if (streamId) *streamId = self.m_SubpicStreamId;
    if (subStreamId) *subStreamId = self.m_SubpicSubStreamId;
    if (active) *active = self.m_hSubpicDecoder && self.m_SubpicStreamId != -1 ? 1 : 0;
    return PE_SUCCESS;
}

// ---- the two classes ----------------------------------------------------------------------

#define DVD_FAMILY_INSTANTIATE(C)                                                                          \
    template u32 dvdFamilyConfigureStart<C>(C&, const DvdFamilyProfile<C>&, _tagPE_CONSUMER_CONFIG_INFO*); \
    template u32 dvdFamilyConfigureFinish<C>(C&, const DvdFamilyProfile<C>&);                              \
    template u32 dvdFamilyCreateStreams<C>(C&, const DvdFamilyProfile<C>&);                                \
    template u32 dvdFamilyDeleteStreams<C>(C&, const DvdFamilyProfile<C>&);                                \
    template u32 dvdFamilyCreatePSDemux<C>(C&, const DvdFamilyProfile<C>&);                                \
    template u32 dvdFamilyDeletePSDemux<C>(C&);                                                            \
    template u32 dvdFamilyReset<C>(C&, const DvdFamilyProfile<C>&);                                        \
    template void dvdFamilyRunStart<C>(C&);                                                                \
    template void dvdFamilyClearStopState<C>(C&);                                                          \
    template u32 dvdFamilyFlushSubTasks<C>(C&);                                                            \
    template u32 dvdFamilyFlushGraphics<C>(C&);                                                            \
    template u32 dvdFamilyAddSubpic<C>(C&, const DvdFamilyProfile<C>&, int, int, void*,                    \
                                       unsigned int (*)(void*, long long, long long*));                    \
    template u32 dvdFamilyRemoveSubpic<C>(C&);                                                             \
    template u32 dvdFamilyGetSubpic<C>(const C&, int*, int*, int*);

DVD_FAMILY_INSTANTIATE(cPEConsumer_DVD)
DVD_FAMILY_INSTANTIATE(cPEConsumer_VRM)
