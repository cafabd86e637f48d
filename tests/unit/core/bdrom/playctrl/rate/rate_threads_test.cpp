// Play rates, pause and still on the feature playlist of the bdrom_play disc,
// played through the engine task, the real reader and the paced stand-in
// decoders: slow play keeps the reader going, fast and backward play restart
// at the presented position and then read only the clip's key frames (as
// ffprobe lists them), trick play takes the PG and main-clip IG streams out
// of the demultiplexer and puts them back after, and a pause or a still
// holds the presentation until it is released.
#include <mutex>
#include <set>

#include "oracles/ffprobe_key_frames.h"
#include "oracles/outside_programs.h"
#include "doubles/next_symbol.h"
#include "unit/core/bdrom/playctrl/playlist/playlist_rig.h"

namespace {

// The graphics streams playback control takes out of the demultiplexer and
// adds to it, each with stream control's answer.
std::mutex g_graphicsLock;
std::vector<std::string> g_graphics;

void Graphics(const std::string& what, i32 result) {
    std::lock_guard hold(g_graphicsLock);
    g_graphics.push_back(what + (result == 0 ? "" : " FAILED"));
}

}  // namespace

extern "C" i32 PEiStreamCtrlDemuxRemovePG(void* pe) {
    static const auto next = NextSymbol<i32 (*)(void*)>("PEiStreamCtrlDemuxRemovePG");
    const i32 result = next(pe);
    Graphics("RemovePG", result);
    return result;
}
extern "C" i32 PEiStreamCtrlDemuxRemoveIG(void* pe) {
    static const auto next = NextSymbol<i32 (*)(void*)>("PEiStreamCtrlDemuxRemoveIG");
    const i32 result = next(pe);
    Graphics("RemoveIG", result);
    return result;
}
extern "C" i32 PEiStreamCtrlDemuxAddPGTS(void* pe, u32 pid, _tagPE_ISTREAMCTRL_INPUT input) {
    static const auto next =
        NextSymbol<i32 (*)(void*, u32, _tagPE_ISTREAMCTRL_INPUT)>("PEiStreamCtrlDemuxAddPGTS");
    const i32 result = next(pe, pid, input);
    Graphics("AddPG " + std::to_string(pid), result);
    return result;
}
extern "C" i32 PEiStreamCtrlDemuxAddIGTS(void* pe, u32 pid, _tagPE_ISTREAMCTRL_INPUT input) {
    static const auto next =
        NextSymbol<i32 (*)(void*, u32, _tagPE_ISTREAMCTRL_INPUT)>("PEiStreamCtrlDemuxAddIGTS");
    const i32 result = next(pe, pid, input);
    Graphics("AddIG " + std::to_string(pid), result);
    return result;
}

namespace pbcplay {
namespace {

constexpr u32 kFeature = 1;
constexpr u32 kPgPid = 0x1200;
constexpr u32 kIgPid = 0x1400;

class PlayRates : public PlaylistTest {
protected:
    void SetUp() override {
        ASSERT_EQ(outside::Missing("ffprobe"), "");
        {
            std::lock_guard hold(g_graphicsLock);
            g_graphics.clear();
        }
        ASSERT_NO_FATAL_FAILURE(PlaylistTest::SetUp());
        ClearDrPlayCalls();
        ASSERT_EQ(PlayCtrlPlayPLPlayItem(kFeature, 0), 0);
        // Under way in item 0 (7 s): some pictures shown.
        ASSERT_TRUE(WaitUntil([] { return sd::Decoder(1).video_feed.presented.size() >= 10; }, 30000))
            << Story();
        ASSERT_EQ(Psr(7) & 0xFFFF, 0u);
        std::lock_guard hold(g_graphicsLock);
        g_graphics.clear();  // the start's own
    }
    void TearDown() override {
        (void)PlayCtrlStop();
        PlaylistTest::TearDown();
    }

    static std::vector<std::string> GraphicsCalls() {
        std::lock_guard hold(g_graphicsLock);
        return g_graphics;
    }
    static std::vector<DrPlayCall> MainPlays() {
        std::vector<DrPlayCall> out;
        for (const DrPlayCall& c : DrPlayCalls())
            if (c.stream == 0) out.push_back(c);
        return out;
    }
    static size_t Presented() { return sd::Decoder(1).video_feed.presented.size(); }
    // Whether the presentation stands still: nothing new shown for half a second.
    static bool HeldFor500ms() {
        const size_t before = Presented();
        (void)WaitUntil([] { return false; }, 500);
        return Presented() == before;
    }

    // After a restart for trick play the reader reads from the clip's key
    // frames (as ffprobe lists them) only, and the decoder shows nothing but
    // those: its first PES after the restart and every picture it presents
    // from then on are key frames.
    void ExpectOnlyKeyFrames(size_t fedBefore, size_t shownBefore) {
        const auto keys = ffprobe::KeyFrames(TreePath("bdrom_play") + "/BDMV/STREAM/00031.m2ts");
        ASSERT_TRUE(keys && keys->size() >= 6) << "ffprobe found too few key frames";
        std::set<u32> keyTimes;
        for (const ffprobe::KeyFrame& k : *keys) keyTimes.insert(k.time45);
        ASSERT_TRUE(WaitUntil([&] { return Presented() >= shownBefore + 3; }, 30000)) << Story();
        const sd::StreamRecord feed = sd::Decoder(1).video_feed;
        ASSERT_GT(feed.pes_pts.size(), fedBefore);
        EXPECT_TRUE(keyTimes.count(ffprobe::EntryTime45(feed.pes_pts[fedBefore])))
            << "the first PES read after the restart, at " << feed.pes_pts[fedBefore];
        std::set<u32> shown;
        for (size_t i = shownBefore; i < feed.presented.size(); ++i) {
            const u32 entryTime = feed.presented[i] & 0xFFFFFF00u;  // as the EP map keeps a time
            EXPECT_TRUE(keyTimes.count(entryTime))
                << "picture at " << feed.presented[i] << " is no key frame";
            shown.insert(entryTime);
        }
        EXPECT_GE(shown.size(), 3u);
    }
};

TEST_F(PlayRates, ASlowRateChangesInPlace) {
    const size_t playsBefore = MainPlays().size();
    ASSERT_EQ(PlayCtrlForwardPlay(500), 0) << log_.text();
    EXPECT_EQ(PlayCtrlGetPlayRate(), 500);
    _tagPE_ISTREAMCTRL_PLAYRATE running{};
    ASSERT_EQ(PEiStreamCtrlGetRateStream(pe_, &running, 0), 0);
    EXPECT_EQ(running.rate, 500u);
    EXPECT_EQ(running.trickFlag, 0u);
    // The reader went on: no play command started an item over.
    for (size_t i = playsBefore; i < MainPlays().size(); ++i) EXPECT_NE(MainPlays()[i].connection, 0u);
    const size_t shown = Presented();
    EXPECT_TRUE(WaitUntil([&] { return Presented() > shown + 3; }, 10000)) << "slow play goes on";
    EXPECT_FALSE(reports_.Of(Report::PlayCtrl, PLAYCTRL_EVENT_RATE_CHANGE).empty());
    EXPECT_EQ(reports_.Of(Report::PlayCtrl, PLAYCTRL_EVENT_RATE_CHANGE).back().value, 500u);
    EXPECT_TRUE(GraphicsCalls().empty());
}

TEST_F(PlayRates, FastPlayRestartsHereReadsKeyFramesAndTakesTheGraphicsOutUntilItEnds) {
    const u32 presentedAt = Psr(8);
    const size_t playsBefore = MainPlays().size();
    ASSERT_EQ(PlayCtrlForwardPlay(2000), 0) << log_.text();
    const size_t fed = sd::Decoder(1).video_feed.pes_pts.size();
    const size_t shown = Presented();
    EXPECT_EQ(PlayCtrlGetPlayRate(), 2000);
    ASSERT_EQ(MainPlays().size(), playsBefore + 1) << Story();
    const DrPlayCall restart = MainPlays().back();
    EXPECT_EQ(restart.playItem, 0u);
    EXPECT_EQ(restart.connection, 0u);
    EXPECT_GE(restart.inTime, presentedAt) << "restarted where the presentation was";
    EXPECT_LT(restart.inTime, presentedAt + 3 * 45000);
    EXPECT_EQ(GraphicsCalls(), (std::vector<std::string>{"RemovePG", "RemoveIG"}));
    ExpectOnlyKeyFrames(fed, shown);

    ASSERT_EQ(PlayCtrlForwardPlay(1000), 0) << log_.text();
    EXPECT_EQ(PlayCtrlGetPlayRate(), 1000);
    EXPECT_EQ(MainPlays().back().connection, 0u) << "normal speed starts over too";
    EXPECT_EQ(GraphicsCalls(),
              (std::vector<std::string>{"RemovePG", "RemoveIG", "AddPG " + std::to_string(kPgPid),
                                        "AddIG " + std::to_string(kIgPid)}));
}

TEST_F(PlayRates, BackwardPlayRestartsHereAndReadsKeyFrames) {
    ASSERT_TRUE(WaitUntil([] { return Psr(8) > 90000 + 2 * 45000; }, 30000)) << "two seconds in";
    const u32 presentedAt = Psr(8);
    ASSERT_EQ(PlayCtrlBackwardPlay(2000), 0) << log_.text();
    const size_t fed = sd::Decoder(1).video_feed.pes_pts.size();
    const size_t shown = Presented();
    EXPECT_EQ(PlayCtrlGetPlayRate(), -2000);
    const DrPlayCall restart = MainPlays().back();
    EXPECT_EQ(restart.playItem, 0u);
    EXPECT_EQ(restart.connection, 0u);
    EXPECT_GE(restart.outTime, presentedAt) << "backward play reads up to where the presentation was";
    EXPECT_LT(restart.outTime, presentedAt + 3 * 45000);
    ExpectOnlyKeyFrames(fed, shown);
    const std::vector<Report> rates = reports_.Of(Report::PlayCtrl, PLAYCTRL_EVENT_RATE_CHANGE);
    ASSERT_FALSE(rates.empty());
    EXPECT_EQ(rates.back().value, static_cast<u32>(-2000));
}

TEST_F(PlayRates, PauseAtNormalSpeedHoldsTheStreamsUntilPauseOff) {
    const size_t playsBefore = MainPlays().size();
    ASSERT_EQ(PlayCtrlPauseOn(), 0) << log_.text();
    EXPECT_EQ(PlayCtrlGetPlayRate(), 1);
    EXPECT_TRUE(HeldFor500ms()) << "paused streams present nothing";
    EXPECT_EQ(MainPlays().size(), playsBefore) << "a pause at normal speed leaves the reader alone";
    ASSERT_EQ(PlayCtrlPauseOff(), 0) << log_.text();
    EXPECT_EQ(PlayCtrlGetPlayRate(), 1000);
    const size_t shown = Presented();
    EXPECT_TRUE(WaitUntil([&] { return Presented() > shown + 3; }, 10000)) << Story();
    EXPECT_EQ(PlayCtrlPauseOff(), -1) << "playing, not paused";
}

TEST_F(PlayRates, AStillHoldsThePresentationUntilItIsReleased) {
    ASSERT_EQ(PlayCtrlStillOn(), 0) << log_.text();
    EXPECT_TRUE(HeldFor500ms()) << "a still presents nothing new";
    ASSERT_EQ(PlayCtrlStillOff(), 0) << log_.text();
    const size_t shown = Presented();
    EXPECT_TRUE(WaitUntil([&] { return Presented() > shown + 3; }, 10000)) << Story();
    const std::vector<Report> rates = reports_.Of(Report::PlayCtrl, PLAYCTRL_EVENT_RATE_CHANGE);
    ASSERT_GE(rates.size(), 2u);
    EXPECT_EQ(rates.back().value, 1000u);
}

}  // namespace
}  // namespace pbcplay
