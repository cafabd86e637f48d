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
#include "support/outside_programs.h"
#include "unit/spu/spu_graphics_rig.h"

namespace {

using namespace dvdplay;

constexpr i64 kLook = 90 * 20;      // one look of the consumer's clock
constexpr i64 kWatchStep = 90 * 1;  // the watcher looks every millisecond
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

class SubpicturePlay : public DvdPlayTest {
protected:
    SubpicturePlay() { pacing_ = sd::Pacing::Paced; }

    void SetUp() override {
        ASSERT_TRUE(layer_.up());
        DvdPlayTest::SetUp();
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
    cPEConsumer* Consumer() const { return engine_->Control()->consumer[PE_ISTREAMCTRL_INPUT_MAIN]; }

    // The DirectFB layer the sub-picture decoder draws on, opened before the
    // engine makes the decoder, closed (and checked) after it is gone.
    SpuGraphicsRig layer_;
};

TEST_F(SubpicturePlay, EachUnitShowsAndHidesAtItsTimeWithinOneLook) {
    ASSERT_TRUE(outside::Missing("ffprobe").empty()) << outside::Missing("ffprobe");
    const Title title = TitleOne();
    const std::vector<Display> displays = Displays(title);
    ASSERT_EQ(displays.size(), 2u) << "title 1 carries two sub-pictures";

    std::vector<Change> changes;
    {
        PlaneWatcher watcher(Consumer());
        PlayTitle(title);
        ASSERT_TRUE(WaitUntil([&] { return watcher.Changes().size() >= 2 * displays.size(); }, 10000))
            << "the plane changed " << watcher.Changes().size() << " times";
        changes = watcher.Changes();
    }
    ASSERT_EQ(changes.size(), 2 * displays.size());
    for (size_t i = 0; i < displays.size(); ++i) {
        SCOPED_TRACE(::testing::Message() << "unit " << i + 1);
        const Change& shown = changes[2 * i];
        const Change& hidden = changes[2 * i + 1];
        EXPECT_TRUE(shown.visible);
        EXPECT_FALSE(hidden.visible);
        EXPECT_GE(shown.videoClock, displays[i].show - kLook) << "shown early";
        EXPECT_LE(shown.videoClock, displays[i].show + kLook + kWatchStep) << "shown late";
        EXPECT_GE(hidden.videoClock, displays[i].hide - kLook - kRounding) << "hidden early";
        EXPECT_LE(hidden.videoClock, displays[i].hide + kLook + kWatchStep + kRounding) << "hidden late";
    }
}

TEST_F(SubpicturePlay, InTrickPlayNoUnitWaitsForItsTime) {
    ASSERT_TRUE(outside::Missing("ffprobe").empty()) << outside::Missing("ffprobe");
    const Title title = TitleOne();
    const std::vector<Display> displays = Displays(title);
    ASSERT_EQ(displays.size(), 2u);

    _tagPE_ISTREAMCTRL_PLAYRATE fast{};
    PEiStreamCtrlConfigPlayRateParam(pe_, 8000, 0, &fast);
    ASSERT_EQ(fast.trickFlag, 1u) << "8x forward is trick play on DVD";
    ASSERT_EQ(PEiStreamCtrlSetRate(pe_, &fast), 0);

    std::vector<Change> changes;
    u32 flips = 0;
    {
        PlaneWatcher watcher(Consumer());
        PlayTitle(title);
        // Every show and hide draws and flips the plane.
        ASSERT_TRUE(WaitUntil([&] { return watcher.Flips() >= 2 * displays.size(); }, 10000))
            << "the plane flipped " << watcher.Flips() << " times";
        changes = watcher.Changes();
        flips = watcher.Flips();
    }
    EXPECT_GE(flips, 2 * displays.size());
    // A unit's hide follows its show at once instead of a second or more later.
    for (size_t i = 0; i + 1 < changes.size(); ++i) {
        if (!changes[i].visible) continue;
        EXPECT_LT(changes[i + 1].at - changes[i].at, u64{20000}) << "a unit stayed on the plane";
    }
}

}  // namespace
