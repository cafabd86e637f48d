// What the play key means in each play state: still off or button
// activation on a still, normal speed from trick play, pause or activation
// while playing (by the parameter's bits, the title, the pop-up and the
// pause-on mask), pause off while paused.
#include <string>

#include "eventmgr_fixture.h"

namespace {

using evdoubles::Calls;
using evdoubles::Operations;
using evdoubles::Set;

// A single bit of the 64-bit mask. The table uses it alone and, as ~kPauseOnMasked, with every
// other bit set, so the outcome can hang on this bit only and not on the mask being zero or
// non-zero.
constexpr u64 kPauseOnMasked = u64{1} << 55;

// One row of the table: the state the doubles are put in, then what the play key must lead to. The
// rows are filled by position, so a field added or moved here shifts the meaning of every row.
struct PlayCase {
    const char* name;
    u32 playState;
    // Bit 0 asks for button activation and bit 1 for pause. While playing with a button selected,
    // 1 activates, 2 pauses, 3 leaves the choice to title, pop-up and mask, and 0 falls through to
    // normal speed.
    uintptr_t parameter;
    u32 repeatMode;
    u32 buttonSelected;
    // Title 0 is the top menu: there a parameter of 3 activates the button without a look at the
    // mask, while title 2 with no pop-up goes on to read it.
    u32 title;
    u32 popupOn;
    u64 mask;
    // With -1 the mask read fails. The row that uses it also sets the pause bit in the mask, yet
    // expects a pause, so a mask that could not be read must not block it.
    int maskResult;
    ::Calls operations;
    // True only where the mask can decide: playing, a button selected, both parameter bits set, a
    // title other than 0 and no pop-up shown. Elsewhere the answer is settled earlier and the read
    // must not happen.
    bool readsMask;
};

TEST_F(EventMgrTest, PlayMeansWhatThePlayStateMakesOfIt) {
    // Repeat mode 5 is cleared first, in still and in pause alike, while modes 4 and 6 are left
    // alone. States 0, 1 and 9 reach plain play whatever the other fields hold, repeat mode 5
    // included.
    const PlayCase cases[] = {
        {"still, A-B repeat, button",
         4,
         1,
         5,
         1,
         1,
         0,
         0,
         0,
         {"UOCtrlRepeat(0)", "UOCtrlActivateButton()"},
         false},
        {"still, button, no activation bit", 4, 2, 0, 1, 1, 0, 0, 0, {"UOCtrlStillOff()"}, false},
        {"still, no button", 4, 1, 0, 0, 1, 0, 0, 0, {"UOCtrlStillOff()"}, false},
        {"still, chapter repeat stays", 4, 0, 4, 0, 1, 0, 0, 0, {"UOCtrlStillOff()"}, false},
        {"fast forward", 5, 3, 0, 1, 1, 0, 0, 0, {"UOCtrlForwardPlay(1000)"}, false},
        {"slow forward", 6, 0, 0, 0, 1, 0, 0, 0, {"UOCtrlForwardPlay(1000)"}, false},
        {"fast backward", 7, 0, 0, 0, 1, 0, 0, 0, {"UOCtrlForwardPlay(1000)"}, false},
        {"slow backward", 8, 0, 0, 0, 1, 0, 0, 0, {"UOCtrlForwardPlay(1000)"}, false},
        {"playing, button, activate only",
         2,
         1,
         0,
         1,
         1,
         0,
         kPauseOnMasked,
         0,
         {"UOCtrlActivateButton()"},
         false},
        {"playing, button, top menu", 2, 3, 0, 1, 0, 0, 0, 0, {"UOCtrlActivateButton()"}, false},
        {"playing, button, pop-up shown", 2, 3, 0, 1, 2, 1, 0, 0, {"UOCtrlActivateButton()"}, false},
        {"playing, button, pause masked",
         2,
         3,
         0,
         1,
         2,
         0,
         kPauseOnMasked,
         0,
         {"UOCtrlActivateButton()"},
         true},
        {"playing, button, pause allowed", 2, 3, 0, 1, 2, 0, ~kPauseOnMasked, 0, {"UOCtrlPauseOn()"}, true},
        {"playing, button, mask unreadable", 2, 3, 0, 1, 2, 0, kPauseOnMasked, -1, {"UOCtrlPauseOn()"}, true},
        {"playing, button, pause only", 2, 2, 0, 1, 2, 0, kPauseOnMasked, 0, {"UOCtrlPauseOn()"}, false},
        {"playing, no button, both bits", 2, 3, 0, 0, 2, 0, 0, 0, {"UOCtrlPauseOn()"}, false},
        {"playing, no button, activate bit", 2, 1, 0, 0, 2, 0, 0, 0, {"UOCtrlForwardPlay(1000)"}, false},
        {"playing, nothing asked", 2, 0, 0, 1, 2, 0, 0, 0, {"UOCtrlForwardPlay(1000)"}, false},
        {"paused, A-B repeat", 3, 0, 5, 0, 1, 0, 0, 0, {"UOCtrlRepeat(0)", "UOCtrlPauseOff()"}, false},
        {"paused", 3, 3, 6, 1, 1, 0, 0, 0, {"UOCtrlPauseOff()"}, false},
        {"stopped", 0, 3, 5, 1, 1, 0, 0, 0, {"ModMgrUOPPlay()"}, false},
        {"starting", 1, 0, 0, 0, 1, 0, 0, 0, {"ModMgrUOPPlay()"}, false},
        {"unknown state", 9, 0, 0, 0, 1, 0, 0, 0, {"ModMgrUOPPlay()"}, false},
    };
    for (const PlayCase& c : cases) {
        // Reset comes before the settings, since the doubles are shared by all rows and would
        // otherwise carry over the calls and answers of the row before.
        evdoubles::Reset();
        Set().playState = c.playState;
        Set().repeatMode = c.repeatMode;
        Set().buttonSelected = c.buttonSelected;
        Set().title = c.title;
        Set().popupOn = c.popupOn;
        Set().uopMask = c.mask;
        Set().maskResult = c.maskResult;
        Set().results["UOCtrlRepeat"] = -1;  // its result is not looked at
        EXPECT_EQ(Process(MODMGR_TITLE_HDMV_MOVIE, MODMGR_PLAY, c.parameter), 0) << c.name;
        // Compares the whole list in order, so an extra operation fails as well as a missing one,
        // and the repeat must be cleared before the activation or pause off.
        EXPECT_EQ(Operations(), c.operations) << c.name;
        bool maskRead = false, maskReadHeld = false;
        for (const std::string& call : Calls()) {
            // rfind with position 0 matches at the start of the text only, which makes it a prefix
            // test that ignores the arguments and any "[held]" mark behind the name.
            if (call.rfind("PlayCtrlGetUOPMaskTable", 0) != 0) continue;
            maskRead = true;
            maskReadHeld = call.find("[held]") != std::string::npos;
        }
        EXPECT_EQ(maskRead, c.readsMask) << c.name;
        if (maskRead) {
            EXPECT_TRUE(maskReadHeld) << c.name << ": the mask is read under the semaphore";
        }
    }
}

// The play key is first turned into another operation by the play state, and only the result is
// checked against the title's state. Checking before the remapping would let a pause off through
// in a stopped title.
TEST_F(EventMgrTest, PlayRemappedIsAdmittedAsTheOperationItBecame) {
    // Pause off is not among a stopped title's operations, play is.
    Set().playState = 3;
    // The refusal is not an error to the caller: the command still returns 0, no operation runs,
    // and one status event with all fields zero is reported.
    EXPECT_EQ(Process(MODMGR_TITLE_HDMV_MOVIE, MODMGR_PLAY, 0, MODMGR_STATE_STOPPED), 0);
    EXPECT_TRUE(Operations().empty());
    EXPECT_EQ(evdoubles::StatusEvents(), (Events{{0, 0, 0, 0}}));
    // Trick play ends at normal speed, reported as play.
    evdoubles::Reset();
    Set().playState = 5;
    // The old rate differs from 1000 so that the status event below shows which one is reported:
    // it must carry the new speed, 1000, not 4000.
    Set().playRate = 4000;
    EXPECT_EQ(Process(MODMGR_TITLE_BDJ_MOVIE, MODMGR_PLAY), 0);
    EXPECT_EQ(Operations(), (::Calls{"UOCtrlForwardPlay(1000)"}));
    EXPECT_EQ(evdoubles::StatusEvents(), (Events{{2, 1000, 0, 0}}));
}

}  // namespace
