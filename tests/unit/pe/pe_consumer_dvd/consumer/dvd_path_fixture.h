// The DVD consumer rig, running, for the data path and playback task tests.
// The consumer class is wrapped so that its Plunge (the playback task's
// reaction to a marker behind a data buffer) notes where the playback stands:
// how many buffers went to the platform and how many video clip records
// reached the decoder. A gate can hold the playback task there.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "dvd_consumer_rig.h"

namespace dvdpath {

struct PlaybackMark {
    u64 submitted = 0;  // buffers the platform playback took
    size_t clips = 0;   // video clip records the decoder got
};

inline std::vector<bdvd_clip_info> VideoClips() {
    std::vector<bdvd_clip_info> out;
    for (const auto& c : standin::decode::Decoder(bdvd_decode_primary).clip_records)
        if (c.kind == bdvd_clip_info_video_pre || c.kind == bdvd_clip_info_video_post) out.push_back(c);
    return out;
}

template <class Consumer>
class Observed : public Consumer {
public:
    static cPEConsumer* Make() { return new Observed; }

    u32 Plunge() override {
        const auto index = static_cast<bdvd_playback_index>(this->m_Input + 1);
        const PlaybackMark mark{standin::decode::Playback(index).submitted, VideoClips().size()};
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
        : rig_(dvdrig::RigSetup{
              .family = std::is_same_v<Consumer, cPEConsumer_DVD> ? dvdrig::Family::Dvd : dvdrig::Family::Vrm,
              .input = input,
              .make = &Observed<Consumer>::Make}),
          f(*rig_.fixture),
          consumer(static_cast<Observed<Consumer>*>(rig_.consumer)) {
        EXPECT_EQ(consumer->Run(), PE_SUCCESS);
    }
    ~PathRig() {
        Open();
        JoinFlush();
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

    std::vector<bdvd_clip_info> Clips() const { return VideoClips(); }
    u64 Submitted() const { return f.PlaybackRecord().submitted; }
    // Every message sent so far has been taken by the data task and the
    // demultiplexer (the playback task is waiting for more, or is held).
    bool Drained() const { return f.input->NumFull() == 0 && consumer->m_pDemuxStream->NumFull() == 0; }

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
        gates_.all.push_back(OS_SemBCreateNamed(0, 0, "test playback gate"));
        consumer->gate = gates_.all.back();
    }
    void Open() {
        if (const u32 g = consumer->gate.exchange(0)) OS_SemGive(g);
    }

    // The command task's flush, made on a task of its own so that the test
    // can watch the data path meanwhile; JoinFlush waits for it.
    void FlushOnTask() {
        flushTask_ = OS_TaskSpawnParam("test flush", 100, 65536, &PathRig::FlushEntry, this);
    }
    void JoinFlush() {
        if (!flushTask_) return;
        OS_TaskJoin(flushTask_);
        OS_TaskDelete(flushTask_);
        flushTask_ = 0;
    }

private:
    static u32 FlushEntry(void* self) {
        static_cast<PathRig*>(self)->consumer->Flush(1);
        return 0;
    }
    // Deleted once the rig, and with it every task that may wait on one, is gone.
    struct Gates {
        std::vector<u32> all;
        ~Gates() {
            for (u32 g : all) OS_SemDelete(g);
        }
    };

    Gates gates_;
    dvdrig::DvdConsumerRig rig_;

public:
    pectest::ConsumerFixture& f;
    Observed<Consumer>* consumer;

private:
    size_t presented_ = 0;
    u32 flushTask_ = 0;
};

// The OS accounting is taken before the rig comes up and checked after it went down.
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
