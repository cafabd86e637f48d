// The pointer checks every play and set-system command starts with, and the
// few commands that never look at their command.
#include "navsys_fixture.h"

namespace navsys {
namespace {

// Feeds null pointers to each handler in one table and checks the -3 result, the message carrying
// the handler's name, and that no playback call was made. A second test runs the commands that
// ignore their command pointer, to show that null is fine there.
struct Handler {
    const char* name;
    NavCmdHandler handler;
    // False for handlers that work without a command; the null-command check is skipped for them,
    // since they would carry on and act.
    bool readsCommand;
};

const Handler kHandlers[] = {
    {"NavCmdPlayPL", NavCmdPlayPL, true},
    {"NavCmdPlayPLatPI", NavCmdPlayPLatPI, true},
    {"NavCmdPlayPLatMK", NavCmdPlayPLatMK, true},
    {"NavCmdTerminatePL", NavCmdTerminatePL, false},
    {"NavCmdLinkPI", NavCmdLinkPI, true},
    {"NavCmdLinkMK", NavCmdLinkMK, true},
    {"NavCmdStillOn", NavCmdStillOn, false},
    {"NavCmdStillOff", NavCmdStillOff, false},
    {"NavCmdSetStream", NavCmdSetStream, true},
    {"NavCmdSetNVTimer", NavCmdSetNVTimer, true},
    {"NavCmdSetButtonPage", NavCmdSetButtonPage, true},
    {"NavCmdEnableButton", NavCmdEnableButton, true},
    {"NavCmdDisableButton", NavCmdDisableButton, true},
    {"NavCmdSetSecondaryStream", NavCmdSetSecondaryStream, true},
    {"NavCmdPopupMenuOff", NavCmdPopupMenuOff, true},
    {"NavCmdSetOutputMode", NavCmdSetOutputMode, true},
    {"NavCmdSetStreamSS", NavCmdSetStreamSS, true},
};

using PointerChecks = NavSysTest;

TEST_F(PointerChecks, ANullHandleOrCommandIsRefusedBeforeAnythingIsDone) {
    // An all-zero command is enough, because the handle is checked before any operand.
    const tagMVOBJ_NAV_COMMAND cmd = Cmd(0);
    u32 status = 0;
    for (const Handler& h : kHandlers) {
        SCOPED_TRACE(h.name);
        Reset();
        log_.clear();
        EXPECT_EQ(h.handler(nullptr, &cmd, &status), -3);
        EXPECT_TRUE(log_.contains(std::string(h.name) + ": Invalid handle!")) << log_.text();
        if (h.readsCommand) {
            EXPECT_EQ(h.handler(proc_.get(), nullptr, &status), -3);
            EXPECT_TRUE(log_.contains(std::string(h.name) + ": Invalid command pointer!")) << log_.text();
        }
        EXPECT_EQ(Calls(), Calls_{});
    }
}

TEST_F(PointerChecks, TerminateAndStillRunWithoutACommand) {
    // The still commands are refused outside a button program, so the state has to be set first.
    proc_->state = CMDPROC_STATE_BUTTON;
    EXPECT_EQ(NavCmdStillOn(proc_.get(), nullptr, nullptr), 0);
    EXPECT_EQ(NavCmdStillOff(proc_.get(), nullptr, nullptr), 0);
    // On success TerminatePL returns 7 rather than 0, after stopping playback.
    EXPECT_EQ(NavCmdTerminatePL(proc_.get(), nullptr, nullptr), 7);
    EXPECT_EQ(Calls(), (Calls_{"sem:StillOn", "sem:StillOff", "sem:Stop"}));
}

}  // namespace
}  // namespace navsys
