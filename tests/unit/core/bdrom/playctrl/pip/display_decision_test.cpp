// Whether the secondary video is shown and the secondary audio heard: the
// display switches of PSR 14, normal-speed play, the presenting flag, and
// the synchronous window that the begin of stream placed.
#include "pip_fixture.h"

using namespace pipfix;

namespace {

// The IN time of both items. Times count 45000 to the second, so kIn + 45000 is one second into an
// item.
constexpr u32 kIn = 63240;

// Item 0: secondary video 1 on the asynchronous sub-path 0, 2 on the
// synchronous sub-path 1 (present for the item's first 2 s); secondary
// audio 1 on sub-path 0. Item 1 has the secondary audio only. One PiP
// block for each video stream.
File Playlist() {
    Stn withVideo;
    withVideo.pv = {Video1080()};
    withVideo.sv = {{SecondaryVideo(6, 0)}, {SecondaryVideo(6, 1)}};
    withVideo.sa = {{SecondaryAudio(0)}};
    Stn audioOnly;
    audioOnly.pv = {Video1080()};
    audioOnly.sa = {{SecondaryAudio(0)}};
    File f;
    f.items = {Item("00051", kIn, kIn + 225225, withVideo), Item("00051", kIn, kIn + 225225, audioOnly)};
    // The type 5 sub path ends at kIn + 90090, about 2 s in, while the item runs on to about 5 s.
    // That leaves kIn + 45000 inside it and kIn + 135000 past it but still within the item.
    f.paths = {SubPath{6, false, {Spi("00053", kIn, kIn + 135135)}},
               SubPath{5, false, {Spi("00053", kIn, kIn + 90090)}}};
    PipBlock async;
    async.timeline = 2;
    async.entries = {{0, 100, 100, 2}};
    PipBlock sync;
    // The block counts streams from 0 and PSR 14 from 1, so this one belongs to stream 2. The
    // positions differ, 100 against 200, so a test can tell from the destination which block was
    // used.
    sync.secondaryVideo = 1;
    sync.entries = {{0, 200, 200, 2}};
    f.ext = std::vector<ExtEntry>{{1, 1, pipMetadata({async, sync})}};
    return f;
}

class PipDisplay : public PipTest {
protected:
    void SetUp() override {
        PipTest::SetUp();
        Load(Playlist());
    }
    // The last visibility call on a plane: -1 none.
    static int Plane(u32 plane) {
        int v = -1;
        // A later call overwrites an earlier one, so the result is the state the plane was left
        // in.
        for (auto [p, visible] : record().planeVisible)
            if (p == plane) v = static_cast<int>(visible);
        return v;
    }
    // The last mute of the secondary audio: -1 none.
    static int Muted() {
        int m = -1;
        for (auto [stream, mute] : record().mute) {
            // A mute of any other stream fails the test that called this helper. ASSERT_EQ would
            // not compile here, since it returns no value from a function that needs one.
            EXPECT_EQ(stream, 1u);
            m = static_cast<int>(mute);
        }
        return m;
    }
};

TEST_F(PipDisplay, ShownAndHeardOnlyAtNormalSpeedWithBothSwitchesOn) {
    struct Case {
        const char* what;
        u32 state, rate, backward, presenting;
        u32 psr14;
        int pipShown, muted;
    };
    // A rate of 1000 is normal speed. Item 0 has secondary video, so its secondary audio goes
    // silent whenever the window is hidden. The audio switch works one way only: turned off, it
    // mutes the sound and leaves the window up.
    for (const Case& c : {
             Case{"normal play", PBC_STATE_PLAYING, 1000, 0, 1, Psr14(1, 1), 1, 0},
             Case{"2x forward", PBC_STATE_PLAYING, 2000, 0, 1, Psr14(1, 1), 0, 1},
             Case{"normal speed backward", PBC_STATE_PLAYING, 1000, 1, 1, Psr14(1, 1), 0, 1},
             Case{"not presenting", PBC_STATE_PLAYING, 1000, 0, 0, Psr14(1, 1), 0, 1},
             Case{"video display off", PBC_STATE_PLAYING, 1000, 0, 1, Psr14(1, 1, false), 0, 1},
             Case{"audio display off", PBC_STATE_PLAYING, 1000, 0, 1, Psr14(1, 1, true, false), 1, 1},
             Case{"stopped", PBC_STATE_STOPPED, 1000, 0, 1, Psr14(1, 1), 0, 1},
             // A paused picture keeps its window; paused audio is silent.
             Case{"paused", PBC_STATE_PAUSED, 1, 0, 1, Psr14(1, 1), 1, 1},
         }) {
        SCOPED_TRACE(c.what);
        pipdoubles::Reset();
        h_->engineState = c.state;
        h_->playRate = c.rate;
        h_->playBackward = c.backward;
        h_->secondaryVideoPresenting = c.presenting;
        // Starts as the opposite of what is expected, so a call that forgets to write the field
        // fails.
        h_->pipWindowShown = 1 - c.pipShown;
        SetPsr(kPsr14, c.psr14);
        pbcplctrlDisplaySecondaryAudioVideo(&*h_, 0, kIn + 45000, 1);
        EXPECT_EQ(Plane(0), c.pipShown);
        EXPECT_EQ(h_->pipWindowShown, static_cast<u32>(c.pipShown));
        EXPECT_EQ(Plane(1), 1) << "the primary picture shows either way";
        // The window is placed only when it is to be shown; a hidden one gets no scaling.
        EXPECT_EQ(record().scalings.empty(), !c.pipShown);
        EXPECT_EQ(Muted(), c.muted);
    }
}

TEST_F(PipDisplay, BackAtNormalSpeedBothReturnAtTheNextReport) {
    SetPsr(kPsr14, Psr14(1, 1));
    SetPsr(8, kIn + 45000);
    h_->playRate = 2000;
    ASSERT_EQ(PbcPLCtrlUpdatePIP(&*h_, 1), 0);
    EXPECT_EQ(Plane(0), 0);
    EXPECT_EQ(Muted(), 1);
    // Only the rate changes between the two reports. The records are not reset, so the helpers now
    // read what the second report did last.
    h_->playRate = 1000;
    ASSERT_EQ(PbcPLCtrlUpdatePIP(&*h_, 1), 0);
    EXPECT_EQ(Plane(0), 1);
    EXPECT_EQ(Muted(), 0);
}

TEST_F(PipDisplay, TheReportsLeaveASynchronousWindowWhereTheBeginOfStreamPutIt) {
    // Stream 2 is the synchronous one. The window is marked as shown beforehand, as if the begin
    // of stream had already placed it.
    SetPsr(kPsr14, Psr14(2, 1));
    h_->pipWindowShown = 1;
    pbcplctrlDisplaySecondaryAudioVideo(&*h_, 0, kIn + 45000, 1);
    EXPECT_TRUE(record().scalings.empty());
    EXPECT_TRUE(record().planeVisible.empty());
    EXPECT_EQ(Muted(), 0);

    // Past its sub-play-item the window goes.
    pipdoubles::Reset();
    // 135000 is beyond the sub-play-item's 90090, so even a report has to take the window down.
    pbcplctrlDisplaySecondaryAudioVideo(&*h_, 0, kIn + 135000, 1);
    EXPECT_EQ(Plane(0), 0);
    EXPECT_EQ(h_->pipWindowShown, 0u);

    // Any other caller places it.
    pipdoubles::Reset();
    // The last argument is 0 here, so the call is not a report and may place the window. The x of
    // 200 comes from the second PiP block, the one for stream 2.
    pbcplctrlDisplaySecondaryAudioVideo(&*h_, 0, kIn + 45000, 0);
    ASSERT_EQ(record().scalings.size(), 1u);
    EXPECT_EQ(record().scalings[0].destination.x, 200);
    EXPECT_EQ(Plane(0), 1);
    EXPECT_TRUE(record().mute.empty()) << "only a report with PSR 8 decides the audio";
}

TEST_F(PipDisplay, TheAsynchronousWindowFollowsItsOwnTime) {
    SetPsr(kPsr14, Psr14(1, 1));
    SetPsr(7, 0);
    // The asynchronous sub path has its own clock, so the test sets this time and leaves PSR 8
    // alone.
    h_->asyncPipTime = 500;
    ASSERT_EQ(PbcPLCtrlUpdatePIP(&*h_, 0), 0);
    ASSERT_EQ(record().scalings.size(), 1u);
    // The position is that of the first PiP block, and the size is half of 1920 x 1080 each way.
    EXPECT_EQ(record().scalings[0].destination, (pipdoubles::Rect{100, 100, 960, 540}));
    EXPECT_EQ(Plane(0), 1);
}

TEST_F(PipDisplay, WithoutSecondaryVideoTheSecondaryAudioIsHeardOnItsOwn) {
    // The same switches mute the audio on item 0. Item 1 has no secondary video to go with, so the
    // video switch has no say in its audio.
    SetPsr(kPsr14, Psr14(1, 1, false));
    pbcplctrlDisplaySecondaryAudioVideo(&*h_, 1, kIn + 45000, 1);
    EXPECT_EQ(Muted(), 0);
    EXPECT_EQ(Plane(0), 0);
}

TEST_F(PipDisplay, AnUnreadableItemChangesNothing) {
    SetPsr(kPsr14, Psr14(1, 1));
    LogCapture log;
    // The playlist has items 0 and 1 only. With item 5 the call must stop before it touches either
    // plane or the mute, leaving picture and sound as they were.
    pbcplctrlDisplaySecondaryAudioVideo(&*h_, 5, kIn, 1);
    EXPECT_TRUE(log.contains("pbcplctrlDisplaySecondaryAudioVideo: Failed to get playitem information"));
    EXPECT_TRUE(record().planeVisible.empty());
    EXPECT_TRUE(record().mute.empty());
}

}  // namespace
