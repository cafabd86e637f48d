// Picture-in-picture subtitles: the PiP stream change, and the two switches
// (secondary video display, PiP subtitles valid) that decide whether the
// PiP subtitles replace the main ones, presenting the other stream when
// that answer changes.
#include "subtitle_fixture.h"

namespace {

using namespace subfix;

class PipSubtitle : public SubtitleTest {
protected:
    void Shown(bool pipValid, bool videoOn) {
        SetPsr(kPsrSubtitle, Psr2(1, kNone, true, pipValid));
        SetPsr(kPsrSecondaryVideo, (videoOn ? kSecondaryVideoOn : 0) | 1u << 8);
    }
};

// Presented only while PiP subtitles are shown; recorded in both cases;
// event 39 every time, with event 27 before it for a newly shown stream.
TEST_F(PipSubtitle, TheChangeIsPresentedOnlyWhilePipSubtitlesAreShown) {
    for (bool valid : {true, false}) {
        SCOPED_TRACE(valid);
        Restart();
        Shown(valid, true);
        current_.pipSubtitleStream = next_.pipSubtitleStream = kNone;
        EXPECT_EQ(Run(PbcAvPresPIPSubtitleChange, 4), 0);
        const std::vector<Call> presented = {{"StartStopSecondary", {2, 4}},
                                             {"ConfigPGandTextST", {1, 0, 4}}};
        EXPECT_EQ(Work(), valid ? presented : std::vector<Call>{});
        EXPECT_EQ(Psr(kPsrSubtitle), Psr2(1, 4, true, valid));
        EXPECT_EQ(current_.pipSubtitleStream, 4u);
        EXPECT_EQ(next_.pipSubtitleStream, 4u);
        EXPECT_EQ(current_.subtitleStream, 1u);
        EXPECT_EQ(events_, (std::vector<Event>{{PLAYCTRL_EVENT_SUBTITLE_ON, kNoData},
                                               {PLAYCTRL_EVENT_PIP_PG_TEXTST_CHANGE, 4}}));
    }
}

TEST_F(PipSubtitle, TheSameStreamAgainStillRaisesItsEvent) {
    Shown(true, true);
    SetPsr(kPsrSubtitle, Psr2(1, 4, true, true));
    EXPECT_EQ(Run(PbcAvPresPIPSubtitleChange, 4), 0);
    EXPECT_TRUE(Work().empty());
    EXPECT_EQ(events_, (std::vector<Event>{{PLAYCTRL_EVENT_PIP_PG_TEXTST_CHANGE, 4}}));
}

// The PiP count is the PG/TextST count plus the PiP one; a main stream the
// secondary video does not admit is ignored, as is any request from a
// player without secondary streams.
TEST_F(PipSubtitle, RequestsOutsideTheSecondaryVideosStreamsAreIgnored) {
    struct Case {
        const char* what;
        PbcParam stream;
        u32 profile;
        int result;
    } cases[] = {
        {"beyond the PG and PiP entries", 5, kProfileWithSecondary, 0},
        {"a main stream the secondary video does not list", 2, kProfileWithSecondary, 0},
        {"a player without secondary streams", 4, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        events_.clear();
        SetPsr(kPsrProfile, c.profile);
        EXPECT_EQ(Run(PbcAvPresPIPSubtitleChange, c.stream), c.result);
        EXPECT_TRUE(Calls().empty());
        EXPECT_EQ(Psr(kPsrSubtitle), Psr2(1));
        EXPECT_TRUE(events_.empty());
    }
}

TEST_F(PipSubtitle, AFailedPresentationFailsTheChange) {
    Shown(true, true);
    script().configResult = -1;
    EXPECT_EQ(Run(PbcAvPresPIPSubtitleChange, 4), -1);
    EXPECT_EQ(Psr(kPsrSubtitle), Psr2(1, kNone, true, true));
    EXPECT_EQ(QueueCalls(), HeldQueues(0));
    EXPECT_TRUE(events_.empty());
    EXPECT_TRUE(log_.contains("PbcAvPresPIPSubtitleChange: Failed to change subtitle presentation!"));
}

// Each switch that makes the PiP subtitles valid or not presents the other
// stream: the PiP one when they became valid, else the main one.
TEST_F(PipSubtitle, TheDisplaySwitchesPresentTheOtherSubtitle) {
    struct Case {
        const char* what;
        PBC_COMMAND_HANDLER handler;
        bool pipValid, videoOn;
        PbcParam on;
        std::vector<Call> work;
        u32 psr2, psr14;
    } cases[] = {
        {"secondary video on",
         PbcAvPresSecondaryVideoDisplay,
         true,
         false,
         1,
         {{"UpdatePIP", {1}}, {"StartStopSecondary", {2, 4}}, {"ConfigPGandTextST", {1, 0, 4}}},
         Psr2(1, 4, true, true),
         kSecondaryVideoOn | 1u << 8},
        {"secondary video off",
         PbcAvPresSecondaryVideoDisplay,
         true,
         true,
         0,
         {{"UpdatePIP", {1}}, {"StartStopSecondary", {2, 1}}, {"ConfigPGandTextST", {1, 0, 1}}},
         Psr2(1, 4, true, true),
         1u << 8},
        {"secondary video on without PiP subtitles",
         PbcAvPresSecondaryVideoDisplay,
         false,
         false,
         1,
         {{"UpdatePIP", {1}}},
         Psr2(1, 4),
         kSecondaryVideoOn | 1u << 8},
        {"PiP subtitles valid",
         PbcAvPresPIPSubtitleValid,
         false,
         true,
         1,
         {{"StartStopSecondary", {2, 4}}, {"ConfigPGandTextST", {1, 0, 4}}},
         Psr2(1, 4, true, true),
         kSecondaryVideoOn | 1u << 8},
        {"PiP subtitles not valid",
         PbcAvPresPIPSubtitleValid,
         true,
         true,
         0,
         {{"StartStopSecondary", {2, 1}}, {"ConfigPGandTextST", {1, 0, 1}}},
         Psr2(1, 4),
         kSecondaryVideoOn | 1u << 8},
        {"PiP subtitles valid again",
         PbcAvPresPIPSubtitleValid,
         true,
         true,
         1,
         {},
         Psr2(1, 4, true, true),
         kSecondaryVideoOn | 1u << 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Restart();
        SetPsr(kPsrSubtitle, Psr2(1, 4, true, c.pipValid));
        SetPsr(kPsrSecondaryVideo, (c.videoOn ? kSecondaryVideoOn : 0) | 1u << 8);
        EXPECT_EQ(Run(c.handler, c.on), 0);
        EXPECT_EQ(Calls(), c.work);
        EXPECT_EQ(Psr(kPsrSubtitle), c.psr2);
        EXPECT_EQ(Psr(kPsrSecondaryVideo), c.psr14);
    }
    EXPECT_TRUE(events_.empty());
}

// Back to the main subtitle of an item without PG/TextST streams: 4095.
TEST_F(PipSubtitle, BackToAnItemWithoutSubtitlesPresentsNone) {
    mplsfix::File f = TwoItems();
    f.items[0].stn.pg.clear();
    f.items[0].stn.pip = {mplsfix::graphics(0x1202, 0x90, "eng")};
    f.items[0].stn.sv[0].pipRefs = {0};
    Load(f);
    SetPsr(kPsrSubtitle, Psr2(kNone, 1, true, true));
    SetPsr(kPsrSecondaryVideo, kSecondaryVideoOn | 1u << 8);
    EXPECT_EQ(Run(PbcAvPresSecondaryVideoDisplay, 0), 0);
    EXPECT_EQ(CallsOf("ConfigPGandTextST"), (std::vector<Call>{{"ConfigPGandTextST", {1, 0, kNone}}}));
}

// A failed presentation is logged; the switch is made all the same.
TEST_F(PipSubtitle, AFailedPresentationDoesNotFailTheSwitch) {
    SetPsr(kPsrSubtitle, Psr2(1, 4, true, false));
    SetPsr(kPsrSecondaryVideo, kSecondaryVideoOn | 1u << 8);
    script().secondaryResult = -1;
    EXPECT_EQ(Run(PbcAvPresPIPSubtitleValid, 1), 0);
    EXPECT_EQ(Psr(kPsrSubtitle), Psr2(1, 4, true, true));
    EXPECT_TRUE(log_.contains("PbcAvPresPIPSubtitleValid: Failed to change subtitle presentation"));
}

// Stopped or held the switches only record the bit; the next play-item
// start chooses the subtitles by it.
TEST_F(PipSubtitle, StoppedTheSwitchesOnlyRecordTheBit) {
    for (u32 state : {PBC_STATE_STOPPED, PBC_STATE_HELD}) {
        SCOPED_TRACE(state);
        Restart();
        h()->engineState = state;
        SetPsr(kPsrSubtitle, Psr2(1, 4, true, true));
        SetPsr(kPsrSecondaryVideo, 1u << 8);
        EXPECT_EQ(Run(PbcAvPresSecondaryVideoDisplay, 1), 0);
        EXPECT_EQ(Run(PbcAvPresPIPSubtitleValid, 0), 0);
        EXPECT_EQ(Psr(kPsrSecondaryVideo), kSecondaryVideoOn | 1u << 8);
        EXPECT_EQ(Psr(kPsrSubtitle), Psr2(1, 4));
        EXPECT_TRUE(Calls().empty());
    }
    EXPECT_EQ(PbcAvPresSecondaryVideoDisplay(nullptr, 1, 0, 0), -2);
    EXPECT_EQ(PbcAvPresPIPSubtitleValid(nullptr, 1, 0, 0), -2);
}

}  // namespace
