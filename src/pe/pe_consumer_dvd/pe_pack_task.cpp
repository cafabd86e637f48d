/*
 * Takes packs off a consumer's stream in one loop, PackTaskRun, shared by both consumer classes;
 * overloads of CheckPack, RaiseEvent and AVSync supply what differs. Each pass first lets go of
 * what the previous one held, then receives a message and passes its payload to HandlePack, which
 * checks, waits, raises the event and records the sync state. The handles in the task state
 * outlive HandlePack because the event carries raw pointers into their buffer. Exit and flush
 * flags cut the work short at the copy and after the wait.
 */
#include "pe/pe_consumer_dvd/pe_pack_task.h"

#include <span>
#include <type_traits>

#include "demux/demux_output_message.h"
#include "os/os.h"
#include "pe/pe_consumer_dvd/cPEConsumer_DVD.h"
#include "pe/pe_consumer_dvd/pe_dvd_family_messages.h"
#include "pe/pe_consumer_dvd/pe_pack_check.h"
#include "pe/pe_consumer_vrm/cPEConsumer_VRM.h"
#include "util/byte_reader.h"
#include "util/log.h"

namespace {

constexpr tPackTaskProfile kNavPackTask{"NavPackTask", "src/pe/pe_consumer_dvd", PE_EVENT_NAV_PACK};
constexpr tPackTaskProfile kRdiPackTask{"RdiPackTask", "src/pe/pe_consumer_vrm", PE_EVENT_RDI_PACK};
constexpr u32 kEstdAnnounced = 0x10;

template <class Consumer>
constexpr bool kNavPacks = std::is_same_v<Consumer, cPEConsumer_DVD>;

// A second handle on the pack's buffer. The handle pool refills as the data
// path releases, so the copy is tried again; a reset or a flush ends the
// retry (the flush drops the pack anyway and waits for this task).
template <class Consumer>
cPayload* CopyHandle(Consumer& consumer, cPayload* source) {
    // The flags are tested before every try, so a flush already pending yields null without a copy
    // being made.
    while (!consumer.m_bExitTasks.load() && !consumer.PackFlushPending().load()) {
        // The copy is made under the task lock, which is given back before the delay so that other
        // tasks can run and release handles.
        if (OS_TaskLock() == 0) {
            cPayload* copy = REF_PAYLOAD(source);
            OS_TaskUnlock();
            if (copy) return copy;
        }
        OS_TaskDelay(OS_GetTickRate() / 50);
    }
    return nullptr;
}

// A handle whose read position passed its write position holds nothing.
std::span<const u8> Bytes(const cPayload* handle) {
    const u8* from = handle->rd_ptr();
    const u8* to = handle->wr_ptr();
    return {from, to > from ? static_cast<std::size_t>(to - from) : 0};
}

// The end of stream reaches the navigator only after the packs before it.
// Held at a step boundary, it waits for the next step, a flush or a stop
// (m_bAbortSend) or a reset; a reset reports no end, the stream did not end.
void EndOfStream(cPEConsumer_DVD& consumer, const tDemuxOutputMessage& message) {
    // Without cellFlag the hold is ignored. m_bAbortSend clears the hold and the end is still
    // reported, while m_bExitTasks returns without a report.
    if (message.stream.cellFlag == 1) {
        while (consumer.m_bStepHold.load() == 1) {
            if (consumer.m_bExitTasks.load()) return;
            OS_TaskDelayMsec(100);
            if (consumer.m_bAbortSend.load() == 1) {
                consumer.m_bStepHold = 0;
                break;
            }
        }
    }
    if (consumer.m_bExitTasks.load()) return;
    // The qualified name calls the base class version directly, not the ProcessEndOfStream that
    // cPEConsumer_DVD defines itself.
    consumer.cPEConsumer::ProcessEndOfStream(message.stream.context);
}

// What the checks of one pack found.
struct tCheckedPack {
    bool good;
    u32 syncPts;
    int useVideoClock;
    u32 estdStart;  // the marks a 0x10 answer records
    u32 estdEnd;
    // DVD puts the DSI packet first and the PCI packet second; DVD-VR fills the first and leaves
    // the second null.
    u8* packets[2];  // the event's packets, in the record's order
};

template <class Consumer>
struct tPackTaskState {
    Consumer& consumer;
    const tPackTaskProfile& profile;
    // Set when the navigator answers 0x10 to one pack, and used up by the check of the next.
    bool estdMarkPending = false;
    u32 videoPts45 = 0;  // the last successful read; 0 until the first
    cPayload* parts[2] = {};
};

// DVD: the pack is cut into its PCI and DSI part, two handles on one buffer.
tCheckedPack CheckPack(tPackTaskState<cPEConsumer_DVD>& task, cPayload* payload) {
    cPEConsumer_DVD& c = task.consumer;
    const tNavPackCut cut = NavCutPack(Bytes(payload));
    for (cPayload*& part : task.parts) {
        // If the second copy fails, the first handle stays in parts and is released at the top of
        // the next pass.
        part = CopyHandle(c, payload);
        if (!part) return {};
    }
    (void)task.parts[0]->set_wr_ptr(payload->rd_ptr() + cut.pciBytes);
    (void)task.parts[1]->set_rd_ptr(payload->rd_ptr() + cut.pciBytes);

    const tNavPci& pci = cut.pci;
    if (!pci.valid) AppLogBare("%s, %d: PCI Invalid!\n", task.profile.source, __LINE__);
    // This comes before the validity return, so a pack with a bad header still uses up the pending
    // mark and is compared if its start time could be read.
    if (task.estdMarkPending) {
        task.estdMarkPending = false;
        const u32 end = c.m_EstdEndPtm.load();
        // Equality counts too: with an end of 0x1000, a next start of 0x1000 clears the end mark,
        // while 0x0FFF leaves it alone.
        if (pci.startPtmRead && pci.vobuStartPtm >= end) {
            AppLog("**** %s(line %d): ESTD ERROR - StartPTM (0x%08x) >= EndPTM (0x%08x)\n",
                   task.profile.source, __LINE__, pci.vobuStartPtm, end);
            c.m_EstdEndPtm = 0;
        }
    }
    const tNavDsi& dsi = cut.dsi;
    if (!dsi.valid) AppLogBare("%s, %d: DSI Invalid!\n", task.profile.source, __LINE__);
    // Tested after both parts have been looked at, so a pack with two bad parts logs both lines.
    if (!pci.valid || !dsi.valid) return {};
    return {true,
            NavPackSyncPts(pci, dsi),
            NavPackUsesVideoClock(dsi),
            pci.vobuStartPtm,
            pci.vobuEndPtm,
            {task.parts[1]->rd_ptr(), task.parts[0]->rd_ptr()}};
}

// DVD-VR: one handle keeps the buffer while the navigator reads the packet.
tCheckedPack CheckPack(tPackTaskState<cPEConsumer_VRM>& task, cPayload* payload) {
    task.parts[0] = CopyHandle(task.consumer, payload);
    if (!task.parts[0]) return {};
    const std::span<const u8> bytes = Bytes(task.parts[0]);
    // The mark is dropped without a comparison; the DVD overload is the one that compares times.
    task.estdMarkPending = false;
    const tRdiPack rdi = RdiReadPack(bytes);
    if (!rdi.valid) {
        const ByteReader head(bytes);  // bytes the pack lacks show as 00
        AppLogBare("%s, %d: RDI Invalid! %02x %02x %02x %02x %02x %02x %02x %02x\n", task.profile.source,
                   __LINE__, head.peek(0), head.peek(1), head.peek(2), head.peek(3), head.peek(4),
                   head.peek(5), head.peek(6), head.peek(7));
        return {};
    }
    return {true, rdi.syncTime, 1, rdi.startTime, rdi.endTime, {task.parts[0]->rd_ptr(), nullptr}};
}

u32 RaiseEvent(cPEConsumer_DVD& c, const tCheckedPack& pack) {
    // NavPackEvent takes PCI before DSI, the reverse of the order in packets, hence index 1 first.
    // The record lives on this stack frame, so its address holds for the duration of SendEvent.
    tagPE_CONSUMER_EVENT_NAV_PACK record =
        NavPackEvent(pack.packets[1], pack.packets[0], static_cast<u32>(c.m_Input));
    return c.SendEvent(PE_EVENT_NAV_PACK, &record);
}
u32 RaiseEvent(cPEConsumer_VRM& c, const tCheckedPack& pack) {
    tagPE_CONSUMER_EVENT_RDI_PACK record = RdiPackEvent(pack.packets[0], static_cast<u32>(c.m_Input));
    return c.SendEvent(PE_EVENT_RDI_PACK, &record);
}

void AVSync(cPEConsumer_DVD& c, long long pts, unsigned int ticks, int video) {
    c.NavPackAVSync(pts, ticks, video);
}
void AVSync(cPEConsumer_VRM& c, long long pts, unsigned int ticks, int video) {
    c.RdiPackAVSync(pts, ticks, video);
}

template <class Consumer>
void HandlePack(tPackTaskState<Consumer>& task, cPayload*& payload) {
    Consumer& c = task.consumer;
    const tCheckedPack pack = CheckPack(task, payload);
    // The message's own handle goes before the wait, on good and bad packs alike. The handles
    // CheckPack made keep the buffer alive from here on.
    DvdFamilyReleasePayload(payload);
    if (!pack.good) return;

    // A sync time of 0xFFFFFFFF skips the wait, yet the pack is still delivered. m_LastPackTicks
    // is still the previous pack's value here, or 0 after the task starts.
    if (pack.syncPts != 0xFFFFFFFF) AVSync(c, pack.syncPts, c.m_LastPackTicks.load(), pack.useVideoClock);
    // State 1 marks a fresh start: the first pack moves it to 2, the one after to 0, and it stays
    // 0 until something sets 1 again.
    c.m_PackSyncState = c.m_PackSyncState.load() == 1 ? 2 : 0;
    // A pack whose wait a flush or a reset ended is not presented.
    if (c.PackFlushPending().load() || c.m_bExitTasks.load()) {
        // Back to 1, so the next pack counts as the first after a start. The last-pack values are
        // left untouched.
        c.m_PackSyncState = 1;
        return;
    }
    const u32 answer = RaiseEvent(c, pack);
    u32 pts45 = 0;
    u32 stc45 = 0;
    // On failure videoPts45 keeps its earlier value, and that is what gets recorded below.
    if (c.GetVidPTS(&pts45, &stc45) == PE_SUCCESS)
        task.videoPts45 = pts45;
    else
        AppLogBare("%s: Failed to get video pts", task.profile.taskName);
    // The three values are written in one hold, so a reader that takes this semaphore does not see
    // the update half done.
    OS_SemTakeTrack(c.PackStateSem(), OS_WAIT_FOREVER, __FILE__, __LINE__);
    c.m_LastPackSyncPts = pack.syncPts;
    c.m_LastPackVideoPts = static_cast<u32>(task.videoPts45 * 2);
    c.m_LastPackTicks = OS_GetTicks();
    OS_SemGive(c.PackStateSem());

    if (answer == kEstdAnnounced) {
        task.estdMarkPending = true;
        c.m_EstdStartPtm = pack.estdStart;
        c.m_EstdEndPtm = pack.estdEnd;
    }
}

}  // namespace

template <class Consumer>
u32 PackTaskRun(Consumer& c, const tPackTaskProfile& profile) {
    tPackTaskState<Consumer> task{c, profile};
    c.m_PackSyncState = 1;
    c.m_LastPackTicks = 0;
    c.m_EstdStartPtm = 0;
    c.m_EstdEndPtm = 0;
    c.PackFlushPending() = 0;
    cStream* const stream = c.PackStream();
    tDemuxOutputMessage* held = nullptr;
    for (;;) {
        // Cleanup sits at the top so that every continue below passes through it. The event's
        // packet pointers stop being backed by these handles here.
        for (cPayload*& part : task.parts) DvdFamilyReleasePayload(part);
        if (held) {
            DvdFamilyFinishMessage(*held);
            // The pack in this message was handled in the previous pass, so the end is reported
            // after it. The message is released afterwards because EndOfStream still reads its
            // context.
            if constexpr (kNavPacks<Consumer>)
                if (held->stream.endOfStream == 1) EndOfStream(c, *held);
            stream->ReleaseMsg(reinterpret_cast<u8*>(held));
            held = nullptr;
        }
        held = reinterpret_cast<tDemuxOutputMessage*>(stream->ReceiveMsg(OS_WAIT_FOREVER));
        if (!held) {
            OS_TaskDelay(OS_GetTickRate() / 20);
            continue;
        }
        if (held->stream.infoFlag == 1) continue;
        // The loop's one way out. It finishes the message itself as the top of the loop is not
        // reached again, and sets packTaskEnded_ once the message is back with the stream.
        if (held->terminate == 1) {
            AppLogBare("\n>>>> %s TERMINATION MESSAGE <<<<\n", profile.taskName);
            DvdFamilyFinishMessage(*held);
            stream->ReleaseMsg(reinterpret_cast<u8*>(held));
            c.packTaskEnded_ = 1;
            OS_TaskExit();
            return PE_SUCCESS;
        }
        // The flush flag is cleared when the marker comes out of the stream, so packs queued ahead
        // of it are still dropped. A payload in the marker message itself is handled as the first
        // pack of the new run.
        if (held->stopMarker == 1) {
            c.m_PackSyncState = 1;
            c.m_EstdStartPtm = 0;
            c.m_EstdEndPtm = 0;
            c.PackFlushPending() = 0;
            c.m_LastPackSyncPts = 0;
            c.m_LastPackVideoPts = 0;
            task.estdMarkPending = false;
        }
        if (!held->stream.payload) continue;
        // Recorded before the check, so it also moves on for packs that turn out invalid.
        if constexpr (kNavPacks<Consumer>) c.m_LastNavPackSequence = held->stream.vobuNumber;
        HandlePack(task, held->stream.payload);
    }
}

// The template body is visible in this file alone, so other files can link just the instantiations
// listed here.
template u32 PackTaskRun(cPEConsumer_DVD&, const tPackTaskProfile&);
template u32 PackTaskRun(cPEConsumer_VRM&, const tPackTaskProfile&);

u32 cPEConsumer_DVD::NavPackTask(void* self) {
    // The argument is merely tested for null; the work runs on this object.
    if (!self) {
        OS_TaskExit();
        return PE_FAILURE;
    }
    return PackTaskRun(*this, kNavPackTask);
}

u32 cPEConsumer_VRM::RdiPackTask(void* self) {
    if (!self) {
        OS_TaskExit();
        return PE_FAILURE;
    }
    return PackTaskRun(*this, kRdiPackTask);
}

u32 cPEConsumer_NavPackTaskEntry(void* consumer) {
    u32 result = PE_SUCCESS;
    // The void pointer must have been made from a cPEConsumer_DVD pointer, since the cast back
    // adjusts nothing. A null one exits with PE_SUCCESS.
    if (consumer) result = static_cast<cPEConsumer_DVD*>(consumer)->NavPackTask(consumer);
    OS_TaskExit();
    return result;
}

u32 cPEConsumer_VRM_RdiPackTaskEntry(void* consumer) {
    u32 result = PE_SUCCESS;
    if (consumer) result = static_cast<cPEConsumer_VRM*>(consumer)->RdiPackTask(consumer);
    OS_TaskExit();
    return result;
}
