// Title 1 of dvd.iso with its sub-picture stream through the real DVD
// consumer and sub-picture decoder, the stand-in paced on the virtual clock:
// each unit shows on the sub-picture plane when the video presentation
// reaches the time it carries and hides at its end, within one 20 ms look of
// the consumer's clock; in trick play no unit waits for its time.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "dvd_play_rig.h"
#include "oracles/outside_programs.h"
#include "pe/pe_iconfig/windows/pe_iconfig_subpic.h"
#include "rigs/spu_graphics_rig.h"
#include "spu/spu.h"
#include "spu/spu_decoder.h"

namespace {

using namespace dvdplay;

constexpr i64 kLook = 90 * 20;      // one look of the consumer's clock
constexpr i64 kWatchStep = 90 * 1;  // the watcher looks every millisecond
constexpr u64 kWatchTicks = 1000;   // the same in OS ticks (microseconds)
constexpr i64 kRounding = 90 * 1;   // ffprobe gives the end in whole milliseconds
constexpr u32 kSubpictureStream = 0x20;

// A unit's display as ffprobe decodes the title's sub-picture stream: shown
// at its PTS, hidden at its end (90 kHz).
struct Display {
    i64 show;
    i64 hide;
};

std::vector<Display> ProbeDisplays(const std::string& file) {
    std::vector<Display> out;
    const std::string text = outside::Run(
        "ffprobe -v error -select_streams s -show_frames -show_entries "
        "frame=pts,start_display_time,end_display_time -of compact=p=0 '" +
        file + "'");
    for (const std::string& line : outside::Lines(text)) {
        auto field = [&](const std::string& name) -> i64 {
            const size_t at = line.find(name + "=");
            return at == std::string::npos ? -1 : std::atoll(line.c_str() + at + name.size() + 1);
        };
        const i64 pts = field("pts");  // microseconds
        const i64 start = field("start_display_time");
        const i64 end = field("end_display_time");
        if (pts < 0 || start < 0 || end < 0) continue;
        const i64 at = pts * 9 / 100;
        out.push_back({at + start * 90, at + end * 90});
    }
    return out;
}

// The plane and the video clock at each change of what the plane shows.
struct Change {
    bool visible;
    i64 videoClock;  // 90 kHz, as the stand-in reports it
    u64 at;          // OS ticks
};

class PlaneWatcher {
public:
    explicit PlaneWatcher(cPEConsumer* consumer) : consumer_(consumer) {
        task_ = OS_TaskSpawnParam("test plane watch", 90, 65536, &PlaneWatcher::Run, this, 0);
        EXPECT_NE(task_, OS_INVALID_HANDLE);
    }
    ~PlaneWatcher() {
        stop_ = true;
        OS_TaskJoin(task_);
        OS_TaskDelete(task_);
    }
    PlaneWatcher(const PlaneWatcher&) = delete;
    PlaneWatcher& operator=(const PlaneWatcher&) = delete;

    std::vector<Change> Changes() const {
        std::lock_guard hold(m_);
        return changes_;
    }
    u32 Flips() const { return flips_.load(); }

private:
    static u32 Run(void* self) {
        static_cast<PlaneWatcher*>(self)->Watch();
        return 0;
    }
    void Watch() {
        u32 seen = SpuGraphicsRig::Flips();
        bool visible = false;
        while (!stop_.load()) {
            const u32 flips = SpuGraphicsRig::Flips();
            if (flips != seen) {
                flips_ += flips - seen;
                seen = flips;
                const bool now = AnythingShown();
                if (now != visible) Record(now);
                visible = now;
            }
            OS_TaskDelayMsec(1);
        }
    }
    static bool AnythingShown() {
        const standin::graphics::LayerPixels pixels = SpuGraphicsRig::Shown();
        for (u32 argb : pixels.argb)
            if (argb >> 24) return true;
        return false;
    }
    void Record(bool visible) {
        u32 pts = 0, stc = 0;
        const i64 clock = consumer_->GetVidPTS(&pts, &stc) == PE_SUCCESS ? i64{pts} * 2 : -1;
        std::lock_guard hold(m_);
        changes_.push_back({visible, clock, OS_GetTicks64()});
    }

    cPEConsumer* consumer_;
    u32 task_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<u32> flips_{0};
    mutable std::mutex m_;
    std::vector<Change> changes_;
};

// Every call of the consumer's clock by the sub-picture decoder, with the
// video clock when it came and when it returned: the decoder's task calls
// through this, which calls the consumer's own callback unchanged.
struct ClockCall {
    i64 target;
    i64 clockIn;   // video clock when the decoder asked
    i64 clockOut;  // and when the answer came
    u64 in;        // OS ticks
    u64 out;
};

class ClockCalls {
public:
    // Put between the decoder and the consumer's callback before any unit comes.
    void Install(void* spu) {
        decoder_ = static_cast<_tagSPU_DECODER*>(spu);
        consumer_ = static_cast<cPEConsumer*>(decoder_->syncContext);
        real_ = decoder_->syncCallback;
        decoder_->syncCallback = &ClockCalls::Callback;
        decoder_->syncContext = this;
    }
    void Remove() {
        if (!decoder_) return;
        decoder_->syncCallback = real_;
        decoder_->syncContext = consumer_;
        decoder_ = nullptr;
    }
    std::vector<ClockCall> All() const {
        std::lock_guard hold(m_);
        return calls_;
    }

private:
    static unsigned int Callback(void* self, long long target, long long* now) {
        auto* c = static_cast<ClockCalls*>(self);
        ClockCall call{target, c->Clock(), 0, OS_GetTicks64(), 0};
        const unsigned int result = c->real_(c->consumer_, target, now);
        call.clockOut = c->Clock();
        call.out = OS_GetTicks64();
        std::lock_guard hold(c->m_);
        c->calls_.push_back(call);
        return result;
    }
    i64 Clock() const {
        u32 pts = 0, stc = 0;
        return consumer_->GetVidPTS(&pts, &stc) == PE_SUCCESS ? i64{pts} * 2 : -1;
    }

    _tagSPU_DECODER* decoder_ = nullptr;
    cPEConsumer* consumer_ = nullptr;
    SPU_SYNC_CALLBACK real_ = nullptr;
    mutable std::mutex m_;
    std::vector<ClockCall> calls_;
};

class SubpicturePlay : public DvdPlayTest {
protected:
    SubpicturePlay() {
        pacing_ = sd::Pacing::Paced;
        withConfiguration_ = true;
    }

    Title TitleOne() {
        const std::vector<Title> titles = Titles(Disc());
        EXPECT_FALSE(titles.empty());
        return titles.empty() ? Title{} : titles[0];
    }
    std::vector<Display> Displays(const Title& title) {
        const std::string file = TitleFile(Disc(), title, "title1.vob");
        const std::vector<Display> displays = ProbeDisplays(file);
        EXPECT_EQ(media::ProbeFile(file).Pts(kSubpictureStream).size(), displays.size());
        return displays;
    }
    // The navigator turns the sub-pictures on, as for a chosen subtitle stream.
    void ShowSubpictures() { ASSERT_EQ(PEiConfigureShowSubPic(pe_), PE_SUCCESS); }
    cPEConsumer* Consumer() const { return engine_->Control()->consumer[PE_ISTREAMCTRL_INPUT_MAIN]; }
    void* Decoder() const { return engine_->Control()->hSPUDecoder.load(); }
    void TearDown() override {
        calls_.Remove();
        DvdPlayTest::TearDown();
    }

    ClockCalls calls_;
};

// The decoder asks for each display control sequence's time: one asked
// for ahead of its time is answered within one look of the video clock
// reaching it; one that reaches the decoder late (spumux muxes title 1's
// first unit behind the next VOBU's start, which at the start of play the
// data path has not reached yet) is answered at once. The plane shows and
// hides as the answers come.
TEST_F(SubpicturePlay, EachUnitShowsAndHidesAtItsTimeWithinOneLook) {
    ASSERT_TRUE(outside::Missing("ffprobe").empty()) << outside::Missing("ffprobe");
    const Title title = TitleOne();
    const std::vector<Display> displays = Displays(title);
    ASSERT_EQ(displays.size(), 2u) << "title 1 carries two sub-pictures";

    ShowSubpictures();
    calls_.Install(Decoder());
    std::vector<Change> changes;
    {
        PlaneWatcher watcher(Consumer());
        PlayTitle(title);
        ASSERT_TRUE(WaitUntil([&] { return watcher.Changes().size() >= 2 * displays.size(); }, 10000))
            << "the plane changed " << watcher.Changes().size() << " times";
        changes = watcher.Changes();
    }

    // The times asked for are the units' own: show at the PTS, hide at its end.
    const std::vector<ClockCall> calls = calls_.All();
    ASSERT_EQ(calls.size(), 2 * displays.size());
    size_t early = 0;
    for (size_t i = 0; i < calls.size(); ++i) {
        SCOPED_TRACE(::testing::Message() << "call " << i + 1 << " for " << calls[i].target);
        const Display& d = displays[i / 2];
        EXPECT_NEAR(calls[i].target, i % 2 == 0 ? d.show : d.hide, kRounding);
        if (calls[i].clockIn + kLook < calls[i].target) {
            ++early;
            EXPECT_GE(calls[i].clockOut, calls[i].target - kLook) << "answered early";
            EXPECT_LE(calls[i].clockOut, calls[i].target + kLook) << "answered late";
        } else {
            EXPECT_LE(calls[i].out - calls[i].in, u64{20000}) << "a late sequence waited";
        }
    }
    EXPECT_GE(early, 3u) << "most sequences reach the decoder ahead of their time";

    // Each change is on the plane within one look of the watcher after its
    // answer. Measured in ticks: the first subtitle ends on the boundary of
    // two cells, where the next picture may come within that look.
    ASSERT_EQ(changes.size(), calls.size());
    for (size_t i = 0; i < changes.size(); ++i) {
        SCOPED_TRACE(::testing::Message() << "change " << i + 1);
        EXPECT_EQ(changes[i].visible, i % 2 == 0);
        EXPECT_GE(changes[i].videoClock, calls[i].clockOut);
        EXPECT_GE(changes[i].at, calls[i].out);
        EXPECT_LE(changes[i].at, calls[i].out + kWatchTicks);
    }
    // The second unit reaches the decoder in time: it is on the plane from
    // ffprobe's start to its end, each within one look.
    EXPECT_NEAR(changes[2].videoClock, displays[1].show, kLook + kWatchStep);
    EXPECT_NEAR(changes[3].videoClock, displays[1].hide, kLook + kWatchStep + kRounding);
}

TEST_F(SubpicturePlay, InTrickPlayNoUnitWaitsForItsTime) {
    const Title title = TitleOne();

    _tagPE_ISTREAMCTRL_PLAYRATE fast{};
    PEiStreamCtrlConfigPlayRateParam(pe_, 8000, 0, &fast);
    ASSERT_EQ(fast.trickFlag, 1u) << "8x forward is trick play on DVD";
    ASSERT_EQ(PEiStreamCtrlSetRate(pe_, &fast), 0);
    ShowSubpictures();
    calls_.Install(Decoder());
    PlayTitle(title);
    ASSERT_TRUE(WaitUntil([&] { return calls_.All().size() >= 4; }, 10000))
        << "the decoder asked " << calls_.All().size() << " times";
    for (const ClockCall& call : calls_.All()) {
        SCOPED_TRACE(::testing::Message() << "call for " << call.target);
        EXPECT_EQ(call.out, call.in) << "a sequence waited in trick play";
    }
}

}  // namespace
