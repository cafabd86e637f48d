// A DVD-VR playback through stream control and its two cPEConsumer_VRM, as
// the DVD-VR navigator drives it: the engine's create sequence, one input
// stream per consumer fed by a test task the way the DVD-VR reader sends a
// play command (a begin-of-stream message, the clip record, the stream as
// payloads, an end-of-stream message), and a listener that keeps every RDI
// pack it is given and answers begin and end of stream with the post-clip
// request.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <optional>
#include <vector>

#include "cPEStreamMessage.h"
#include "cPayload.h"
#include "cStream.h"
#include "decoder/bdvd.h"
#include "decoder/standin_decode.h"
#include "dr/dr_base/dr.h"
#include "drive/loader.h"
#include "fixtures/rdi_stream.h"
#include "os/os.h"
#include "pe/pe_app/pe_app.h"
#include "pe/pe_consumer/cPEConsumer.h"
#include "pe/pe_istreamctrl/pe_istreamctrl.h"
#include "pe/pe_istreamctrl/pe_strm_handlers.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"
#include "rigs/pe_config_env.h"
#include "runtime/wait_until.h"
#include "util/timing_profiling.h"

namespace vrplay {

// What the listener was told, in the order it was told.
struct Seen {
    u64 event = 0;
    u32 input = 0;
    std::vector<u8> rdi;  // RDI packs: the packet, copied during the call
    u32 videoClock = 0;   // RDI packs: the decoder's video PTS then (90 kHz)
    u32 value = 0;        // presentation starts: the decoder's time of it (45 kHz)
};

// What an engine event names: its input, the play context of its clip or
// stream, and its time (a presentation start's or decode done's word, a
// vsync record's presentation time); 0 and null where it has none.
struct EventNames {
    u32 input = 0;
    void* context = nullptr;
    u32 value = 0;
};
inline EventNames NamesOf(u64 event, const void* data) {
    switch (event) {
        case PE_EVENT_BEG_OF_STREAM: {
            const auto* b = static_cast<const tagPE_CONSUMER_EVENT_BOS*>(data);
            return {b->input, b->context};
        }
        case PE_EVENT_END_OF_STREAM:
        case PE_EVENT_ASYNC_PREFILL: {
            const auto* s = static_cast<const tagPE_CONSUMER_EVENT_STREAM*>(data);
            return {s->input, s->context};
        }
        case PE_EVENT_DECODE_DONE: {
            const auto* d = static_cast<const tagPE_CONSUMER_EVENT_DECODE_DONE*>(data);
            return {d->input, d->context, d->value};
        }
        case PE_EVENT_PRES_START:
        case PE_EVENT_PRES_START_REPEAT: {
            const auto* p = static_cast<const tagPE_CONSUMER_EVENT_PRES_START*>(data);
            return {p->input, p->context, p->value};
        }
        case PE_EVENT_PTS: {
            const auto* r = static_cast<const tagPE_ISTREAMCTRL_PTS_RECORD*>(data);
            return {0, r->context, r->pts};
        }
        default:
            return {};
    }
}

class Listener {
public:
    static u32 OnEvent(void* context, u64 event, void* data) {
        auto* self = static_cast<Listener*>(context);
        Seen seen{event, 0, {}, 0};
        if (event == PE_EVENT_RDI_PACK) {
            const auto* pack = static_cast<const tagPE_CONSUMER_EVENT_RDI_PACK*>(data);
            seen.input = pack->input;
            // The packet runs to the end of its pack: its length word says how far.
            const std::size_t bytes = 6 + (std::size_t{pack->rdi[4]} << 8 | pack->rdi[5]);
            seen.rdi.assign(pack->rdi, pack->rdi + bytes);
            bdvd_decode_status status{};
            if (bdvd_decode* decoder = WexaDecode.load();
                decoder && bdvd_decode_get_status(decoder, &status) == bdvd_ok)
                seen.videoClock = status.video_pts << 1 | (status.video_pts & 1);
        } else {
            const EventNames names = NamesOf(event, data);
            seen.input = names.input;
            if (event == PE_EVENT_PRES_START || event == PE_EVENT_PRES_START_REPEAT) seen.value = names.value;
        }
        {
            std::lock_guard lock(self->lock_);
            self->seen_.push_back(std::move(seen));
        }
        // The markers of both ends become post-clip records behind the data.
        if (event == PE_EVENT_BEG_OF_STREAM || event == PE_EVENT_END_OF_STREAM)
            return PE_STREAM_SEND_POSTCLIP;
        return 0;
    }

    std::vector<Seen> Of(u64 event, u32 input) const {
        std::lock_guard lock(lock_);
        std::vector<Seen> out;
        for (const Seen& s : seen_)
            if (s.event == event && s.input == input) out.push_back(s);
        return out;
    }
    u32 Count(u64 event, u32 input) const { return static_cast<u32>(Of(event, input).size()); }
    // The events of one input in the order they came.
    std::vector<u64> Order(u32 input) const {
        std::lock_guard lock(lock_);
        std::vector<u64> out;
        for (const Seen& s : seen_)
            if (s.input == input) out.push_back(s.event);
        return out;
    }

private:
    mutable std::mutex lock_;
    std::vector<Seen> seen_;
};

// One play command of the DVD-VR reader on one input: a begin-of-stream
// message without data, the clip record (45 kHz times), the stream cut into
// payloads of `chunk` bytes, an end-of-stream message without data.
struct Feeder {
    cStream* stream = nullptr;
    const std::vector<u8>* bytes = nullptr;
    u32 chunk = 8 * rdistream::kPackBytes;
    u32 clipStart = 0;
    u32 clipEnd = 0;
    void* context = nullptr;
    std::atomic<bool> done{false};

    static cPayload* TakePayload() {
        for (;;) {
            OS_TaskLock();
            cPayload* payload = globalPayloadManager ? globalPayloadManager->GetPayload() : nullptr;
            OS_TaskUnlock();
            if (payload) return payload;
            OS_TaskDelayMsec(5);
        }
    }
    // The message with the play command's context; a message that cannot be
    // queued gives its payload back.
    bool Send(cPEStreamMessage message) {
        message.context = context;
        u8* slot = stream->GetMsg(OS_WAIT_FOREVER);
        if (slot) {
            std::memcpy(slot, &message, sizeof message);
            if (stream->SendMsg(slot, OS_WAIT_FOREVER) == 0) return true;
            stream->ReleaseMsg(slot);
        }
        if (message.payload) {
            OS_TaskLock();
            globalPayloadManager->ReleasePayload(message.payload);
            OS_TaskUnlock();
        }
        return false;
    }
    static u32 Run(void* arg) {
        auto* f = static_cast<Feeder*>(arg);
        cPEStreamMessage begin{};
        begin.beginOfStream = 1;
        if (!f->Send(begin)) return 1;

        cPayload* record = TakePayload();
        tagDR_TIMING_INFO clip{};
        clip.type = kInfoTimingInformation;
        clip.firstCode = 1;
        clip.start = f->clipStart;
        clip.end = f->clipEnd;
        std::memcpy(record->wr_ptr(), &clip, sizeof clip);
        (void)record->advance_wr_ptr(sizeof clip);
        cPEStreamMessage info{};
        info.infoFlag = 1;
        info.payload = record;
        if (!f->Send(info)) return 1;

        for (std::size_t at = 0; at < f->bytes->size();) {
            cPayload* payload = TakePayload();
            const std::size_t n = std::min<std::size_t>(f->chunk, f->bytes->size() - at);
            std::memcpy(payload->wr_ptr(), f->bytes->data() + at, n);
            (void)payload->advance_wr_ptr(static_cast<u32>(n));
            at += n;
            cPEStreamMessage data{};
            data.payload = payload;
            if (!f->Send(data)) return 1;
        }
        cPEStreamMessage end{};
        end.endOfStream = 1;
        if (!f->Send(end)) return 1;
        f->done = true;
        return 0;
    }
};

// The engine as the engine core builds it (the output configuration too, whose
// display task passes the decoders' presentation starts on), with one input
// stream for each of the two DVD-VR inputs.
class Engine {
public:
    // The stand-in platform is reset first; the leak check counts from here.
    explicit Engine(standin::decode::Pacing pacing) { standin::decode::SetPacing(pacing); }
    ~Engine() { Destroy(); }

    // `events` takes the engine's events in place of the listener (the
    // engine gives each event to the first callback whose mask has it).
    bool Create(PE_EVENT_CALLBACK events = &Listener::OnEvent, void* context = nullptr, u64 mask = ~0ull) {
        PeConfigEnv::Options options;
        options.streamCtrl = true;
        options.events = events;
        options.eventContext = context ? context : &listener_;
        options.eventMask = mask;
        if (!env_.Up(options)) return false;
        pe_ = env_.pe();
        for (int i = 0; i < 2; ++i) {
            blocks_[i] = static_cast<u8*>(OS_MemAlloc(8 * kStreamMessageSize));
            inputs_[i] = new cStream;
            if (inputs_[i]->Initialize(blocks_[i], kStreamMessageSize, 8, i == 0 ? "main" : "pg") != 0)
                return false;
        }
        return true;
    }
    void Destroy() {
        for (int i = 0; i < 2; ++i) {
            if (inputs_[i]) StreamTearDown(inputs_[i], blocks_[i]);
            inputs_[i] = nullptr;
            blocks_[i] = nullptr;
        }
        env_.Down();
        pe_ = nullptr;
    }
    // After Destroy: nothing of the OS layer left since construction.
    void ExpectNothingLeft() const { env_.ExpectNothingLeft(); }

    // Configured for DVD-VR with both inputs attached, as the DVD-VR
    // adapter leaves it for the navigator.
    bool Attach() {
        return PEiStreamCtrlConfigure(pe_, PE_ISTREAMCTRL_STREAM_TYPE_DVD_VR, 1) == 0 &&
               PEiStreamCtrlAttachInputStream(pe_, inputs_[0], PE_ISTREAMCTRL_INPUT_MAIN) == 0 &&
               PEiStreamCtrlAttachInputStream(pe_, inputs_[1], PE_ISTREAMCTRL_INPUT_PG) == 0;
    }
    // Attached, the video on input 0 and the audio on input 1, running.
    bool Start() {
        _tagPE_ISTREAMCTRL_VIDEO_ATTRIBUTES video{};
        _tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES audio{};
        PEiStreamCtrlGetDefaultVideoAttributes(pe_, &video);
        PEiStreamCtrlGetDefaultAudioAttributes(pe_, &audio);
        return Attach() &&
               PEiStreamCtrlDemuxAddVideoPS(pe_, 0xE0, 0, PE_ISTREAMCTRL_INPUT_MAIN, 0, 0, 0, &video) == 0 &&
               PEiStreamCtrlDemuxAddAudioPS(pe_, 0xBD, 0x80, PE_ISTREAMCTRL_INPUT_PG, 5, &audio, 0, 0) == 0 &&
               PEiStreamCtrlRun(pe_) == 0;
    }
    // The listener outlives the engine, which detaches it on the way down.
    Listener listener_;
    void* pe_ = nullptr;
    cStream* inputs_[2] = {nullptr, nullptr};
    u8* blocks_[2] = {nullptr, nullptr};

private:
    // The process's timing record, which the host makes at start-up and the
    // first presentation start reads: it is there before the leak check counts.
    cTimingProfiling* profiler_ = cTimingProfiling::Instance();
    PeConfigEnv env_;
};

// Every payload is back in the engine's pool.
inline bool PoolFull() { return globalPayloadManager && globalPayloadManager->GetPayloadStatus() == 0; }

// A navigator rig's disc reader: made on `drive`, identified as `type`, its
// streams 0 and 1 feeding the engine's two inputs with their queues enabled.
inline void OpenReader(void*& dr, LOADER_HANDLE drive, const Engine& engine, _tagDR_DISK_TYPE type) {
    ASSERT_EQ(DRCreate(&dr), 0);
    ASSERT_EQ(DRAttach(dr, drive), 0);
    ASSERT_EQ(DRIdentifyType(dr, type), 0);
    for (u32 i = 0; i < 2; ++i) {
        const auto stream = static_cast<_tagDR_STREAM>(i);
        ASSERT_EQ(DRAttachStream(dr, engine.inputs_[i], stream), 0);
        ASSERT_EQ(DRQueueControl(dr, stream, DR_QUEUE_ENABLE), 0);
    }
}

// The reader stopped with every payload back and deleted, then the engine
// reset and taken down with nothing of the OS layer left.
inline void CloseReaderAndEngine(void*& dr, std::optional<Engine>& engine) {
    if (dr) {
        (void)DRStop(dr);
        EXPECT_TRUE(WaitUntil([] { return PoolFull(); }, 30000)) << "payloads left on their way";
        // Stream 0 goes last: the reader refuses it while another is attached.
        EXPECT_EQ(DRDetachStream(dr, DR_STREAM_1), 0);
        EXPECT_EQ(DRDetachStream(dr, DR_STREAM_0), 0);
        EXPECT_EQ(DRDelete(dr), 0);
        dr = nullptr;
    }
    if (engine) {
        if (engine->pe_) (void)PEiStreamCtrlReset(engine->pe_);
        engine->Destroy();
        engine->ExpectNothingLeft();
        engine.reset();
    }
}

}  // namespace vrplay
