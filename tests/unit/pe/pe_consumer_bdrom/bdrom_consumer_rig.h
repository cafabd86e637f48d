// BD-ROM consumers on the stand-in platform, configured as the consumer
// factory builds them for stream type 4: one cPEConsumer_BDROM per input the
// test asks for, each with its event queue, input stream and event log;
// inputs 0 to 2 with a source-packet playback of their own and its buffer
// stream, input 3 riding on input 2's (it never hands data to a playback).
// Decoders are opened on request; senders put data, information records and
// markers on an input as the disc reader does. The OS accounting is checked
// after the rig went down.
#pragma once

#include <directfb.h>
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "cPEStreamMessage.h"
#include "cPayload.h"
#include "cStream.h"
#include "decoder/bdvd.h"
#include "decoder/bdvd_decode.h"
#include "decoder/bdvd_display.h"
#include "decoder/bdvd_graphics.h"
#include "decoder/bdvd_playback.h"
#include "decoder/standin_decode.h"
#include "decoder/standin_graphics.h"
#include "os/os.h"
#include "pe/pe_consumer_bdrom/cPEConsumer_BDROM.h"
#include "recorders/os_leak_check.h"
#include "textst/textst.h"
#include "unit/pe/pe_consumer/consumer/consumer_fixture.h"
#include "util/timing_profiling.h"

namespace bdromrig {

using pectest::EventLog;
using pectest::Raised;

inline constexpr u32 kAllInputs = 0xF;
inline constexpr u32 kSourcePacket = 192;

// Attributes of the generated discs' streams, for the selections (the
// operations take them by pointer and change nothing).
inline _tagPE_ISTREAMCTRL_VIDEO_ATTRIBUTES kVideoAttributes{};
inline _tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES kStereoAudio{
    PE_ISTREAMCTRL_AUDIO_FS_48000, PE_ISTREAMCTRL_AUDIO_CHANNELS_STEREO, 0, 0, 0, 0, 0, 0, 0};

struct RigSetup {
    u32 inputs = 0x1;  // bit n: a consumer on input n
    standin::decode::Pacing pacing = standin::decode::Pacing::Free;
    u32 payloads = 64;
    u32 payloadSize = 32 * kSourcePacket;  // one aligned unit of 6,144 bytes
    bool attachInputs = true;              // Configure, hook and input stream at construction
    // Another's payload pool (a disc reader's) in place of the rig's own.
    bool ownPool = true;
    // Input streams made elsewhere (a disc reader's streams), by input; null: the rig's own.
    std::array<cStream*, PE_ISTREAMCTRL_INPUT_COUNT> inputStreams{};
};

// What one input owns, as the factory hands it to its consumer.
struct Input {
    _tagPE_ISTREAMCTRL_INPUT number = 0;
    cPEConsumer_BDROM* consumer = nullptr;
    _tagPE_CONSUMER_CONFIG_INFO config{};
    EventLog events;
    cStream* input = nullptr;
    cStream* bufferStream = nullptr;  // null on input 3 (it borrows input 2's)
    bdvd_playback* playback = nullptr;
    u32 eventQueue = 0;
    u32 payloadComplete = 0;
    u8* inputMemory = nullptr;
    u8* bufferMemory = nullptr;
};

class BdromConsumerRig : public pectest::ConsumerPlatform {
public:
    static constexpr i32 kInputDepth = 16;
    static constexpr i32 kBufferSlots = 4;
    static constexpr u32 kEventQueueDepth = 50;

    explicit BdromConsumerRig(const RigSetup& setup = {})
        : ConsumerPlatform(setup.pacing, setup.payloads, setup.payloadSize, setup.ownPool), setup_(setup) {
        for (u32 n = 0; n < PE_ISTREAMCTRL_INPUT_COUNT; ++n)
            if (setup.inputs & (1u << n)) Build(n);
        if (setup.attachInputs)
            for (auto& in : inputs_)
                if (in) Attach(in->number);
    }

    ~BdromConsumerRig() {
        for (auto& in : inputs_) {
            if (!in || !in->consumer) continue;
            if (in->consumer->m_ConsumerState.load() != 0) in->consumer->Reset();
            delete in->consumer;
            in->consumer = nullptr;
        }
        if (textST) {
            EXPECT_EQ(TextSTDelete(textST), 0);
        }
        if (pgLayer) pgLayer->Release(pgLayer);
        if (extLayer) bdvd_dfb_ext_layer_close(extLayer);
        if (dfb) bdvd_dfb_ext_close();
        for (bdvd_decode* d : decoders_) bdvd_decode_close(d);
        for (auto& in : inputs_) {
            if (!in) continue;
            if (in->playback && in->number != PE_ISTREAMCTRL_INPUT_TS) bdvd_playback_close(in->playback);
            if (in->inputMemory) StreamTearDown(in->input, in->inputMemory);
            if (in->bufferMemory) StreamTearDown(in->bufferStream, in->bufferMemory);
            OS_MsgQDelete(in->eventQueue);
            if (in->payloadComplete && in->number != PE_ISTREAMCTRL_INPUT_TS)
                OS_SemDelete(in->payloadComplete);
        }
        if (pip) bdvd_decode_window_close(pip);
    }
    BdromConsumerRig(const BdromConsumerRig&) = delete;
    BdromConsumerRig& operator=(const BdromConsumerRig&) = delete;

    Input& At(u32 n) { return *inputs_.at(n); }
    cPEConsumer_BDROM& Consumer(u32 n = 0) { return *At(n).consumer; }
    EventLog& Events(u32 n = 0) { return At(n).events; }

    // Configure, hook and input stream: the order stream control uses.
    void Attach(u32 n) {
        Input& in = At(n);
        ASSERT_EQ(in.consumer->Configure(&in.config), PE_SUCCESS);
        ASSERT_EQ(in.consumer->AttachEvent(&EventLog::Hook, &in.events), PE_SUCCESS);
        ASSERT_EQ(in.consumer->AttachInputStream(in.input, in.number), PE_SUCCESS);
    }

    // A platform decoder (1 primary, 2 secondary) with its events armed; closed by the rig.
    bdvd_decode* OpenDecoder(u32 index) {
        bdvd_decode* d = bdvd_decode_open(index, &pectest::DecoderEvents::Callback, &decoderEvents);
        EXPECT_NE(d, nullptr);
        if (!d) return nullptr;
        decoders_.push_back(d);
        pectest::ArmDecoderEvents(d);
        return d;
    }
    // The picture-in-picture window for a secondary decoder (opened once).
    bdvd_decode_window* PipWindow() {
        if (!pip) pip = bdvd_decode_window_open(bdvd_decode_window_pip, display);
        EXPECT_NE(pip, nullptr);
        return pip;
    }
    static standin::decode::DecoderRecord DecoderRecord(u32 index = 1) {
        return standin::decode::Decoder(index);
    }
    standin::decode::PlaybackRecord PlaybackRecord(u32 n = 0) const {
        return standin::decode::Playback(n + 1);
    }

    // A text-subtitle decoder on the PG layer, made once; deleted by the rig
    // after the consumers (which only borrow it).
    void* TextST() {
        if (textST) return textST;
        dfb = bdvd_dfb_ext_open(256);
        extLayer = dfb ? bdvd_dfb_ext_layer_open(bdvd_dfb_ext_layer_pg) : nullptr;
        if (extLayer && dfb->GetDisplayLayer(dfb, standin::graphics::kPgLayerId, &pgLayer) != DFB_OK)
            pgLayer = nullptr;
        if (!pgLayer) {
            ADD_FAILURE() << "the PG layer did not open";
            return nullptr;
        }
        pgLayer->SetCooperativeLevel(pgLayer, DLSCL_ADMINISTRATIVE);
        EXPECT_EQ(TextSTCreate(&textST, 1920, 1080, dfb, pgLayer, 0, 0), 0);
        return textST;
    }

    // ---- senders: each waits for a free message of the input ------------------------

    void Send(u32 n, const cPEStreamMessage& message) {
        u8* slot = At(n).input->GetMsg(OS_WAIT_FOREVER);
        ASSERT_NE(slot, nullptr);
        std::memcpy(slot, &message, sizeof message);
        ASSERT_EQ(At(n).input->SendMsg(slot, OS_WAIT_FOREVER), 0);
    }
    void SendData(u32 n, std::span<const u8> bytes, const cPEStreamMessage& words = {}) {
        cPEStreamMessage m = words;
        m.payload = MakePayload(bytes);
        Send(n, m);
    }
    // A whole stream in payload-sized pieces, the first with begin of stream
    // and the last with end of stream (both carrying `context`).
    void SendStream(u32 n, std::span<const u8> bytes, void* context = nullptr) {
        const size_t unit = pool->size;
        for (size_t at = 0; at < bytes.size(); at += unit) {
            cPEStreamMessage m{};
            m.beginOfStream = at == 0 ? 1 : 0;
            m.endOfStream = at + unit >= bytes.size() ? 1 : 0;
            m.context = context;
            SendData(n, bytes.subspan(at, std::min(unit, bytes.size() - at)), m);
        }
    }
    // An information record from its bytes.
    void SendInfo(u32 n, std::span<const u8> record, const cPEStreamMessage& words = {}) {
        cPEStreamMessage m = words;
        m.infoFlag = 1;
        m.payload = MakePayload(record);
        Send(n, m);
    }
    // A message without data: begin or end of stream with its context.
    void SendMarker(u32 n, bool begin, bool end, void* context = nullptr) {
        cPEStreamMessage m{};
        m.beginOfStream = begin ? 1 : 0;
        m.endOfStream = end ? 1 : 0;
        m.context = context;
        Send(n, m);
    }

    // True once the input's data task has taken every message sent to it.
    bool InputDrained(u32 n) { return OS_MsgQNumMsgs(At(n).input->freeList_) == kInputDepth; }
    static bool WaitFor(const std::function<bool()>& done, u32 ms = 10000) {
        return pectest::WaitFor(done, ms);
    }

    RigSetup setup_;
    bdvd_decode_window* pip = nullptr;
    pectest::DecoderEvents decoderEvents;
    IDirectFB* dfb = nullptr;
    bdvd_dfb_ext_layer* extLayer = nullptr;
    IDirectFBDisplayLayer* pgLayer = nullptr;
    void* textST = nullptr;

private:
    void Build(u32 n) {
        auto in = std::make_unique<Input>();
        in->number = static_cast<_tagPE_ISTREAMCTRL_INPUT>(n);
        in->eventQueue = OS_MsgQCreate(kEventQueueDepth, sizeof(tagPE_CONSUMER_BDVD_EVENT), 0);
        if (n == PE_ISTREAMCTRL_INPUT_TS) {
            if (Input* ig = inputs_[PE_ISTREAMCTRL_INPUT_IG].get()) {
                in->playback = ig->playback;
                in->bufferStream = ig->bufferStream;
                in->payloadComplete = ig->payloadComplete;
            }
        } else {
            const bdvd_playback_open_settings s{{0, 0}, 32, bdvd_playback_stream_type_source_packets};
            in->playback = bdvd_playback_open(n + 1, &s);
            EXPECT_NE(in->playback, nullptr);
            in->payloadComplete = OS_SemBCreateNamed(0, 0, "test payload done");
            in->bufferMemory = static_cast<u8*>(OS_MemAlloc(kBufferSlots * sizeof(void*)));
            in->bufferStream = new cStream;
            EXPECT_EQ(
                in->bufferStream->Initialize(in->bufferMemory, sizeof(void*), kBufferSlots, "PE_BUFFERS"), 0);
        }
        if (setup_.inputStreams[n]) {
            in->input = setup_.inputStreams[n];
        } else {
            in->inputMemory = static_cast<u8*>(OS_MemAlloc(kInputDepth * kStreamMessageSize));
            in->input = new cStream;
            EXPECT_EQ(in->input->Initialize(in->inputMemory, kStreamMessageSize, kInputDepth, "PE_INPUT"), 0);
        }
        in->consumer = static_cast<cPEConsumer_BDROM*>(
            peMakeConsumerBDROM(PE_ISTREAMCTRL_STREAM_TYPE_BDROM, in->number));
        EXPECT_NE(in->consumer, nullptr);
        in->config.input = in->number;
        in->config.playback = in->playback;
        in->config.bdvdMutex = mutex;
        in->config.bufferStream = in->bufferStream;
        in->config.bufferStreamMemory = n == PE_ISTREAMCTRL_INPUT_TS ? nullptr : in->bufferMemory;
        in->config.eventQueue = in->eventQueue;
        in->config.semPayloadComplete = in->payloadComplete;
        inputs_[n] = std::move(in);
    }

    std::array<std::unique_ptr<Input>, PE_ISTREAMCTRL_INPUT_COUNT> inputs_{};
    std::vector<bdvd_decode*> decoders_;
};

// The OS accounting is taken before the rig comes up and checked after it went down.
class BdromConsumerTest : public ::testing::Test {
protected:
    void Make(const RigSetup& setup = {}) { rig = std::make_unique<BdromConsumerRig>(setup); }
    void TearDown() override {
        rig.reset();
        leaks.expectNothingLeft();
    }

    cTimingProfiling* profiler_ = cTimingProfiling::Instance();
    OsLeakCheck leaks;
    std::unique_ptr<BdromConsumerRig> rig;
};

}  // namespace bdromrig
