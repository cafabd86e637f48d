// What the consumer tests share: the stand-in platform brought up for one
// test with a payload pool, a consumer's configuration (playback channel,
// buffer stream, event queue, semaphores) as stream control would build it,
// a test-only consumer class whose processData hands each payload to the
// playback, an event hook that records what was raised, and a decoder-event
// collector. Waits go through the OS layer, so the virtual clock moves.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "cPEStreamMessage.h"
#include "cPayload.h"
#include "cStream.h"
#include "decoder/bdvd.h"
#include "decoder/bdvd_decode.h"
#include "decoder/bdvd_display.h"
#include "decoder/bdvd_playback.h"
#include "decoder/standin_decode.h"
#include "os/os.h"
#include "pe/pe_consumer/cPEConsumer.h"
#include "recorders/os_leak_check.h"
#include "util/timing_profiling.h"

namespace pectest {

// ---- the test consumer --------------------------------------------------------

class TestConsumer : public cPEConsumer {
public:
    u32 processData(cPEStreamMessage* message) override {
        Note("data");
        if (message->payload) {
            const u32 result = SendPayloadToPlayback(message->payload, toSound.load());
            std::lock_guard lock(m_);
            sendResults_.push_back(result);
        }
        return PE_SUCCESS;
    }
    // An information message announces a clip: its payload-less form asks
    // for an unbounded one.
    u32 processInfo(cPEStreamMessage* message) override {
        Note("info");
        SendPreClipInfo(clipStart.load(), clipStop.load(), message->context);
        return PE_SUCCESS;
    }
    u32 ProcessBegOfStream(void* context) override {
        Note("bos");
        return cPEConsumer::ProcessBegOfStream(context);
    }
    u32 ProcessEndOfStream(void* context) override {
        eosEnteredAt = OS_GetTicks64();
        Note("eos");
        return cPEConsumer::ProcessEndOfStream(context);
    }
    u32 Flush_Graphics(int resume) override {
        Note(resume ? "graphics(1)" : "graphics(0)");
        return PE_SUCCESS;
    }
    u32 dataProc() override {
        char name[32] = {};
        OS_TaskNameSelf(name, sizeof name);
        {
            std::lock_guard lock(m_);
            dataTaskName_ = name;
        }
        return cPEConsumer::dataProc();
    }
    // Also holds the platform-event task while `packetGate` names a taken semaphore.
    u32 bdvdPacketReady(void*) override {
        char name[32] = {};
        OS_TaskNameSelf(name, sizeof name);
        {
            std::lock_guard lock(m_);
            eventTaskName_ = name;
        }
        if (const u32 gate = packetGate.load()) OS_SemTakeTrack(gate, OS_WAIT_FOREVER, __FILE__, __LINE__);
        return PE_SUCCESS;
    }

    std::vector<std::string> Calls() const {
        std::lock_guard lock(m_);
        return calls_;
    }
    std::vector<u32> SendResults() const {
        std::lock_guard lock(m_);
        return sendResults_;
    }
    std::string DataTaskName() const {
        std::lock_guard lock(m_);
        return dataTaskName_;
    }
    std::string EventTaskName() const {
        std::lock_guard lock(m_);
        return eventTaskName_;
    }
    size_t Count(const std::string& call) const {
        const auto calls = Calls();
        return static_cast<size_t>(std::count(calls.begin(), calls.end(), call));
    }

    std::atomic<int> toSound{0};
    std::atomic<u32> clipStart{0};
    std::atomic<u32> clipStop{0xFFFFFFFF};
    std::atomic<u64> eosEnteredAt{0};
    std::atomic<u32> packetGate{0};

private:
    void Note(const char* call) {
        std::lock_guard lock(m_);
        calls_.push_back(call);
    }
    mutable std::mutex m_;
    std::vector<std::string> calls_;
    std::vector<u32> sendResults_;
    std::string dataTaskName_;
    std::string eventTaskName_;
};

// ---- the event hook -----------------------------------------------------------

struct Raised {
    u64 event = 0;
    void* context = nullptr;  // stream and prefill events
    u32 input = 0;            // from the record (hook's own argument for events without data)
    u32 value = 0;            // decoder events
    u32 secondary = 0;
    _tagPE_ISTREAMCTRL_PLAYRATE rate{};
    u64 ticks = 0;
};

class EventLog {
public:
    static u32 Hook(void* context, u64 event, void* data, _tagPE_ISTREAMCTRL_INPUT input) {
        auto* self = static_cast<EventLog*>(context);
        Raised r{};
        r.event = event;
        r.input = static_cast<u32>(input);
        r.ticks = OS_GetTicks64();
        if (event == PE_EVENT_BEG_OF_STREAM) {
            const auto* d = static_cast<const tagPE_CONSUMER_EVENT_BOS*>(data);
            r.context = d->context;
            r.input = d->input;
            r.rate = d->playRate;
        } else if (event == PE_EVENT_END_OF_STREAM || event == PE_EVENT_BOS_HOLD ||
                   event == PE_EVENT_ASYNC_PREFILL) {
            const auto* d = static_cast<const tagPE_CONSUMER_EVENT_STREAM*>(data);
            r.context = d->context;
            r.input = d->input;
        } else if (event == PE_EVENT_PRES_START || event == PE_EVENT_PRES_START_REPEAT) {
            const auto* d = static_cast<const tagPE_CONSUMER_EVENT_PRES_START*>(data);
            r.context = d->context;
            r.value = d->value;
            r.input = d->input;
            r.secondary = d->secondary;
        } else if (event == PE_EVENT_DECODE_DONE) {
            const auto* d = static_cast<const tagPE_CONSUMER_EVENT_DECODE_DONE*>(data);
            r.context = d->context;
            r.value = d->value;
            r.input = d->input;
        } else if (event == PE_EVENT_THUMBNAIL_DONE || event == PE_EVENT_THUMBNAIL_FAILED) {
            const auto* d = static_cast<const tagPE_CONSUMER_EVENT_THUMBNAIL*>(data);
            r.context = d->context;
            r.input = d->input;
        }
        std::lock_guard lock(self->m_);
        self->raised_.push_back(r);
        const auto result = self->results_.find(event);
        return result == self->results_.end() ? 0 : result->second;
    }

    void SetResult(u64 event, u32 result) {
        std::lock_guard lock(m_);
        results_[event] = result;
    }
    std::vector<Raised> All() const {
        std::lock_guard lock(m_);
        return raised_;
    }
    std::vector<u64> Events() const {
        std::vector<u64> out;
        for (const Raised& r : All()) out.push_back(r.event);
        return out;
    }
    std::vector<Raised> Of(u64 event) const {
        std::vector<Raised> out;
        for (const Raised& r : All())
            if (r.event == event) out.push_back(r);
        return out;
    }
    void Clear() {
        std::lock_guard lock(m_);
        raised_.clear();
    }

private:
    mutable std::mutex m_;
    std::vector<Raised> raised_;
    std::map<u64, u32> results_;
};

// ---- decoder events ------------------------------------------------------------

struct DecoderEvent {
    bdvd_decode_event_e event{};
    u32 data1 = 0;
    u32 data2 = 0;
};

class DecoderEvents {
public:
    static int Callback(bdvd_decode*, bdvd_decode_event_e event, u32 data1, u32 data2, u32, u32, u32, u32,
                        const bdvd_decode_pts_report*, void* context) {
        auto* self = static_cast<DecoderEvents*>(context);
        std::lock_guard lock(self->m_);
        self->events_.push_back({event, data1, data2});
        return 0;
    }
    // The events not yet taken, oldest first.
    std::vector<DecoderEvent> Take() {
        std::lock_guard lock(m_);
        std::vector<DecoderEvent> out(events_.begin() + static_cast<std::ptrdiff_t>(taken_), events_.end());
        taken_ = events_.size();
        return out;
    }

private:
    std::mutex m_;
    std::vector<DecoderEvent> events_;
    size_t taken_ = 0;
};

// Hands the decoder's reports to the consumer's event sorter, as stream
// control's decoder-event relay does for the main decoder.
inline void RelayToSorter(cPEConsumer& consumer, DecoderEvents& events) {
    for (const DecoderEvent& e : events.Take()) {
        if (e.event == bdvd_decode_event_video_presentation_start)
            consumer.EventSort_PresentationStart(1, 0, e.data1);
        if (e.event == bdvd_decode_event_audio_presentation_start)
            consumer.EventSort_PresentationStart(0, 0, e.data1);
        if (e.event == bdvd_decode_event_decode_done) consumer.EventSort_DecodeDone(1, 0, e.data1);
    }
}

inline void ArmDecoderEvents(bdvd_decode* decoder) {
    for (auto e : {bdvd_decode_event_clip_complete, bdvd_decode_event_decode_done, bdvd_decode_event_pts,
                   bdvd_decode_event_audio_presentation_start, bdvd_decode_event_video_presentation_start,
                   bdvd_decode_event_marker})
        EXPECT_EQ(bdvd_decode_notify_wait(decoder, e, bdvd_decode_notify_arm, 0), bdvd_ok);
}

// Waits on the OS clock (polling every 5 ms) until the predicate holds.
inline bool WaitFor(const std::function<bool()>& done, u32 ms = 10000) {
    const u64 until = OS_GetTicks64() + u64{ms} * 1000;
    while (!done()) {
        if (OS_GetTicks64() >= until) return false;
        OS_TaskDelayMsec(5);
    }
    return true;
}

// ---- the fixture -----------------------------------------------------------------

struct FixtureSetup {
    _tagPE_ISTREAMCTRL_INPUT input = PE_ISTREAMCTRL_INPUT_MAIN;
    bool playback = true;  // a playback channel and its buffer stream
    bdvd_playback_stream_type_e streamType = bdvd_playback_stream_type_program;
    standin::decode::Pacing pacing = standin::decode::Pacing::Free;
    u32 payloads = 32;
    u32 payloadSize = 2048;
};

// A payload of the pool holding the bytes (at most one payload's size);
// waits while the pool is empty.
inline cPayload* PayloadFrom(cPayloadManager* pool, std::span<const u8> bytes) {
    for (;;) {
        OS_TaskLock();
        cPayload* p = pool->GetPayload();
        OS_TaskUnlock();
        if (p) {
            const size_t n = std::min<size_t>(bytes.size(), pool->size);
            if (n) std::memcpy(p->buffer()->data, bytes.data(), n);
            EXPECT_EQ(p->advance_wr_ptr(static_cast<u32>(n)), 0);
            return p;
        }
        OS_TaskDelayMsec(5);
    }
}

// The stand-in platform under a consumer test: the decoder engine with the
// main display and window, a payload pool (the test's own, or the one the
// process has) and the platform mutex, taken down in the reverse order.
class ConsumerPlatform {
public:
    ConsumerPlatform(standin::decode::Pacing pacing, u32 payloads, u32 payloadSize, bool ownPool = true)
        : ownPool_(ownPool) {
        EXPECT_TRUE(standin::decode::ResetForTests());
        standin::decode::SetPacing(pacing);
        EXPECT_EQ(bdvd_init(bdvd_init_engine), bdvd_ok);
        display = bdvd_display_open(bdvd_display_primary);
        window = bdvd_decode_window_open(bdvd_decode_window_main, display);
        if (ownPool) {
            poolMemory_ = OS_MemAlloc(payloads * payloadSize);
            previousPool_ = globalPayloadManager;
            pool = CreatePayloadMgr(poolMemory_, payloads, payloadSize);
            globalPayloadManager = pool;
        } else {
            pool = globalPayloadManager;
        }
        mutex = OS_SemBCreateNamed(0, 1, "test bdvdMutex");
    }
    ~ConsumerPlatform() {
        OS_SemDelete(mutex);
        if (ownPool_) {
            DeletePayloadMgr(pool);
            globalPayloadManager = previousPool_;
            OS_MemFree(poolMemory_);
        }
        if (window) bdvd_decode_window_close(window);
        if (display) bdvd_display_close(display);
        bdvd_uninit();
    }
    ConsumerPlatform(const ConsumerPlatform&) = delete;
    ConsumerPlatform& operator=(const ConsumerPlatform&) = delete;

    cPayload* MakePayload(std::span<const u8> bytes) { return PayloadFrom(pool, bytes); }
    // Live references on pool buffers (0: every payload is back).
    u32 PayloadsInUse() const {
        u32 n = 0;
        for (u32 i = 0; i < pool->count; ++i) n += pool->bases[i].refCount.load();
        return n;
    }

    bdvd_display* display = nullptr;
    bdvd_decode_window* window = nullptr;
    cPayloadManager* pool = nullptr;
    u32 mutex = 0;

private:
    bool ownPool_;
    void* poolMemory_ = nullptr;
    cPayloadManager* previousPool_ = nullptr;
};

class ConsumerFixture : public ConsumerPlatform {
public:
    static constexpr i32 kInputDepth = 16;
    static constexpr i32 kBufferSlots = 4;
    static constexpr u32 kEventQueueDepth = 50;

    explicit ConsumerFixture(const FixtureSetup& setup = {})
        : ConsumerPlatform(setup.pacing, setup.payloads, setup.payloadSize), setup_(setup) {
        payloadComplete = OS_SemBCreateNamed(0, 0, "test payload done");
        eventQueue = OS_MsgQCreate(kEventQueueDepth, sizeof(tagPE_CONSUMER_BDVD_EVENT), 0);
        if (setup.playback) {
            const bdvd_playback_open_settings s{{0, 0}, 32, setup.streamType};
            playback = bdvd_playback_open(PlaybackIndex(), &s);
            bufferMemory_ = static_cast<u8*>(OS_MemAlloc(kBufferSlots * sizeof(void*)));
            bufferStream = new cStream;
            EXPECT_EQ(bufferStream->Initialize(bufferMemory_, sizeof(void*), kBufferSlots, "PE_BUFFERS"), 0);
        }
        inputMemory_ = static_cast<u8*>(OS_MemAlloc(kInputDepth * kStreamMessageSize));
        input = new cStream;
        EXPECT_EQ(input->Initialize(inputMemory_, kStreamMessageSize, kInputDepth, "PE_INPUT"), 0);

        consumer = new TestConsumer;
        config.input = setup.input;
        config.playback = playback;
        config.bdvdMutex = mutex;
        config.bufferStream = bufferStream;
        config.bufferStreamMemory = bufferMemory_;
        config.eventQueue = eventQueue;
        config.semPayloadComplete = payloadComplete;
    }

    ~ConsumerFixture() {
        if (consumer) {
            if (consumer->m_ConsumerState.load() != 0) consumer->Reset();
            delete consumer;
        }
        for (bdvd_decode* d : decoders_) bdvd_decode_close(d);
        if (playback) bdvd_playback_close(playback);
        StreamTearDown(input, inputMemory_);
        StreamTearDown(bufferStream, bufferMemory_);
        OS_MsgQDelete(eventQueue);
        OS_SemDelete(payloadComplete);
    }
    ConsumerFixture(const ConsumerFixture&) = delete;
    ConsumerFixture& operator=(const ConsumerFixture&) = delete;

    bdvd_playback_index PlaybackIndex() const { return static_cast<bdvd_playback_index>(setup_.input) + 1; }

    // Configure, hook and input: the order stream control uses.
    void Attach() {
        ASSERT_EQ(consumer->Configure(&config), PE_SUCCESS);
        ASSERT_EQ(consumer->AttachEvent(&EventLog::Hook, &events), PE_SUCCESS);
        ASSERT_EQ(consumer->AttachInputStream(input, setup_.input), PE_SUCCESS);
    }

    bdvd_decode* OpenDecoder(u32 index) {
        bdvd_decode* d = bdvd_decode_open(index, &DecoderEvents::Callback, &decoderEvents);
        EXPECT_NE(d, nullptr);
        if (d) decoders_.push_back(d);
        return d;
    }

    using ConsumerPlatform::MakePayload;
    cPayload* MakePayload(u32 size, u8 fill = 0) {
        std::vector<u8> bytes(size, fill);
        return MakePayload(bytes);
    }

    void Send(const cPEStreamMessage& message) {
        u8* slot = input->GetMsg(OS_WAIT_FOREVER);
        ASSERT_NE(slot, nullptr);
        std::memcpy(slot, &message, sizeof message);
        ASSERT_EQ(input->SendMsg(slot, OS_WAIT_FOREVER), 0);
    }
    void SendData(u32 size, u32 flags = 0) {
        cPEStreamMessage m{};
        m.payload = MakePayload(size);
        m.beginOfStream = flags & kBos ? 1 : 0;
        m.endOfStream = flags & kEos ? 1 : 0;
        Send(m);
    }
    static constexpr u32 kBos = 1, kEos = 2;

    u32 FreeSlots() const { return static_cast<u32>(OS_MsgQNumMsgs(bufferStream->freeList_)); }
    standin::decode::PlaybackRecord PlaybackRecord() const {
        return standin::decode::Playback(PlaybackIndex());
    }

    FixtureSetup setup_;
    u32 payloadComplete = 0;
    u32 eventQueue = 0;
    bdvd_playback* playback = nullptr;
    cStream* bufferStream = nullptr;
    cStream* input = nullptr;
    TestConsumer* consumer = nullptr;
    _tagPE_CONSUMER_CONFIG_INFO config{};
    EventLog events;
    DecoderEvents decoderEvents;

private:
    u8* bufferMemory_ = nullptr;
    u8* inputMemory_ = nullptr;
    std::vector<bdvd_decode*> decoders_;
};

// The OS accounting is taken before the platform comes up and checked after
// it went down.
class PeConsumerTest : public ::testing::Test {
protected:
    void Make(const FixtureSetup& setup = {}) { f = std::make_unique<ConsumerFixture>(setup); }
    void TearDown() override {
        f.reset();
        leaks.expectNothingLeft();
    }

    // The start-up profiler lives for the process once made: make it before counting.
    cTimingProfiling* profiler_ = cTimingProfiling::Instance();
    OsLeakCheck leaks;
    std::unique_ptr<ConsumerFixture> f;
};

// ---- real data ----------------------------------------------------------------------

inline std::string VobPath() { return std::string(METANAV_FIXTURES_DIR) + "/dvd/VIDEO_TS/VTS_01_1.VOB"; }

inline std::vector<u8> ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Plays the DVD fixture's title through the consumer as a reader would: an
// information message announcing the clip, then the VOB in 2048-byte
// payloads, the first with begin of stream, the last with end of stream. The
// end-of-stream listener asks for the post-clip records, so the decoder
// finishes the clip. Decoder reports go to the sorter meanwhile. Returns the
// number of payloads sent (0 when the fixture is missing).

inline size_t PlayVob(ConsumerFixture& f, bdvd_decode* decoder) {
    const std::vector<u8> vob = ReadFileBytes(VobPath());
    if (vob.empty()) return 0;
    ArmDecoderEvents(decoder);
    _tagPE_ISTREAMCTRL_VIDEO_ATTRIBUTES video{};
    _tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES audio{
        PE_ISTREAMCTRL_AUDIO_FS_48000, PE_ISTREAMCTRL_AUDIO_CHANNELS_STEREO, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(f.consumer->DemuxAddVideoPS(0xE0, 0, PE_ISTREAMCTRL_VIDEO_TYPE_MPEG2, decoder, 0, 0, &video),
              PE_SUCCESS);
    EXPECT_EQ(f.consumer->DemuxAddAudioPS(0xBD, 0x80, PE_ISTREAMCTRL_AUDIO_TYPE_AC3, &audio, decoder, 0, 0),
              PE_SUCCESS);
    EXPECT_EQ(bdvd_decode_start(decoder, f.window), bdvd_ok);
    f.events.SetResult(PE_EVENT_END_OF_STREAM, PE_STREAM_SEND_POSTCLIP);
    EXPECT_EQ(f.consumer->Run(), PE_SUCCESS);

    cPEStreamMessage clip{};
    clip.infoFlag = 1;
    f.Send(clip);
    constexpr size_t kSector = 2048;
    const size_t count = (vob.size() + kSector - 1) / kSector;
    for (size_t i = 0; i < count; ++i) {
        const size_t at = i * kSector;
        cPEStreamMessage m{};
        m.beginOfStream = i == 0 ? 1 : 0;
        m.endOfStream = i + 1 == count ? 1 : 0;
        m.payload = f.MakePayload(std::span<const u8>(vob).subspan(at, std::min(kSector, vob.size() - at)));
        f.Send(m);
        RelayToSorter(*f.consumer, f.decoderEvents);
    }
    return count;
}

}  // namespace pectest
