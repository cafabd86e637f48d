// A DVD-family consumer configured, hooked, fed and running on the consumer
// tests' stand-in platform, for the data path and playback task tests. The
// class is wrapped so that its Plunge (the playback task's reaction to a
// marker behind a data buffer) notes where the playback stands: how many
// buffers went to the platform and how many clip records reached the
// decoder. A gate can hold the playback task there.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "dr/dr_base/dr.h"
#include "pe/pe_consumer_dvd/cPEConsumer_DVD.h"
#include "pe/pe_consumer_vrm/cPEConsumer_VRM.h"
#include "unit/pe_consumer/consumer_fixture.h"

namespace dvdpath {

struct PlaybackMark {
    u64 submitted = 0;  // buffers the platform playback took
    size_t clips = 0;   // clip records the decoder got
};

template <class Consumer>
class Observed : public Consumer {
public:
    u32 Plunge() override {
        const auto index = static_cast<bdvd_playback_index>(this->m_Input + 1);
        const PlaybackMark mark{standin::decode::Playback(index).submitted,
                                standin::decode::Decoder(bdvd_decode_primary).clip_records.size()};
        {
            std::lock_guard lock(m_);
            marks_.push_back(mark);
        }
        if (const u32 g = gate.load()) OS_SemTakeTrack(g, OS_WAIT_FOREVER, __FILE__, __LINE__);
        return PE_SUCCESS;
    }
    std::vector<PlaybackMark> Marks() const {
        std::lock_guard lock(m_);
        return marks_;
    }
    std::atomic<u32> gate{0};  // a taken semaphore holds the playback task in Plunge

private:
    mutable std::mutex m_;
    std::vector<PlaybackMark> marks_;
};

template <class Consumer>
class PathRig {
public:
    explicit PathRig(_tagPE_ISTREAMCTRL_INPUT input = PE_ISTREAMCTRL_INPUT_MAIN)
        : f(pectest::FixtureSetup{.input = input}) {
        consumer = new Observed<Consumer>;
        EXPECT_EQ(consumer->Configure(&f.config), PE_SUCCESS);
        EXPECT_EQ(consumer->AttachEvent(&pectest::EventLog::Hook, &f.events), PE_SUCCESS);
        EXPECT_EQ(consumer->AttachInputStream(f.input, input), PE_SUCCESS);
        decoder = f.OpenDecoder(bdvd_decode_primary);
        _tagPE_ISTREAMCTRL_VIDEO_ATTRIBUTES video{};
        EXPECT_EQ(consumer->DemuxAddVideoPS(0xE0, 0, PE_ISTREAMCTRL_VIDEO_TYPE_MPEG2, decoder, 0, 0, &video),
                  PE_SUCCESS);
        EXPECT_EQ(consumer->Run(), PE_SUCCESS);
    }
    ~PathRig() {
        Open();
        JoinFlush();
        if (consumer->m_ConsumerState.load() != 0) consumer->Reset();
        delete consumer;
        for (u32 g : gates_) OS_SemDelete(g);
    }
    PathRig(const PathRig&) = delete;
    PathRig& operator=(const PathRig&) = delete;

    // A data message of one pool payload; `mark` asks for a marker behind it
    // (the plunge byte), so that the playback task notes its position.
    cPEStreamMessage Data(bool mark = true, u32 sequence = 0) {
        cPEStreamMessage m{};
        m.payload = f.MakePayload(2048, 0x11);
        m.pictureKind = mark ? 1 : 0;
        m.vobuNumber = sequence;
        return m;
    }
    // An information message whose payload holds the first `bytes` bytes of a record.
    cPEStreamMessage Info(const void* record, u32 bytes) {
        cPEStreamMessage m{};
        m.infoFlag = 1;
        m.payload = f.MakePayload(std::span(static_cast<const u8*>(record), bytes));
        return m;
    }
    cPEStreamMessage Clip(u8 discMarker, u8 closePrevious, u32 start = 0x1000, u32 end = 0x9000) {
        const tagDR_TIMING_INFO record{kInfoTimingInformation, discMarker, closePrevious, {0, 0}, start, end};
        return Info(&record, sizeof record);
    }
    cPEStreamMessage Step(u32 rearm) {
        const tagDR_VOBU_INFO record{kInfoVobuInformation, 0, rearm};
        return Info(&record, sizeof record);
    }
    void Send(const cPEStreamMessage& m) { f.Send(m); }

    // Stands in for stream control's decoder-event relay: every pre-clip
    // record the decoder got is presented and then decoded to its end, so
    // the consumer's next record does not wait for the decoder.
    void Relay() {
        size_t pre = 0;
        for (const auto& c : Clips()) pre += c.kind == bdvd_clip_info_video_pre;
        for (; presented_ < pre; ++presented_) {
            consumer->EventSort_PresentationStart(1, 0, 0);
            consumer->EventSort_DecodeDone(1, 0, 0);
        }
    }
    // Waits (relaying decoder reports) until the predicate holds.
    bool Settle(const std::function<bool()>& done, u32 ms = 10000) {
        return pectest::WaitFor(
            [&] {
                Relay();
                return done();
            },
            ms);
    }

    // The command task's flush, made on a task of its own so that the test
    // can watch the data path meanwhile; Join waits for it.
    void FlushOnTask() {
        flushTask_ = OS_TaskSpawnParam("test flush", 100, 65536, &PathRig::FlushEntry, this);
    }
    void JoinFlush() {
        if (!flushTask_) return;
        OS_TaskJoin(flushTask_);
        OS_TaskDelete(flushTask_);
        flushTask_ = 0;
    }

    std::vector<bdvd_clip_info> Clips() const {
        return standin::decode::Decoder(bdvd_decode_primary).clip_records;
    }
    u64 Submitted() const { return f.PlaybackRecord().submitted; }
    // Every message sent so far has been taken by the data task and the
    // playback task is waiting for more (or is held).
    bool Drained() const { return f.input->NumFull() == 0 && consumer->m_pDemuxStream->NumFull() == 0; }

    void SetRate(u32 rate, u32 direction, u32 trickFlag) {
        _tagPE_ISTREAMCTRL_PLAYRATE r{};
        r.rate = rate;
        r.direction = direction;
        r.trickFlag = trickFlag;
        r.frameParam = 1;
        ASSERT_EQ(consumer->SetRate(&r), PE_SUCCESS);
    }
    // Holds the playback task at its next marker until Open.
    void Close() {
        gates_.push_back(OS_SemBCreateNamed(0, 0, "test playback gate"));
        consumer->gate = gates_.back();
    }
    void Open() {
        if (const u32 g = consumer->gate.exchange(0)) OS_SemGive(g);
    }

    pectest::ConsumerFixture f;
    Observed<Consumer>* consumer = nullptr;
    bdvd_decode* decoder = nullptr;

private:
    static u32 FlushEntry(void* self) {
        static_cast<PathRig*>(self)->consumer->Flush(1);
        return 0;
    }

    std::vector<u32> gates_;  // deleted once the tasks are gone
    size_t presented_ = 0;
    u32 flushTask_ = 0;
};

// The OS accounting is taken before the platform comes up and checked after it went down.
template <class Consumer>
class PathTest : public ::testing::Test {
protected:
    void Make(_tagPE_ISTREAMCTRL_INPUT input = PE_ISTREAMCTRL_INPUT_MAIN) {
        rig = std::make_unique<PathRig<Consumer>>(input);
    }
    void TearDown() override {
        rig.reset();
        leaks.expectNothingLeft();
    }

    cTimingProfiling* profiler_ = cTimingProfiling::Instance();
    OsLeakCheck leaks;
    std::unique_ptr<PathRig<Consumer>> rig;
};

}  // namespace dvdpath
