// The demultiplexer's task: the task loop, reading input, and the delivery of
// parsed packets to the outputs.
#include "demux/demux_task.h"

#include <cstring>
#include <utility>

#include "cPayload.h"
#include "util/log.h"
#include "util/poll_wake.h"

namespace {

constexpr u32 kSubPictureBacklog = 80;
constexpr u32 kNavigationSlice = 2010;
constexpr u32 kShortNavigationSlice = 2007;

i32 Ticks(u32 perSecond) { return static_cast<i32>(OS_GetTickRate() / perSecond); }

tagOUTPUT_STREAM_TYPE Behaviour(tagOUTPUT_STREAM_TYPE kind) {
    switch (kind) {
        case OUTPUT_STREAM_TYPE_2:
        case OUTPUT_STREAM_TYPE_3:
        case OUTPUT_STREAM_TYPE_8:
            return OUTPUT_STREAM_VIDEO_CAPTURE;
        default:
            return kind;
    }
}

bool IsNavigation(tagOUTPUT_STREAM_TYPE kind) {
    return kind == OUTPUT_STREAM_NAV_PACK || kind == OUTPUT_STREAM_RDI_PACK ||
           kind == OUTPUT_STREAM_NAV_SHORT;
}

// What markers and forwarded messages carry of the input message.
void CopyPlayFields(const cPEStreamMessage& from, cPEStreamMessage& to) {
    to.trickFlag = from.trickFlag;
    to.beginOfStream = from.beginOfStream;
    to.endOfStream = from.endOfStream;
    to.pictureKind = from.pictureKind;
    to.context = from.context;
    to.vobuNumber = from.vobuNumber;
    to.cellFlag = from.cellFlag;
}

void ReturnPayload(cPayload* payload) {
    if (!payload) return;
    OS_TaskLock();
    payload->buffer()->owner->ReleasePayload(payload);
    OS_TaskUnlock();
}

}  // namespace

u32 cDemux::TaskEntry(void* self) {
    {
        cDemuxTask task(*static_cast<cDemux*>(self));
        task.Run();
    }
    OS_TaskExit();
    return 0;
}

void cDemuxTask::Run() {
    gDemuxCounters.errorCount = 0;
    parser_.SetIdle();
    demux_.routingChanged_ = 1;
    Refresh();
    while (demux_.state_ != cDemux::kExit) {
        if (demux_.state_ == cDemux::kStopRequested)
            AcknowledgeStop();
        else if (parser_.state() == cPSParser::kIdle)
            Idle();
        else
            Parse();
    }
    AppLog("%s", demux_.type_ == DEMUX_STREAM_MPEG1
                     ? "MPEG1DemuxThreadProc: End"
                     : "***************** MPEG2DemuxThreadProc: End *************************");
    ReturnHeld();
    (void)DrainOne(demux_.input_);
}

// Every output hears of the stop before the owner sees it acknowledged, and
// the held buffer goes back to the pool at once.
void cDemuxTask::AcknowledgeStop() {
    parser_.SetIdle();
    Refresh();
    ReturnHeld();
    tDemuxOutputMessage stop{};
    stop.stopMarker = 1;
    Broadcast(stop, nullptr, false, 0);
    u32 stopping = cDemux::kStopRequested;
    if (demux_.state_.compare_exchange_strong(stopping, cDemux::kIdle)) PollEnd(demux_.stopAcked_);
}

void cDemuxTask::Idle() {
    cStream* input = nullptr;
    u8* first = nullptr;  // came with the start: the run's first message
    while (demux_.state_ == cDemux::kIdle) {
        input = demux_.input_;
        first = DrainOne(input);
        // A start (or a stop or delete right after one) ends the look under way.
        if (!first) PollLook(demux_.ownerWake_, OS_GetTickRate() / 10);
    }
    if (demux_.state_ != cDemux::kRunning) {
        if (first) Discard(input, first);
        return;
    }
    parser_.Reset();
    parser_.Feed(nullptr, 0);
    ReturnHeld();
    Refresh();
    if (first) (void)Accept(input, first);
}

void cDemuxTask::Parse() {
    switch (parser_.Run()) {
        case cPSParser::kPacket:
            Deliver();
            return;
        case cPSParser::kAborted:
            return;
        case cPSParser::kNeedInput:
            break;
    }
    FinishBuffer();
    FetchInput();
}

bool cDemuxTask::HasStreamId(u8 streamId) {
    for (i32 i = 0; i < count_; ++i)
        if (outputs_[i].streamId == streamId) return true;
    return false;
}

bool cDemuxTask::HasSubStreamId(u8 subStreamId) {
    for (i32 i = 0; i < count_; ++i)
        if (outputs_[i].subStreamId == subStreamId) return true;
    return false;
}

void cDemuxTask::BeforeSearch() {
    Refresh();
    RemapCheck();
}

// --- reading input ---------------------------------------------------------

// The rest of the buffer to the bypass output, the play markers the buffer's
// message asked for, then the buffer back to the pool.
void cDemuxTask::FinishBuffer() {
    if (!held_.payload) return;
    if (count_ > 0 && demux_.state_ == cDemux::kRunning) Bypass(bypassPos_, parser_.bufferLength());
    // A sender waiting on its message hears back once the buffer is done,
    // markers or not.
    const u32 sender = std::exchange(held_.releaseSemaphore, 0u);
    if (held_.trickFlag == 1 || held_.endOfStream == 1 || held_.pictureKind != 0) {
        tDemuxOutputMessage marker{};
        CopyPlayFields(held_, marker.stream);
        Broadcast(marker, nullptr, false, sender);
    } else if (sender) {
        OS_SemGive(sender);
    }
    ReturnHeld();
}

// Waits for the next data buffer, forwarding the messages without data on
// the way; returns with nothing held when the state leaves running.
void cDemuxTask::FetchInput() {
    for (;;) {
        cStream* input = demux_.input_;
        u8* slot = nullptr;
        if (input)
            slot = input->ReceiveMsg(Ticks(10));
        else
            OS_TaskDelay(OS_GetTickRate() / 10);
        if (demux_.state_ != cDemux::kRunning) {
            if (slot) Discard(input, slot);
            parser_.Feed(nullptr, 0);
            return;
        }
        Refresh();
        if (slot && Accept(input, slot)) return;
    }
}

// One input message taken off `input`: true when it is a data buffer, now
// held and fed to the parser; any other message is passed on and released.
bool cDemuxTask::Accept(cStream* input, u8* slot) {
    cPEStreamMessage message;
    std::memcpy(&message, slot, sizeof message);
    if (!message.payload || message.infoFlag != 0) {
        Forward(message);
        ReturnPayload(message.payload);
        input->ReleaseMsg(slot);
        return false;
    }
    input->ReleaseMsg(slot);
    if (message.flushFlag == 1) {
        FlushOutputs(message);
        message.releaseSemaphore = 0;  // acknowledged with the flush
    }
    held_ = message;
    bypassPos_ = 0;
    bypassStarted_ = false;
    cPayload* payload = held_.payload;
    parser_.Feed(payload->rd_ptr(), static_cast<u32>(payload->wr_ptr() - payload->rd_ptr()));
    return true;
}

// A message without data, or an information block (bypass outputs only), to
// every output; a synchronisation message is acknowledged once every copy is back.
void cDemuxTask::Forward(const cPEStreamMessage& input) {
    tDemuxOutputMessage copy{};
    CopyPlayFields(input, copy.stream);
    copy.stream.flushFlag = input.flushFlag;
    copy.stream.infoFlag = input.infoFlag;
    Broadcast(copy, input.payload, input.infoFlag != 0, input.releaseSemaphore);
}

void cDemuxTask::FlushOutputs(const cPEStreamMessage& input) {
    tDemuxOutputMessage flush{};
    flush.stream.flushFlag = 1;
    flush.stream.vobuNumber = input.vobuNumber;
    flush.stream.cellFlag = input.cellFlag;
    Broadcast(flush, nullptr, false, input.releaseSemaphore);
    for (i32 i = 0; i < count_; ++i) outputs_[i].announce = 0;
}

// `message` to every output (the bypass outputs only, for an information
// block), each copy with its own handle on `payload`. With a sender's
// semaphore the copies carry "DmxSyncPin" and the sender hears back only
// once every consumer has finished its copy.
void cDemuxTask::Broadcast(const tDemuxOutputMessage& message, cPayload* payload, bool bypassOnly,
                           u32 sender) {
    u32 counted = 0;
    for (i32 i = 0; i < count_; ++i) {
        if (bypassOnly && outputs_[i].kind != OUTPUT_STREAM_BYPASS) continue;
        cStream* output = outputs_[i].output;
        u8* slot = FreeMessage(output);
        if (!slot) continue;
        tDemuxOutputMessage copy = message;
        copy.stream.payload = Duplicate(payload);
        if (sender) copy.stream.releaseSemaphore = demux_.syncCounter_;
        if (PostLogged(output, slot, copy) && sender) ++counted;
    }
    if (!sender) return;
    AwaitAcknowledgements(counted);
    OS_SemGive(sender);
}

// --- delivery ----------------------------------------------------------------

void cDemuxTask::Deliver() {
    Refresh();
    RemapCheck();
    tEntry* entry = nullptr;
    for (i32 i = 0; i < count_ && !entry; ++i)
        if (outputs_[i].streamId == parser_.streamId() && outputs_[i].subStreamId == parser_.subStreamId())
            entry = &outputs_[i];
    if (!entry || !parser_.systemHeaderSeen()) {
        parser_.SkipPacket();
        return;
    }
    if (entry->announce) {
        entry->announce = 0;
        if (u8* slot = FreeMessage(entry->output)) {
            tDemuxOutputMessage message{};
            message.stream.flushFlag = 1;
            message.stream.vobuNumber = held_.vobuNumber;
            message.stream.cellFlag = held_.cellFlag;
            (void)Post(entry->output, slot, message);
        }
    }
    // A copy: the snapshot may be refreshed while a free message is awaited.
    const tEntry target = *entry;
    if (IsNavigation(Behaviour(target.kind)))
        DeliverNavigation(target);
    else if (parser_.packetLeft() == 0)
        parser_.Consume(0);
    else
        DeliverSlice(target);
}

// The navigation pack goes out whole, from its packet's start code, after
// every byte before its pack went to the bypass output. Only the packet's own
// bytes are consumed: the rest of the pack is parsed as usual.
void cDemuxTask::DeliverNavigation(const tEntry& entry) {
    u32 packStart = 0;
    if (parser_.packStartHere(packStart) && bypassPos_ < packStart) {
        Bypass(bypassPos_, packStart);
        bypassPos_ = packStart;
    }
    const u32 size = entry.kind == OUTPUT_STREAM_NAV_SHORT ? kShortNavigationSlice : kNavigationSlice;
    u32 at = 0;
    if (!parser_.packetStartHere(at) || parser_.bufferLength() - at < size) {
        AppLog("ERROR: going to drop navigation pack because it's not whole in this payload!");
        parser_.SkipPacket();
        return;
    }
    u8* slot = FreeMessagePolled(entry.output);
    if (!slot) return;
    tDemuxOutputMessage message{};
    if (SendSlice(entry, slot, message, at, at + size)) parser_.SkipPacket();
}

// One slice: the packet's bytes in this buffer.
void cDemuxTask::DeliverSlice(const tEntry& entry) {
    const tagOUTPUT_STREAM_TYPE kind = Behaviour(entry.kind);
    u8* slot = FreeMessagePolled(entry.output);
    if (!slot) return;
    u32 from = parser_.readOffset();
    const u32 to = from + parser_.sliceBytes();
    tDemuxOutputMessage message{};
    if (parser_.firstSlice()) {
        const bool dts = entry.timestampType == DEMUX_TIMESTAMP_DTS;
        message.timestampValid = (dts ? parser_.dtsValid() : parser_.ptsValid()) ? 1 : 0;
        message.timestamp = message.timestampValid ? (dts ? parser_.dts() : parser_.pts()) : 0;
        if (kind == OUTPUT_STREAM_WITH_HEADER && !parser_.packetStartHere(from)) {
            AppLog("ERROR: going to drop packet header because it's not in this payload!");
            from = parser_.readOffset();
        }
    }
    if (kind == OUTPUT_STREAM_SUBPICTURE && entry.timestampType == DEMUX_TIMESTAMP_DEFAULT &&
        entry.output->NumFull() >= kSubPictureBacklog) {
        AppLog("*** %s(line %d): Write Queue OverFlow: tTimeType=%d tStreamType=%d  ***\n", "MPEG_SendData",
               __LINE__, static_cast<int>(entry.timestampType), static_cast<int>(entry.kind));
        entry.output->ReleaseMsg(slot);
        parser_.EndPacket();
        return;
    }
    if (SendSlice(entry, slot, message, from, to)) parser_.Consume(to - parser_.readOffset());
}

// [from, to) of the buffer to the entry's output, in `slot`. False when the
// output refused it: the packet's remaining bytes are then left to the
// start-code search.
bool cDemuxTask::SendSlice(const tEntry& entry, u8* slot, tDemuxOutputMessage& message, u32 from, u32 to) {
    message.stream.vobuNumber = held_.vobuNumber;
    message.stream.cellFlag = held_.cellFlag;
    message.stream.payload = Slice(from, to);
    if (message.stream.payload && Post(entry.output, slot, message)) return true;
    if (message.stream.payload)
        AppLog("*** %s(line %d): Write Error: tStreamType=%d  ***\n", "MPEG_SendData", __LINE__,
               static_cast<int>(entry.kind));
    else
        entry.output->ReleaseMsg(slot);  // the demultiplexer is being deleted
    parser_.EndPacket();
    return false;
}

// [from, to) of the buffer to the first bypass output.
void cDemuxTask::Bypass(u32 from, u32 to) {
    if (from >= to) return;
    cStream* output = nullptr;
    for (i32 i = 0; i < count_ && !output; ++i)
        if (outputs_[i].kind == OUTPUT_STREAM_BYPASS) output = outputs_[i].output;
    if (!output) return;
    u8* slot = FreeMessage(output);
    if (!slot) return;
    tDemuxOutputMessage message{};
    // The discontinuity lies before the buffer's first byte, not before each slice.
    message.stream.errorFlag = bypassStarted_ ? 0 : held_.errorFlag;
    message.stream.vobuNumber = held_.vobuNumber;
    message.stream.cellFlag = held_.cellFlag;
    message.stream.payload = Slice(from, to);
    if (!message.stream.payload) {
        output->ReleaseMsg(slot);
        return;
    }
    bypassStarted_ = true;
    PostLogged(output, slot, message);
}

// --- snapshot and remap ------------------------------------------------------

// An entry whose announcement is still pending in the snapshot keeps it, so
// that a second refresh before its first packet does not lose it.
void cDemuxTask::Refresh() {
    if (!demux_.routingChanged_) return;
    OS_SemTakeTrack(demux_.updateLock_, OS_WAIT_FOREVER, __FILE__, __LINE__);
    tEntry previous[kDemuxMaxOutputs];
    std::memcpy(previous, outputs_, sizeof previous);
    const i32 previousCount = count_;
    count_ = demux_.outputCount_;
    for (i32 i = 0; i < count_; ++i) {
        outputs_[i] = demux_.outputs_[i];
        demux_.outputs_[i].announce = 0;
        for (i32 j = 0; j < previousCount; ++j)
            if (previous[j].announce && previous[j].output == outputs_[i].output &&
                previous[j].streamId == outputs_[i].streamId &&
                previous[j].subStreamId == outputs_[i].subStreamId)
                outputs_[i].announce = 1;
    }
    demux_.routingChanged_ = 0;
    OS_SemGive(demux_.updateLock_);
}

void cDemuxTask::RemapCheck() {
    if (!demux_.remapPending_) return;
    OS_SemTakeTrack(demux_.remapLock_, OS_WAIT_FOREVER, __FILE__, __LINE__);
    parser_.SetRemap(demux_.remap_);
    demux_.remapPending_ = 0;
    OS_SemGive(demux_.remapLock_);
}

// --- messages and payloads ---------------------------------------------------

// Markers and stop messages wait for room, through a stop too; only the
// demultiplexer's deletion ends the wait.
u8* cDemuxTask::FreeMessage(cStream* output) {
    while (demux_.state_ != cDemux::kExit)
        if (u8* slot = output->GetMsg(Ticks(10))) return slot;
    return nullptr;
}

// Data waits in polls, giving up when the state leaves running or the output
// is detached (its consumer may have stopped draining it).
u8* cDemuxTask::FreeMessagePolled(cStream* output) {
    while (demux_.state_ == cDemux::kRunning) {
        if (u8* slot = output->GetMsg(Ticks(10))) return slot;
        Refresh();
        if (!Routes(output)) return nullptr;
    }
    return nullptr;
}

bool cDemuxTask::Routes(const cStream* output) const {
    for (i32 i = 0; i < count_; ++i)
        if (outputs_[i].output == output) return true;
    return false;
}

// False when the output refused the message: its payload is returned and
// the slot is free again.
bool cDemuxTask::Post(cStream* output, u8* slot, const tDemuxOutputMessage& message) {
    std::memset(slot, 0, output->msgSize_);
    std::memcpy(slot, &message, output->msgSize_ < sizeof message ? output->msgSize_ : sizeof message);
    if (output->SendMsg(slot, OS_NO_WAIT) == 0) return true;
    ReturnPayload(message.stream.payload);
    output->ReleaseMsg(slot);
    return false;
}

bool cDemuxTask::PostLogged(cStream* output, u8* slot, const tDemuxOutputMessage& message) {
    if (Post(output, slot, message)) return true;
    AppLog("*** %s(line %d): Write Error  ***\n", "MPEG_WaitForMoreData", __LINE__);
    return false;
}

// A handle on [from, to) of the held buffer; waits for the handle pool, and
// gives up (null) only when the demultiplexer is being deleted.
cPayload* cDemuxTask::Slice(u32 from, u32 to) {
    cPayload* handle = Duplicate(held_.payload);
    if (!handle) return nullptr;
    u8* base = parser_.buffer();
    (void)handle->set_rd_ptr(base + from);
    (void)handle->set_wr_ptr(base + to);
    return handle;
}

cPayload* cDemuxTask::Duplicate(cPayload* source) {
    if (!source) return nullptr;
    for (;;) {
        OS_TaskLock();
        cPayload* handle = REF_PAYLOAD(source);
        OS_TaskUnlock();
        if (handle || demux_.state_ == cDemux::kExit) return handle;
        OS_TaskDelay(OS_GetTickRate() / 50);
    }
}

// Copies of an earlier synchronisation whose wait gave up at a stop are
// still owed: their late releases are taken first, so that they cannot
// acknowledge this one early.
void cDemuxTask::AwaitAcknowledgements(u32 count) {
    owed_ += count;
    for (; owed_ > 0; --owed_)
        while (OS_SemTakeTrack(demux_.syncCounter_, Ticks(4), __FILE__, __LINE__) != 0)
            if (demux_.state_ != cDemux::kRunning) return;
}

// The held buffer back to the pool; a sender still waiting on it (a stop or
// the task's end came before the buffer was done) hears back.
void cDemuxTask::ReturnHeld() {
    if (held_.releaseSemaphore) OS_SemGive(held_.releaseSemaphore);
    ReturnPayload(held_.payload);
    held_ = {};
}

// One waiting input message, without waiting: payload returned, sender told.
// One that arrived after a start is the run's: it is returned untouched.
u8* cDemuxTask::DrainOne(cStream* input) {
    if (!input) return nullptr;
    u8* slot = input->ReceiveMsg(OS_NO_WAIT);
    if (!slot || demux_.state_ == cDemux::kRunning) return slot;
    Discard(input, slot);
    return nullptr;
}

void cDemuxTask::Discard(cStream* input, u8* slot) {
    cPEStreamMessage message;
    std::memcpy(&message, slot, sizeof message);
    ReturnPayload(message.payload);
    if (message.releaseSemaphore) OS_SemGive(message.releaseSemaphore);
    input->ReleaseMsg(slot);
}
