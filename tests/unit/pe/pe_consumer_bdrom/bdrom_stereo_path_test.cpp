// A stereoscopic title from the disc to the decoders: two PlayItems of the
// stereo/ disc's clip, queued back to back, read by the BD-ROM reader on
// stream 0 (base view) and stream 1 (dependent view) and played by the
// consumers of inputs 0 and 1 with the rendezvous on. Both views reach the
// stand-in whole and in order, also through a dependent stream of two
// messages; a view held at a clip boundary holds the other one there; a
// read error ends the item on both views and leaves neither consumer
// waiting, there or for the next clip to start (nor in 2D play of the base
// clip, where the read is not resumed either once no entry point is left).
#include <array>
#include <atomic>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <ostream>

#include "bdrom_clip.h"
#include "pe/pe_consumer_bdrom/pe_consumer_bdrom_flags.h"
#include "rigs/bdrom_reader_rig.h"

namespace bdromrig {
namespace {

using bdromtest::Command;
using bdromtest::FileBytes;
using standin::decode::Decoder;

constexpr u32 kBaseClip = 21;
constexpr u32 kDependentClip = 22;
constexpr i32 kDependentSelector = 1;
constexpr int kBasePid = 0x1011;
constexpr int kDependentPid = 0x1012;
constexpr u32 kItems = 2;
constexpr uintptr_t kItemContext = 0xC0;
constexpr uintptr_t kDependentContext = 0xD0;

// The event hook of both consumers: each input's events go to its own log,
// and while a hold is set the data task of one input stays inside the hook
// at the n-th event of one kind until the hold is released.
class HoldingHook {
public:
    std::array<EventLog*, 2> logs{};

    void Hold(u32 input, u64 event, u32 occurrence) {
        std::lock_guard<std::mutex> lock(m_);
        input_ = input;
        event_ = event;
        occurrence_ = occurrence;
        held_ = true;
    }
    void Release() { held_ = false; }
    bool Reached() const { return reached_.load(); }

    static u32 Hook(void* self, u64 event, void* data, _tagPE_ISTREAMCTRL_INPUT input) {
        auto* me = static_cast<HoldingHook*>(self);
        const auto n = static_cast<u32>(input);
        bool hold = false;
        {
            std::lock_guard<std::mutex> lock(me->m_);
            if (me->held_ && n == me->input_ && event == me->event_) hold = ++me->seen_ == me->occurrence_;
        }
        if (hold) {
            me->reached_ = true;
            while (me->held_.load()) OS_TaskDelayMsec(5);
        }
        return n < me->logs.size() && me->logs[n] ? EventLog::Hook(me->logs[n], event, data, input) : 0;
    }

private:
    std::mutex m_;
    u32 input_ = 0;
    u64 event_ = 0;
    u32 occurrence_ = 0;
    u32 seen_ = 0;
    std::atomic<bool> held_{false};
    std::atomic<bool> reached_{false};
};

u64 DigestOf(const std::vector<u8>& bytes, u32 times) {
    u64 digest = standin::decode::kDigestStart;
    for (u32 i = 0; i < times; ++i) digest = standin::decode::DigestBytes(digest, bytes);
    return digest;
}

class StereoTitle : public bdromtest::BdromReaderTest {
protected:
    StereoTitle() {
        collect_[0] = collect_[1] = false;  // the consumers read streams 0 and 1
        // The profiler is made once per process, by the first presentation
        // report: made before the OS accounting is taken.
        (void)cTimingProfiling::Instance();
        leaks_ = OsLeakCheck();
    }
    std::string Tree() const override { return bdromtest::TreePath("stereo"); }

    void SetUp() override {
        BdromReaderTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_EQ(outside::Missing("ffprobe"), "");
        stc_ = bdromtest::PresentationOf(kBaseClip);
        const auto b = bdromtest::RangeOf(kBaseClip, -1, stc_.start, stc_.end);
        const auto d = bdromtest::RangeOf(kDependentClip, kDependentSelector, stc_.start, stc_.end);
        base_ = FileBytes(ClipFile(kBaseClip), b.first * 192ull, b.last * 192ull);
        dependent_ = FileBytes(ClipFile(kDependentClip), d.first * 192ull, d.last * 192ull);
        ASSERT_FALSE(base_.empty());
        ASSERT_FALSE(dependent_.empty());

        RigSetup setup{.inputs = 0x3, .ownPool = false};
        setup.inputStreams[0] = streams_[0]->get();
        setup.inputStreams[1] = streams_[1]->get();
        rig_.emplace(setup);
        hook_.logs = {&rig_->Events(0), &rig_->Events(1)};
        for (u32 n : {0u, 1u})
            ASSERT_EQ(rig_->Consumer(n).AttachEvent(&HoldingHook::Hook, &hook_), PE_SUCCESS);
        // What stream control does for a stereoscopic video stream.
        bdvd_decode* decoder = rig_->OpenDecoder(1);
        ASSERT_EQ(rig_->Consumer(0).DemuxAddSSVideoTS(kBasePid, PE_ISTREAMCTRL_VIDEO_TYPE_STEREO, decoder,
                                                      PE_ISTREAMCTRL_SYNC_MODE_0, 0, &kVideoAttributes,
                                                      kDependentPid, PE_ISTREAMCTRL_INPUT_PG),
                  PE_SUCCESS);
        ASSERT_EQ(rig_->Consumer(1).AttachSSVideoDependent(decoder), PE_SUCCESS);
        ASSERT_TRUE(fSyncSSOn.load());
        ASSERT_EQ(bdvd_decode_start(decoder, rig_->window), bdvd_ok);
        for (u32 n : {0u, 1u}) ASSERT_EQ(rig_->Consumer(n).Run(), PE_SUCCESS);
    }
    void TearDown() override {
        hook_.Release();
        if (rig_) (void)rig_->Consumer(1).DetachSSVideoDependent();
        rig_.reset();  // the consumers stop reading before the reader goes
        fSyncSSOn = false;
        BdromReaderTest::TearDown();
    }

    // Queues item `item` (0 first) as playback control sends a PlayItem of
    // a stereoscopic title (of a 2D one: the base clip alone).
    void Queue(u32 item, bool stereoscopic = true) {
        Command c;
        c.clip = kBaseClip;
        c.in = stc_.start;
        c.out = stc_.end;
        c.connection = 1;
        c.stereoscopic = stereoscopic;
        c.dependentClip = kDependentClip;
        c.dependentSelector = kDependentSelector;
        c.dependentContext = kDependentContext + item;
        ASSERT_EQ(Play(c, kItemContext + item), 0);
    }
    std::vector<uintptr_t> EndsOf(u32 input) {
        std::vector<uintptr_t> out;
        for (const Raised& r : rig_->Events(input).Of(PE_EVENT_END_OF_STREAM))
            out.push_back(reinterpret_cast<uintptr_t>(r.context));
        return out;
    }
    // Both consumers are past the end of `items` items and every payload is back.
    bool Ended(u32 items) {
        return EndsOf(0).size() >= items && EndsOf(1).size() >= items && Idle(0) && Idle(1);
    }
    // Waits as WaitUntil does, handing the decoder's reports to the base
    // view's consumer meanwhile, as stream control's decoder-event relay
    // does (its next pre-clip record waits for them).
    bool WaitRelaying(const std::function<bool()>& done, u32 msec = 60000) {
        return WaitUntil(
            [&] {
                pectest::RelayToSorter(rig_->Consumer(0), rig_->decoderEvents);
                return done();
            },
            msec);
    }
    u64 BytesOf(u32 input) const { return rig_->PlaybackRecord(input).bytes; }
    const std::vector<u8>& ViewOf(u32 input) const { return input == 0 ? base_ : dependent_; }

    // Each playback read its view's range once per item, in order; the base
    // view's pictures reached the decoder, the dependent view's packets its
    // dependent track; both ends in item order, the rendezvous flags clear.
    void ExpectTitleWhole() {
        for (u32 n : {0u, 1u}) {
            SCOPED_TRACE(n == 0 ? "base view" : "dependent view");
            EXPECT_EQ(BytesOf(n), kItems * ViewOf(n).size());
            EXPECT_EQ(rig_->PlaybackRecord(n).digest, DigestOf(ViewOf(n), kItems));
            EXPECT_EQ(rig_->PlaybackRecord(n).flushed, 0u);
        }
        std::vector<u64> pts;
        const std::vector<u64> once = ProbePts(ClipFile(kBaseClip), kBasePid);
        ASSERT_FALSE(once.empty());
        for (u32 i = 0; i < kItems; ++i) pts.insert(pts.end(), once.begin(), once.end());
        const auto decoder = Decoder(1);
        EXPECT_EQ(decoder.video_feed.pes_pts, pts);
        EXPECT_GT(decoder.dependent_bytes, 0u);
        EXPECT_EQ(decoder.video_feed.pes.truncated, 0u);
        EXPECT_EQ(EndsOf(0), (std::vector<uintptr_t>{kItemContext, kItemContext + 1}));
        EXPECT_EQ(EndsOf(1), (std::vector<uintptr_t>{kDependentContext, kDependentContext + 1}));
        EXPECT_FALSE(fSyncSSPreclip.load());
        EXPECT_FALSE(fSyncSSPostclip.load());
        EXPECT_TRUE(events_.of(DR_EVENT_ERROR).empty());
        EXPECT_TRUE(events_.of(DR_EVENT_COMMAND_ERROR).empty());
    }

    bdromtest::Presentation stc_;
    std::vector<u8> base_;       // the base clip's range of one item
    std::vector<u8> dependent_;  // the dependent clip's
    HoldingHook hook_;
    std::optional<BdromConsumerRig> rig_;
};

// ---- both views, whole and in order ---------------------------------------------------

struct DependentQueue {
    const char* name;
    i32 depth;  // messages of reader stream 1
};

void PrintTo(const DependentQueue& c, std::ostream* os) { *os << c.name; }

class StereoTitleQueues : public StereoTitle, public ::testing::WithParamInterface<DependentQueue> {
protected:
    StereoTitleQueues() { depths_[1] = GetParam().depth; }
};

// With two messages on the dependent stream the reader waits on it at every
// dependent extent while the base view runs ahead and waits at each
// boundary: the title still ends.
TEST_P(StereoTitleQueues, BothViewsPlayWholeAndInOrder) {
    for (u32 item = 0; item < kItems; ++item) Queue(item);
    ASSERT_TRUE(WaitRelaying([&] { return Ended(kItems); })) << "the title did not end";
    ExpectTitleWhole();
}

INSTANTIATE_TEST_SUITE_P(Depths, StereoTitleQueues,
                         ::testing::Values(DependentQueue{"high_rate_queue", bdromtest::kHighRateDepth},
                                           DependentQueue{"two_messages", 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the rendezvous -------------------------------------------------------------------

struct HoldCase {
    const char* name;
    u32 held;         // the input held
    u64 event;        // inside the hook of this event
    u32 occurrence;   // its n-th time (1 first)
    u32 endsOfOther;  // end-of-stream events the other view raised when it stopped
};

void PrintTo(const HoldCase& c, std::ostream* os) { *os << c.name; }

class StereoTitleHeld : public StereoTitle, public ::testing::WithParamInterface<HoldCase> {};

// One view is held at a point of its first item (its first data message: the
// other waits at the item's end) or at the second item's begin of stream
// (the other waits at the second item's pre-clip record). The other view
// reads its first item whole and goes no further until the held one is let go.
TEST_P(StereoTitleHeld, TheOtherViewWaitsAtTheBoundary) {
    const HoldCase& h = GetParam();
    const u32 other = 1 - h.held;
    hook_.Hold(h.held, h.event, h.occurrence);
    for (u32 item = 0; item < kItems; ++item) Queue(item);
    ASSERT_TRUE(WaitRelaying([&] { return hook_.Reached() && BytesOf(other) == ViewOf(other).size(); }))
        << "the other view did not read its first item";
    (void)WaitRelaying([] { return false; }, 2000);  // ample time to run past the boundary
    EXPECT_EQ(BytesOf(other), ViewOf(other).size()) << "the other view passed the boundary";
    EXPECT_EQ(EndsOf(other).size(), h.endsOfOther);
    hook_.Release();
    ASSERT_TRUE(WaitRelaying([&] { return Ended(kItems); })) << "the title did not end";
    ExpectTitleWhole();
}

INSTANTIATE_TEST_SUITE_P(
    Boundaries, StereoTitleHeld,
    ::testing::Values(HoldCase{"dependent_before_its_data", 1, PE_EVENT_STREAM_HOOK, 1, 0},
                      HoldCase{"base_before_its_data", 0, PE_EVENT_STREAM_HOOK, 1, 0},
                      HoldCase{"dependent_at_the_second_item", 1, PE_EVENT_BEG_OF_STREAM, 2, 1},
                      HoldCase{"base_at_the_second_item", 0, PE_EVENT_BEG_OF_STREAM, 2, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- a read error -----------------------------------------------------------------------

// The reader ends the item at the fault on both views (read-error message
// and end of stream); both consumers meet at its end, and the next item
// plays whole on both.
TEST_F(StereoTitle, AReadErrorEndsTheItemOnBothViewsAndTheNextOnePlays) {
    const u64 interleaved = std::filesystem::file_size(InterleavedFile(kBaseClip));
    FailSectorsOf(InterleavedPlayerPath(kBaseClip), static_cast<u32>(interleaved / kDriveSectorBytes / 2), 1);
    Queue(0);
    ASSERT_TRUE(WaitRelaying([&] { return Ended(1); })) << "a view was left waiting after the error";
    EXPECT_EQ(events_.of(DR_EVENT_ERROR), (std::vector<intptr_t>{0, -8}));
    EXPECT_TRUE(events_.of(DR_EVENT_COMMAND_ERROR).empty());
    EXPECT_FALSE(fSyncSSPreclip.load());
    EXPECT_FALSE(fSyncSSPostclip.load());

    DriveClearFaults();
    const u64 before[2] = {BytesOf(0), BytesOf(1)};
    Queue(1);
    ASSERT_TRUE(WaitRelaying([&] { return Ended(2); })) << "the item after the error did not end";
    for (u32 n : {0u, 1u}) EXPECT_EQ(BytesOf(n) - before[n], ViewOf(n).size()) << "input " << n;
    EXPECT_EQ(EndsOf(0), (std::vector<uintptr_t>{kItemContext, kItemContext + 1}));
    EXPECT_EQ(EndsOf(1), (std::vector<uintptr_t>{kDependentContext, kDependentContext + 1}));
    EXPECT_FALSE(fSyncSSPreclip.load());
    EXPECT_FALSE(fSyncSSPostclip.load());
}

// The same in 2D play of the base clip, where the reader jumps along the
// entry points after a read error: with every entry after the fault failing
// too, the item ends with read errors and end of stream and nothing between,
// and the next item plays.
TEST_F(StereoTitle, InTwoDimensionsAnUnrecoveredReadErrorLeavesTheNextItemPlaying) {
    ASSERT_EQ(rig_->Consumer(1).DetachSSVideoDependent(), PE_SUCCESS);
    const u64 size = std::filesystem::file_size(ClipFile(kBaseClip));
    const u32 sectors = static_cast<u32>(size / kDriveSectorBytes);
    FailSectorsOf("/mnt/cdrom/BDMV/STREAM/" + bdromtest::ClipName(kBaseClip) + ".m2ts", sectors / 2,
                  sectors - sectors / 2);
    const auto ended = [&](u32 items) { return EndsOf(0).size() >= items && Idle(0); };
    Queue(0, false);
    ASSERT_TRUE(WaitRelaying([&] { return ended(1); })) << "the item with the error did not end";
    EXPECT_GE(events_.of(DR_EVENT_ERROR).size(), 2u);
    EXPECT_TRUE(events_.of(DR_EVENT_COMMAND_ERROR).empty());

    DriveClearFaults();
    const u64 before = BytesOf(0);
    Queue(1, false);
    ASSERT_TRUE(WaitRelaying([&] { return ended(2); })) << "the item after the error did not end";
    EXPECT_EQ(BytesOf(0) - before, base_.size());
    EXPECT_EQ(EndsOf(0), (std::vector<uintptr_t>{kItemContext, kItemContext + 1}));
    EXPECT_TRUE(EndsOf(1).empty());
}

}  // namespace
}  // namespace bdromrig
