// The engine configured for a compact-disc stream type with the factory's own
// consumer on the main input, and the test standing in for the disc reader
// and the CD navigator: it selects streams as the navigators do, puts
// payloads with a position tag on the input stream and hears the engine's
// events with their position words. Every test ends with the engine taken
// down, every payload back in the pool and nothing of the OS layer left.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "cPEStreamMessage.h"
#include "cPayload.h"
#include "decoder/standin_audio.h"
#include "decoder/standin_decode.h"
#include "dr/dr_base/dr.h"
#include "drive/drive_control.h"
#include "drive/loader.h"
#include "os/os.h"
#include "pe/pe_consumer_cdda/cPEConsumer_CDDA.h"
#include "pe/pe_consumer_vcd/cPEConsumer_VCD.h"
#include "recorders/os_leak_check.h"
#include "rigs/pe_play_harness.h"
#include "rigs/virtual_loader.h"
#include "runtime/temp_root.h"
#include "runtime/wait_until.h"
#include "util/timing_profiling.h"

namespace cdplay {

namespace sd = standin::decode;
namespace sa = standin::audio;

inline constexpr _tagPE_ISTREAMCTRL_STREAM_TYPE kVcd = 0;
inline constexpr _tagPE_ISTREAMCTRL_STREAM_TYPE kCdda = 2;
inline constexpr u32 kCdSound = 2;  // the first sound a consumer may own
inline constexpr u32 kMainPlayback = 1;

inline u64 NowMsec() { return OS_GetTicks64() * 1000 / OS_GetTickRate(); }

// What the engine told the stand-in navigator, in order.
class Listener {
public:
    struct Heard {
        u64 event;
        u32 word;  // a position event's position; an end of stream's input
        void* context;
        u64 atMsec;
    };
    static u32 OnEvent(void* self, u64 event, void* data) {
        return static_cast<Listener*>(self)->On(event, data);
    }
    std::vector<Heard> All(u64 event) const {
        std::lock_guard hold(m_);
        std::vector<Heard> out;
        for (const Heard& h : heard_)
            if (h.event == event) out.push_back(h);
        return out;
    }
    std::vector<u32> Positions() const {
        std::vector<u32> out;
        for (const Heard& h : All(PE_EVENT_POSITION)) out.push_back(h.word);
        return out;
    }
    size_t Count(u64 event) const { return All(event).size(); }
    // The answer to an end of stream.
    std::atomic<u32> endAnswer{0};

private:
    u32 On(u64 event, void* data) {
        Heard h{event, 0, nullptr, NowMsec()};
        if (event == PE_EVENT_POSITION && data) std::memcpy(&h.word, data, sizeof h.word);
        if (event == PE_EVENT_END_OF_STREAM && data) {
            const auto* end = static_cast<const tagPE_CONSUMER_EVENT_STREAM*>(data);
            h.word = end->input;
            h.context = end->context;
        }
        std::lock_guard hold(m_);
        heard_.push_back(h);
        return event == PE_EVENT_END_OF_STREAM ? endAnswer.load() : 0;
    }
    mutable std::mutex m_;
    std::vector<Heard> heard_;
};

struct Message {
    std::vector<u8> bytes;
    u32 position = 0;
    bool begin = false;
    bool end = false;
    u32 rateReset = 0;
    bool info = false;
    void* context = nullptr;
};

inline _tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES CdAudioAttributes() {
    return peCdAudioAttributes(PE_ISTREAMCTRL_AUDIO_CHANNELS_STEREO);
}

class CdConsumerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(sd::ResetForTests());
        sd::SetPacing(sd::Pacing::Free);
        // The first presentation start that reaches the output configuration
        // makes the process's timing profile, which outlives every engine.
        (void)cTimingProfiling::Instance();
        leaks_.emplace();
        // Only the tests of the restart delay wait for it.
        cPEConsumer_CDDA::s_bCddaRestartDelay = 0;
    }
    void TearDown() override {
        if (engine_) {
            if (play::State(pe_) == 3) {
                EXPECT_EQ(PEiStreamCtrlStop(pe_, 0), 0);
            }
            if (play::State(pe_) > 0) {
                EXPECT_EQ(PEiStreamCtrlReset(pe_), 0);
            }
            engine_->DropInput();
            engine_->Destroy();
            engine_.reset();
        }
        sd::ResetForTests();
        if (leaks_) leaks_->expectNothingLeft();
    }

    // The engine configured for `type`, the input attached.
    void Configure(_tagPE_ISTREAMCTRL_STREAM_TYPE type) {
        engine_.emplace(type, nullptr);
        // The output configuration opens the audio outputs the sounds play on.
        engine_->withConfiguration = true;
        ASSERT_TRUE(engine_->Create(&Listener::OnEvent, &listener_));
        ASSERT_TRUE(engine_->MakeInput(8));
        pe_ = engine_->pe_;
        ASSERT_EQ(PEiStreamCtrlConfigure(pe_, type, 1), 0);
        ASSERT_EQ(PEiStreamCtrlAttachInputStream(pe_, engine_->input_, PE_ISTREAMCTRL_INPUT_MAIN), 0);
    }
    // As the audio CD navigator starts: LPCM stereo at 44.1 kHz, sync mode 1.
    void StartCdda() {
        ASSERT_NO_FATAL_FAILURE(Configure(kCdda));
        const auto audio = CdAudioAttributes();
        ASSERT_EQ(PEiStreamCtrlDemuxAddAudioPS(pe_, 0, 0, PE_ISTREAMCTRL_INPUT_MAIN, 2, &audio, 1, 0), 0);
    }
    void Run() {
        startsBefore_ = sa::SoundsPlayed().size();
        ASSERT_EQ(PEiStreamCtrlRun(pe_), 0);
        ASSERT_TRUE(WaitUntil([&] { return play::State(pe_) == 3; })) << "the engine does not run";
    }

    template <class C>
    C* Consumer() const {
        return static_cast<C*>(engine_->Control()->consumer[PE_ISTREAMCTRL_INPUT_MAIN]);
    }

    // A payload of the pool holding the bytes, tagged with the position as the
    // CD prefetchers tag theirs, on the input stream.
    void Send(const Message& m) {
        cPayload* payload = nullptr;
        ASSERT_TRUE(WaitUntil([&] {
            OS_TaskLock();
            payload = globalPayloadManager->GetPayload();
            OS_TaskUnlock();
            return payload != nullptr;
        })) << "the pool stays empty";
        ASSERT_LE(m.bytes.size(), PE_PAYLOAD_SIZE);
        std::memcpy(payload->wr_ptr(), m.bytes.data(), m.bytes.size());
        payload->advance_wr_ptr(static_cast<u32>(m.bytes.size()));
        payload->buffer()->tag = m.position;
        cPEStreamMessage message{};
        message.beginOfStream = m.begin ? 1 : 0;
        message.endOfStream = m.end ? 1 : 0;
        message.word6 = m.rateReset;
        message.infoFlag = m.info ? 1 : 0;
        message.context = m.context;
        message.payload = payload;
        u8* slot = engine_->input_->GetMsg(OS_WAIT_FOREVER);
        std::memcpy(slot, &message, sizeof message);
        ASSERT_EQ(engine_->input_->SendMsg(slot, OS_WAIT_FOREVER), 0);
    }
    // Every payload back in the pool and the input drained.
    bool Drained(u32 msec = 10000) const {
        return WaitUntil([&] { return engine_->input_->NumFull() == 0 && PayloadsInUse() == 0; }, msec);
    }
    static u32 PayloadsInUse() {
        u32 used = 0;
        OS_TaskLock();
        for (u32 i = 0; globalPayloadManager && i < globalPayloadManager->count; ++i)
            used += globalPayloadManager->bases[i].refCount.load() != 0;
        OS_TaskUnlock();
        return used;
    }
    void SetRate(u32 rate, u32 trick = 0) {
        _tagPE_ISTREAMCTRL_PLAYRATE r{};
        r.rate = rate;
        r.trickFlag = trick;
        r.frameParam = 1;
        ASSERT_EQ(PEiStreamCtrlSetRate(pe_, &r), 0);
    }

    // The starts of a sound since the last Run (the engine's configuration
    // plays a short silence before).
    std::vector<sa::SoundStart> StartsSinceRun() const {
        const std::vector<sa::SoundStart> all = sa::SoundsPlayed();
        return {all.begin() + static_cast<long>(std::min(startsBefore_, all.size())), all.end()};
    }

    std::optional<play::Engine> engine_;
    size_t startsBefore_ = 0;
    void* pe_ = nullptr;
    Listener listener_;
    std::optional<OsLeakCheck> leaks_;
};

inline std::string Fixture(const std::string& name) { return std::string(METANAV_FIXTURES_DIR) + "/" + name; }

// Sectors of a BIN (2352 bytes each, sector 0 at the file's start).
inline std::vector<u8> BinSectors(const std::string& bin, u32 first, u32 count) {
    std::ifstream in(Fixture(bin), std::ios::binary);
    EXPECT_TRUE(in.good()) << bin << " (the fixtures target)";
    std::vector<u8> bytes(static_cast<size_t>(count) * 2352, 0);
    in.seekg(static_cast<std::streamoff>(first) * 2352);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    EXPECT_EQ(static_cast<size_t>(in.gcount()), bytes.size());
    return bytes;
}

// The engine as above with the disc reader in the navigator's place: the
// disc in the virtual drive, the reader identified for its type, its
// prefetcher on stream 0 feeding the engine's input.
class CdDataPathTest : public CdConsumerTest {
protected:
    void InsertAndAttach(const std::string& cue, _tagDR_DISK_TYPE type) {
        DriveReset();
        DriveSetTimings(10, 10, 10);
        ASSERT_EQ(DriveInsertDisc(Fixture(cue).c_str()), DRIVE_OK) << cue;
        ASSERT_NO_FATAL_FAILURE(drtest::StartLoader(drive_));
        loaderUp_ = true;
        ASSERT_EQ(DRCreate(&dr_), 0);
        ASSERT_EQ(DRAttach(dr_, drive_), 0);
        ASSERT_EQ(DRIdentifyType(dr_, type), 0);
        ASSERT_EQ(DRAttachStream(dr_, engine_->input_, DR_STREAM_0), 0);
        ASSERT_EQ(DRQueueControl(dr_, DR_STREAM_0, DR_QUEUE_ENABLE), 0);
    }
    void TearDown() override {
        if (dr_) (void)DRStop(dr_);
        if (engine_ && play::State(pe_) == 3) {
            EXPECT_EQ(PEiStreamCtrlStop(pe_, 0), 0);
        }
        if (dr_) {
            (void)DRDetachStream(dr_, DR_STREAM_0);
            EXPECT_EQ(DRDelete(dr_), 0);
            dr_ = nullptr;
        }
        CdConsumerTest::TearDown();
        if (loaderUp_) drtest::StopLoader(drive_);
    }
    // Sectors first..last (sector numbers), played forward at normal speed.
    i32 PlaySectors(u32 first, u32 last, uintptr_t context, u32 kind = 1) {
        _tagDR_PARAMS_CD cd{};
        cd.addressFormat = 1;
        cd.mode = 0;
        cd.start = first;
        cd.end = last;
        cd.sectorKind = kind;
        cd.speed = 1;
        return DRPlay(dr_, &cd, reinterpret_cast<void*>(context));
    }
    // Both sides stopped, as a navigator stops; every payload is back then.
    void StopBoth() {
        ASSERT_EQ(DRStop(dr_), 0);
        ASSERT_EQ(PEiStreamCtrlStop(pe_, 0), 0);
        EXPECT_TRUE(WaitUntil([] { return PayloadsInUse() == 0; }))
            << PayloadsInUse() << " payloads out after the stop";
    }

    // The drive lays a Video CD's files out below a root of this test's own.
    TempRoot root_{"pe_cd_play", "root"};
    LOADER_HANDLE drive_ = nullptr;
    void* dr_ = nullptr;
    bool loaderUp_ = false;
};

// Bytes counting up from `seed`, so that a test tells payloads apart.
inline std::vector<u8> Pattern(size_t size, u8 seed) {
    std::vector<u8> out(size);
    for (size_t i = 0; i < size; ++i) out[i] = static_cast<u8>(seed + i * 7);
    return out;
}

}  // namespace cdplay
