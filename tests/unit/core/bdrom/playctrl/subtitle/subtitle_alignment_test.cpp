// Subtitle changes while nothing plays (only the registers and the reload
// request), and the aligned presentations of a stereoscopic playlist: PSR
// 22 bits 1-2 follow the presentation chosen, and the pop-up's fixed offset
// makes a forced change present the same stream again.
#include "subtitle_fixture.h"

namespace {

using namespace subfix;

class StoppedChange : public SubtitleTest {};

TEST_F(StoppedChange, OnlyTheRegistersTheReloadRequestAndTheEventChange) {
    struct Case {
        const char* what;
        u32 state;
        PBC_COMMAND_HANDLER handler;
        PbcParam stream, alignment;
        u32 psr2, psr22;
        bool reload;
        Event event;
    } cases[] = {
        {"another stream, alignment 1 counts as 4",
         PBC_STATE_STOPPED,
         PbcAvPresSubtitleChange,
         3,
         1,
         Psr2(3),
         0x3,
         true,
         {PLAYCTRL_EVENT_PG_TEXTST_CHANGE, 3}},
        {"alignment 2 while held",
         PBC_STATE_HELD,
         PbcAvPresSubtitleChange,
         2,
         2,
         Psr2(2),
         0x5,
         true,
         {PLAYCTRL_EVENT_PG_TEXTST_CHANGE, 2}},
        {"the same stream, alignment 0",
         PBC_STATE_STOPPED,
         PbcAvPresSubtitleChange,
         1,
         0,
         Psr2(1),
         0x1,
         false,
         {PLAYCTRL_EVENT_PG_TEXTST_CHANGE, 1}},
        {"beyond the table is recorded unchecked",
         PBC_STATE_STOPPED,
         PbcAvPresSubtitleChange,
         9,
         4,
         Psr2(9),
         0x3,
         true,
         {PLAYCTRL_EVENT_PG_TEXTST_CHANGE, 9}},
        {"PiP stream",
         PBC_STATE_STOPPED,
         PbcAvPresPIPSubtitleChange,
         4,
         2,
         Psr2(1, 4),
         0x3,
         true,
         {PLAYCTRL_EVENT_PIP_PG_TEXTST_CHANGE, 4}},
        {"aligned subtitle 3",
         PBC_STATE_STOPPED,
         PbcAvPresSetAlignedSubtitle,
         3,
         0,
         Psr2(1),
         0x7,
         false,
         {PLAYCTRL_EVENT_PG_TEXTST_CHANGE, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Restart();
        h()->engineState = c.state;
        h()->textSubtitleReloadPending = 0;
        SetPsr(kPsrSubtitle, Psr2(1));
        SetPsr(kPsrStereo, 0x3);  // stereoscopic output, alignment 1 in force
        EXPECT_EQ(Run(c.handler, c.stream, c.alignment), 0);
        EXPECT_EQ(Psr(kPsrSubtitle), c.psr2);
        EXPECT_EQ(Psr(kPsrStereo), c.psr22);
        EXPECT_EQ(h()->textSubtitleReloadPending, c.reload ? 1u : 0u);
        EXPECT_EQ(events_, std::vector<Event>{c.event});
        EXPECT_TRUE(Calls().empty()) << ::testing::PrintToString(Names());
    }
}

TEST_F(StoppedChange, ANumberBeyondTheFieldIsRefused) {
    h()->engineState = PBC_STATE_STOPPED;
    EXPECT_EQ(Run(PbcAvPresSubtitleChange, 4096, 4, 0), -1);
    EXPECT_EQ(Run(PbcAvPresPIPSubtitleChange, 0x10000), -1);
    EXPECT_EQ(Psr(kPsrSubtitle), Psr2(1));
    EXPECT_TRUE(events_.empty());
}

class AlignedSubtitle : public SubtitleTest {
protected:
    void LoadStereo(bool fixedOffset) {
        Load(TwoItems(true, fixedOffset));
        SetPsr(kPsrStereo, 1);  // stereoscopic output
        SetPsr(24, 1u << 2);    // stereoscopic PG
    }
};

// Alignment 2 and 3 choose the top and bottom presentations of stream 1,
// which present it again and set PSR 22 bits 1-2 to 2 and 3; 0 goes back to
// the stereoscopic pair (bits 0); asking again for what is shown does
// nothing.
TEST_F(AlignedSubtitle, TheAlignmentFollowsThePresentationChosen) {
    LoadStereo(false);
    struct Step {
        PbcParam alignment;
        u32 psr22;
        bool presented;
    } steps[] = {{2, 0x5, true}, {2, 0x5, false}, {3, 0x7, true}, {0, 0x1, true}, {0, 0x1, false}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.alignment);
        Restart();
        EXPECT_EQ(Run(PbcAvPresSetAlignedSubtitle, s.alignment), 0);
        EXPECT_EQ(Psr(kPsrStereo), s.psr22);
        EXPECT_EQ(CallsOf("ConfigPGandTextST").size(), s.presented ? 1u : 0u);
        EXPECT_EQ(events_.size(), s.presented ? 1u : 0u);
        if (s.presented) {
            EXPECT_EQ(events_.front(), (Event{PLAYCTRL_EVENT_PG_TEXTST_CHANGE, 1}));
        }
        EXPECT_EQ(Psr(kPsrSubtitle), Psr2(1));
    }
}

// The pop-up handling forces a change to the stream shown: presented again
// only when the item fixes the offset while a pop-up is shown.
TEST_F(AlignedSubtitle, AForcedChangePresentsTheSameStreamOnlyUnderTheFixedOffset) {
    for (bool fixed : {false, true}) {
        SCOPED_TRACE(fixed);
        Restart();
        LoadStereo(fixed);
        EXPECT_EQ(Run(PbcAvPresSubtitleChange, 1, 4, 1), 0);
        EXPECT_EQ(CallsOf("ConfigPGandTextST").size(), fixed ? 1u : 0u);
        EXPECT_EQ(Run(PbcAvPresSubtitleChange, 1, 4, 0), 0);
        EXPECT_EQ(CallsOf("ConfigPGandTextST").size(), fixed ? 1u : 0u) << "without force nothing";
    }
}

TEST_F(AlignedSubtitle, AFailedPresentationQueryEndsTheChangeWithNothingChanged) {
    Load(TwoItems());
    SetPsr(kPsrStereo, 1);  // stereoscopic output, but no stereoscopic table
    EXPECT_EQ(Run(PbcAvPresSubtitleChange, 2, 4, 0), 0);
    EXPECT_TRUE(Work().empty());
    EXPECT_EQ(QueueCalls(), HeldQueues(0));
    EXPECT_EQ(Psr(kPsrSubtitle), Psr2(1));
    EXPECT_TRUE(events_.empty());
    EXPECT_TRUE(log_.contains("PbcAvPresSubtitleChange: PbcPLCtrlGetGraphicsPresentation() FAILED!"));
}

}  // namespace
