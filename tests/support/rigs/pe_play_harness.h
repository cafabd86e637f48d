// A whole playback through the presentation engine on the stand-in platform,
// as the engine core and a navigator drive it, for tests and benchmarks: the
// engine's create sequence,
// a test-only consumer registered through the consumer factory, a reader task
// that feeds a real stream file as payloads of the engine's pool, a listener
// that records the engine's events, and the take-down.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "cPEStreamMessage.h"
#include "cPayload.h"
#include "cStream.h"
#include "decoder/bdvd.h"
#include "decoder/standin_decode.h"
#include "fixtures/media_files.h"
#include "os/os.h"
#include "pe/pe_app/pe_app.h"
#include "pe/pe_consumer/cPEConsumer.h"
#include "pe/pe_istreamctrl/pe_consumer_factory.h"
#include "pe/pe_istreamctrl/pe_istreamctrl.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"

namespace play {

// The least a consumer class does: every payload of a data message goes to
// the input's platform playback; a stream's first message announces its
// clip to the decoders; the transport-stream selections the base leaves to
// the classes select by PID.
class PlayConsumer : public cPEConsumer {
public:
    u32 processData(cPEStreamMessage* message) override {
        if (!message->payload) return 0;
        return SendPayloadToPlayback(message->payload, 0);
    }
    u32 ProcessBegOfStream(void* context) override {
        SendPreClipInfo(0, 0xFFFFFFFF, context);
        return cPEConsumer::ProcessBegOfStream(context);
    }
    u32 DemuxAddVideoTS(int pid, _tagPE_ISTREAMCTRL_VIDEO_TYPE type, bdvd_decode* decoder,
                        _tagPE_ISTREAMCTRL_SYNC_MODE sync, u32 stcOffset,
                        _tagPE_ISTREAMCTRL_VIDEO_ATTRIBUTES* attributes) override {
        bdvd_decode_video_params params{};
        bdvd_decode_get_default_video_params(&params);
        pe2bdvd_video_params(&params, m_Input, m_VideoFrameRate, static_cast<u16>(pid), 0, 0, type, sync,
                             stcOffset, attributes, 0, -1, 4);
        m_hVideoDecoder = decoder;
        return bdvd_decode_select_video_stream(decoder, &params) == bdvd_ok ? u32{0} : u32{PE_FAILURE};
    }
    u32 DemuxAddAudioTS(int pid, _tagPE_ISTREAMCTRL_AUDIO_TYPE type,
                        _tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES* attributes, bdvd_decode* decoder,
                        _tagPE_ISTREAMCTRL_SYNC_MODE sync, u32 stcOffset) override {
        bdvd_decode_audio_params params{};
        pe2bdvd_audio_params(&params, m_Input, static_cast<u16>(pid), 0, 0, type, attributes, sync,
                             stcOffset);
        m_hAudioDecoder = decoder;
        return bdvd_decode_select_audio_stream(decoder, &params) == bdvd_ok ? u32{0} : u32{PE_FAILURE};
    }
};

inline cPEConsumer* MakePlayConsumer(_tagPE_ISTREAMCTRL_STREAM_TYPE, _tagPE_ISTREAMCTRL_INPUT) {
    return new PlayConsumer;
}

// What the engine told its listener.
class Listener {
public:
    static u32 OnEvent(void* context, u64 event, void* data) {
        auto* self = static_cast<Listener*>(context);
        {
            std::lock_guard lock(self->lock_);
            self->events_.push_back(event);
        }
        (void)data;
        // At the end of the stream the navigator asks for the post-clip
        // record, so that the decoders report decode done.
        if (event == PE_EVENT_END_OF_STREAM) return PE_STREAM_SEND_POSTCLIP;
        return 0;
    }
    u32 Count(u64 event) const {
        std::lock_guard lock(lock_);
        return static_cast<u32>(std::count(events_.begin(), events_.end(), event));
    }

private:
    mutable std::mutex lock_;
    std::vector<u64> events_;
};

// A reader task: the file cut into payloads of `chunk` bytes, the first
// message marked as the stream's beginning and the last as its end.
struct Reader {
    cStream* stream = nullptr;
    std::vector<u8> bytes;
    u32 chunk = 32768;
    std::atomic<u32> sent{0};
    std::atomic<bool> done{false};

    static u32 Run(void* arg) {
        auto* r = static_cast<Reader*>(arg);
        for (size_t at = 0; at < r->bytes.size();) {
            cPayload* payload = nullptr;
            while (!payload) {
                OS_TaskLock();
                payload = globalPayloadManager ? globalPayloadManager->GetPayload() : nullptr;
                OS_TaskUnlock();
                if (!payload) OS_TaskDelayMsec(5);
            }
            const size_t n = std::min<size_t>(r->chunk, r->bytes.size() - at);
            std::memcpy(payload->wr_ptr(), r->bytes.data() + at, n);
            payload->advance_wr_ptr(static_cast<u32>(n));
            u8* slot = r->stream->GetMsg(OS_WAIT_FOREVER);
            cPEStreamMessage message{};
            message.beginOfStream = at == 0;
            at += n;
            message.endOfStream = at == r->bytes.size();
            message.payload = payload;
            std::memcpy(slot, &message, sizeof message);
            if (r->stream->SendMsg(slot, OS_WAIT_FOREVER) != 0) break;
            ++r->sent;
        }
        r->done = true;
        return 0;
    }
};

// The engine as the engine core builds it, with the test consumer standing in
// for the stream type's class, or with the factory's own class when `maker`
// is null.
class Engine {
public:
    explicit Engine(_tagPE_ISTREAMCTRL_STREAM_TYPE type, PEConsumerMaker maker = &MakePlayConsumer)
        : type_(type), swapped_(maker != nullptr) {
        if (swapped_) previous_ = peiStrmSetConsumerMaker(type, maker);
    }
    ~Engine() {
        if (swapped_) peiStrmSetConsumerMaker(type_, previous_);
    }

    // The engine's events go to `listener` (with `context`), or to listener_.
    // An event goes to the first listener whose mask meets it: one that
    // listens alongside others registered later passes a mask of 0.
    bool Create(PE_EVENT_CALLBACK listener = &Listener::OnEvent, void* context = nullptr, u64 mask = ~0ull) {
        callback_ = listener;
        if (PECreate(&pe_, 23) != PE_SUCCESS) return false;
        if (PERegisterForEvents(pe_, listener, mask, context ? context : &listener_) != PE_SUCCESS)
            return false;
        if (withConfiguration && PECreateiConfigure(pe_) != PE_SUCCESS) return false;
        return PECreateiStreamCtrl(pe_) == PE_SUCCESS;
    }
    void Destroy() {
        if (!pe_) return;
        PEDetachEvent(pe_, callback_);
        PEDeleteiStreamCtrl(pe_);
        if (static_cast<tagPEHANDLE*>(pe_)->hIConfigure) PEDeleteiConfigure(pe_);
        PEDelete(pe_);
        pe_ = nullptr;
    }
    bool MakeInput(i32 depth = 8) {
        block_ = static_cast<u8*>(OS_MemAlloc(static_cast<u32>(depth) * kStreamMessageSize));
        input_ = new cStream;
        return input_->Initialize(block_, kStreamMessageSize, depth, "main") == 0;
    }
    void DropInput() {
        if (input_) StreamTearDown(input_, block_);
        input_ = nullptr;
        block_ = nullptr;
    }
    // Polls (virtual time) until the listener has seen the event or the time is up.
    bool WaitFor(u64 event, u32 count, u32 msec) {
        for (u32 waited = 0; waited < msec; waited += 10) {
            if (listener_.Count(event) >= count) return true;
            OS_TaskDelayMsec(10);
        }
        return listener_.Count(event) >= count;
    }
    tagISTREAMCTRLHANDLE* Control() const { return static_cast<tagPEHANDLE*>(pe_)->hIStreamCtrl; }

    // The output configuration too, as the engine core makes it: its display
    // task passes the video's presentation start on to the consumer, which
    // then counts its clip as started.
    bool withConfiguration = false;
    void* pe_ = nullptr;
    cStream* input_ = nullptr;
    u8* block_ = nullptr;
    Listener listener_;

private:
    _tagPE_ISTREAMCTRL_STREAM_TYPE type_;
    bool swapped_;
    PEConsumerMaker previous_ = nullptr;
    PE_EVENT_CALLBACK callback_ = &Listener::OnEvent;
};

inline i32 State(void* pe) {
    i32 state = -1;
    PEiStreamCtrlGetState(pe, &state);
    return state;
}

}  // namespace play
