// BDAV consumers on the stand-in platform, configured as the consumer factory
// builds them for stream type 17: one cPEConsumer_BDAV on each of inputs 0
// and 1, each with its source-packet playback, buffer stream, event queue,
// input stream and event log. Senders put data, information records and
// markers on an input as the disc reader does. The OS accounting is checked
// after the rig went down.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include "cPEStreamMessage.h"
#include "cStream.h"
#include "decoder/bdvd.h"
#include "decoder/bdvd_decode.h"
#include "decoder/bdvd_playback.h"
#include "decoder/standin_decode.h"
#include "os/os.h"
#include "pe/pe_consumer_bdav/cPEConsumer_BDAV.h"
#include "recorders/os_leak_check.h"
#include "unit/pe/pe_consumer/consumer/consumer_fixture.h"

namespace bdavrig {

using pectest::EventLog;
using pectest::Raised;

inline constexpr u32 kSourcePacket = 192;
inline constexpr u32 kInputs = 2;

inline _tagPE_ISTREAMCTRL_VIDEO_ATTRIBUTES kVideoAttributes{};
inline _tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES kStereoAudio{
    PE_ISTREAMCTRL_AUDIO_FS_48000, PE_ISTREAMCTRL_AUDIO_CHANNELS_STEREO, 0, 0, 0, 0, 0, 0, 0};

// What one input owns, as the factory hands it to its consumer.
struct Input {
    cPEConsumer_BDAV* consumer = nullptr;
    _tagPE_CONSUMER_CONFIG_INFO config{};
    EventLog events;
    cStream* input = nullptr;
    cStream* bufferStream = nullptr;
    bdvd_playback* playback = nullptr;
    u32 eventQueue = 0;
    u32 payloadComplete = 0;
    u8* inputMemory = nullptr;
    u8* bufferMemory = nullptr;
};

class BdavConsumerRig : public pectest::ConsumerPlatform {
public:
    static constexpr i32 kInputDepth = 16;
    static constexpr i32 kBufferSlots = 4;
    static constexpr u32 kEventQueueDepth = 50;

    explicit BdavConsumerRig(u32 payloads = 64)
        : ConsumerPlatform(standin::decode::Pacing::Free, payloads, 32 * kSourcePacket) {
        for (u32 n = 0; n < kInputs; ++n) Build(n);
        for (u32 n = 0; n < kInputs; ++n) {
            Input& in = At(n);
            EXPECT_EQ(in.consumer->Configure(&in.config), PE_SUCCESS);
            EXPECT_EQ(in.consumer->AttachEvent(&EventLog::Hook, &in.events), PE_SUCCESS);
            EXPECT_EQ(in.consumer->AttachInputStream(in.input, static_cast<_tagPE_ISTREAMCTRL_INPUT>(n)),
                      PE_SUCCESS);
        }
    }

    ~BdavConsumerRig() {
        for (auto& in : inputs_) {
            if (in.consumer->m_ConsumerState.load() != 0) in.consumer->Reset();
            delete in.consumer;
        }
        for (bdvd_decode* d : decoders_) bdvd_decode_close(d);
        for (auto& in : inputs_) {
            bdvd_playback_close(in.playback);
            StreamTearDown(in.input, in.inputMemory);
            StreamTearDown(in.bufferStream, in.bufferMemory);
            OS_MsgQDelete(in.eventQueue);
            OS_SemDelete(in.payloadComplete);
        }
    }
    BdavConsumerRig(const BdavConsumerRig&) = delete;
    BdavConsumerRig& operator=(const BdavConsumerRig&) = delete;

    Input& At(u32 n) { return inputs_.at(n); }
    cPEConsumer_BDAV& Consumer(u32 n = 0) { return *At(n).consumer; }
    EventLog& Events(u32 n = 0) { return At(n).events; }

    // A platform decoder (1 primary, 2 secondary) with its events armed; closed by the rig.
    bdvd_decode* OpenDecoder(u32 index) {
        bdvd_decode* d = bdvd_decode_open(index, &pectest::DecoderEvents::Callback, &decoderEvents);
        EXPECT_NE(d, nullptr);
        if (!d) return nullptr;
        decoders_.push_back(d);
        pectest::ArmDecoderEvents(d);
        return d;
    }
    static standin::decode::PlaybackRecord PlaybackRecord(u32 n = 0) {
        return standin::decode::Playback(n + 1);
    }

    void Send(u32 n, const cPEStreamMessage& message) {
        u8* slot = At(n).input->GetMsg(OS_WAIT_FOREVER);
        ASSERT_NE(slot, nullptr);
        std::memcpy(slot, &message, sizeof message);
        ASSERT_EQ(At(n).input->SendMsg(slot, OS_WAIT_FOREVER), 0);
    }
    // A section in payload-sized pieces, the first with begin of stream and
    // the last with end of stream (both carrying `context`).
    void SendStream(u32 n, std::span<const u8> bytes, void* context = nullptr) {
        const size_t unit = pool->size;
        for (size_t at = 0; at < bytes.size(); at += unit) {
            cPEStreamMessage m{};
            m.beginOfStream = at == 0 ? 1 : 0;
            m.endOfStream = at + unit >= bytes.size() ? 1 : 0;
            m.context = context;
            m.payload = MakePayload(bytes.subspan(at, std::min(unit, bytes.size() - at)));
            Send(n, m);
        }
    }
    void SendInfo(u32 n, std::span<const u8> record, void* context = nullptr) {
        cPEStreamMessage m{};
        m.infoFlag = 1;
        m.context = context;
        m.payload = MakePayload(record);
        Send(n, m);
    }
    // True once the input's data task has taken every message sent to it.
    bool InputIdle(u32 n) { return OS_MsgQNumMsgs(At(n).input->freeList_) == kInputDepth; }
    // Plays a section through the input and waits until the playback has read all of it.
    void Play(u32 n, std::span<const u8> bytes, void* context = nullptr) {
        const u64 before = PlaybackRecord(n).bytes;
        SendStream(n, bytes, context);
        ASSERT_TRUE(
            pectest::WaitFor([&] { return PlaybackRecord(n).bytes >= before + bytes.size(); }, 60000));
        ASSERT_TRUE(pectest::WaitFor([&] { return PayloadsInUse() == 0; }));
    }

    pectest::DecoderEvents decoderEvents;

private:
    void Build(u32 n) {
        Input& in = inputs_[n];
        in.eventQueue = OS_MsgQCreate(kEventQueueDepth, sizeof(tagPE_CONSUMER_BDVD_EVENT), 0);
        const bdvd_playback_open_settings s{{0, 0}, 32, bdvd_playback_stream_type_source_packets};
        in.playback = bdvd_playback_open(n + 1, &s);
        EXPECT_NE(in.playback, nullptr);
        in.payloadComplete = OS_SemBCreateNamed(0, 0, "test payload done");
        in.bufferMemory = static_cast<u8*>(OS_MemAlloc(kBufferSlots * sizeof(void*)));
        in.bufferStream = new cStream;
        EXPECT_EQ(in.bufferStream->Initialize(in.bufferMemory, sizeof(void*), kBufferSlots, "PE_BUFFERS"), 0);
        in.inputMemory = static_cast<u8*>(OS_MemAlloc(kInputDepth * kStreamMessageSize));
        in.input = new cStream;
        EXPECT_EQ(in.input->Initialize(in.inputMemory, kStreamMessageSize, kInputDepth, "PE_INPUT"), 0);
        in.consumer = static_cast<cPEConsumer_BDAV*>(
            peMakeConsumerBDAV(PE_ISTREAMCTRL_STREAM_TYPE_BDAV, static_cast<_tagPE_ISTREAMCTRL_INPUT>(n)));
        EXPECT_NE(in.consumer, nullptr);
        in.config = {static_cast<_tagPE_ISTREAMCTRL_INPUT>(n),
                     in.playback,
                     mutex,
                     in.bufferStream,
                     in.bufferMemory,
                     in.eventQueue,
                     in.payloadComplete};
    }

    std::array<Input, kInputs> inputs_{};
    std::vector<bdvd_decode*> decoders_;
};

// The OS accounting is taken before the rig comes up and checked after it went down.
class BdavConsumerTest : public ::testing::Test {
protected:
    void Make(u32 payloads = 64) { rig = std::make_unique<BdavConsumerRig>(payloads); }
    void TearDown() override {
        rig.reset();
        leaks.expectNothingLeft();
    }

    OsLeakCheck leaks;
    std::unique_ptr<BdavConsumerRig> rig;
};

}  // namespace bdavrig
