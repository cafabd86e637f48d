// Settings applied while stopped: the language registers, force-2D against a
// stand-in display, the stereoscopic output-mode rules, and the state and
// stereoscopic queries.
#include <gtest/gtest.h>

#include <vector>

#include "core/bdrom/playctrl/registers/pbc_registers.h"
#include "core/bdrom/playctrl/api/playctrl_settings.h"
#include "display_doubles.h"
#include "recorders/log_capture.h"
#include "recorders/os_leak_check.h"
#include "rigs/playctrl_handle_fixture.h"

namespace {

// Exercises the settings calls and queries with no playback running: tests write engineState and
// other handle fields directly, then compare return values, registers and log lines. Display
// answers come from display_doubles, whose state lives outside the fixture and is therefore set
// before each test and cleared after it. PSR 23 carries what the display can do and PSR 22 the
// output mode with the subtitle alignment bits, and several queries are derived from these two.
class Settings : public ::testing::Test {
protected:
    void SetUp() override { display_doubles::Set({}); }
    void TearDown() override { display_doubles::Clear(); }
    OsLeakCheck leaks_;
    LogCapture log_;
    PlayCtrlHandle handle_;
};

// Setters answer -1, but several queries answer an ordinary value instead: 4 for the aligned
// subtitle is also what PSR 22 = 0x2 gives with an engine, so a caller cannot tell the two apart.
TEST(SettingsWithoutEngine, AnswerTheirNoEngineValues) {
    LogCapture log;
    EXPECT_EQ(PlayCtrlSetAudioLanguage(0x656E67), -1);
    EXPECT_EQ(PlayCtrlSetTitleType(1), -1);
    EXPECT_EQ(PlayCtrlSetForce2D(0), -1);
    EXPECT_EQ(PlayCtrlSetOutputMode(1, 1), -1);
    EXPECT_EQ(PlayCtrlConfigVideo(), -1);
    char buffer[4];
    EXPECT_EQ(PlayCtrlReadFile("/mnt/cdrom/BDMV/index.bdmv", buffer, 4, 0, 3), -1);
    EXPECT_EQ(PlayCtrlGetState(), 0u);
    EXPECT_EQ(PlayCtrlGetPlayRate(), 0);
    EXPECT_EQ(PlayCtrlGet3DEnabled(), -1);
    EXPECT_EQ(PlayCtrlGetOutputMode(), 1u);
    EXPECT_EQ(PlayCtrlGetAlignedSubtitle(), 4u);
    EXPECT_EQ(PlayCtrlGetPlaylistSS(), 1u);
    u32 flag = 0;
    EXPECT_EQ(PlayCtrlGetPrefillIGFlag(&flag), -1);
    u64 mask = 0;
    EXPECT_EQ(PlayCtrlGetUOPMaskTable(&mask), -1);
    EXPECT_EQ(PlayCtrlGetNumberOfAngles(), 0u);
    EXPECT_TRUE(log.contains("PlayCtrlSetForce2D: playback control engine not created!"));
    EXPECT_TRUE(log.contains("PlayCtrlGetUOPMaskTable: playback control engine not created!"));
}

TEST_F(Settings, LanguagesGoToTheirRegisters) {
    EXPECT_EQ(PlayCtrlSetAudioLanguage(0x656E67), 0);
    EXPECT_EQ(PlayCtrlSetSubtitleLanguage(0x667261), 0);
    EXPECT_EQ(PlayCtrlSetMenuLanguage(0x646575), 0);
    EXPECT_EQ(Psr(16), 0x656E67u);
    EXPECT_EQ(Psr(17), 0x667261u);
    EXPECT_EQ(Psr(18), 0x646575u);
    EXPECT_EQ(PlayCtrlSetTitleType(1), 0);
    // The title type is kept in the handle, so the check goes there and not to a register.
    EXPECT_EQ(handle_->interactiveTitle, 1u);
}

TEST_F(Settings, Force2DOffTakesTheDisplayCapability) {
    // Expected PSR 23 is the size in bits 8 and up, with bit 0 from capability bit 1, bit 1 from
    // capability bit 2, and bit 2 set when capability bit 3 is clear. Capability 0x5 with size 40
    // gives 0x2800 + 0x2 + 0x4 = 0x2806. Capability 0 is separate and gives only bit 3.
    struct Case {
        u32 capability;
        u32 size;
        u32 psr23;
    };
    for (const Case& c : {
             Case{0x3, 100, 0x6405},  // size << 8; bit 0 from bit 1; bit 2 as bit 3 is clear
             Case{0x0, 100, 0x6408},  // no 3D display
             Case{0xF, 255, 0xFF03},
             Case{0x9, 0, 0x0000},
             Case{0x5, 40, 0x2806},
         }) {
        SCOPED_TRACE(c.capability);
        display_doubles::Set({.capability = c.capability, .maxHorizontalSize = c.size});
        // Force-2D is already 0 here, yet the call must ask the display again and rewrite PSR 23;
        // skipping an unchanged setting would fail from the second case on.
        ASSERT_EQ(PlayCtrlSetForce2D(0), 0);
        EXPECT_EQ(Psr(23), c.psr23);
        EXPECT_EQ(PlayCtrlGetForce2D(), 0u);
    }
}

TEST_F(Settings, Force2DOnHidesTheDisplayAndOnlyWhileStopped) {
    display_doubles::Set({.capability = 0x3, .maxHorizontalSize = 100});
    ASSERT_EQ(PlayCtrlSetForce2D(0), 0);
    // The held state is refused here too, although PlayCtrlSetOutputMode accepts it. A refusal
    // must leave both the flag and PSR 23 as they were.
    for (u32 state : {PBC_STATE_PAUSED, PBC_STATE_PLAYING, PBC_STATE_HELD}) {
        handle_->engineState = state;
        EXPECT_EQ(PlayCtrlSetForce2D(1), -1) << state;
        EXPECT_EQ(PlayCtrlGetForce2D(), 0u);
        EXPECT_EQ(Psr(23), 0x6405u);
    }
    EXPECT_TRUE(log_.contains("PlayCtrlSetForce2D: playback must be stopped to change force-2D mode!"));
    handle_->engineState = PBC_STATE_STOPPED;
    ASSERT_EQ(PlayCtrlSetForce2D(1), 0);
    EXPECT_EQ(PlayCtrlGetForce2D(), 1u);
    EXPECT_EQ(Psr(23), 0u);
}

TEST_F(Settings, Force2DFailsWhenTheDisplayCannotBeAsked) {
    // A marker that neither display answer would produce, so the last check proves PSR 23 is
    // written only after both queries have succeeded.
    ASSERT_EQ(PlayCtrlSetPSR(23, 0x1234), 0);
    display_doubles::Set({.capabilityStatus = 1});
    EXPECT_EQ(PlayCtrlSetForce2D(0), -1);
    EXPECT_TRUE(log_.contains("PlayCtrlSetForce2D: failed to get display 3d capabilites!"));
    display_doubles::Set({.capability = 0x3, .sizeStatus = 1});
    EXPECT_EQ(PlayCtrlSetForce2D(0), -1);
    EXPECT_TRUE(log_.contains("PlayCtrlSetForce2D: failed to get max 3d horizontal size!"));
    EXPECT_EQ(Psr(23), 0x1234u);
}

TEST_F(Settings, OutputModeRules) {
    struct Case {
        u32 state;
        u8 force2D;
        u32 mode;
        int result;
        u32 psr22;  // from 0x6 (aligned-subtitle bits set), or 0x7 for the refusals
    };
    for (const Case& c : {
             Case{PBC_STATE_STOPPED, 0, 1, 0, 0x7},
             Case{PBC_STATE_HELD, 0, 1, 0, 0x7},
             Case{PBC_STATE_STOPPED, 1, 1, 0, 0x6},  // forced to flat
             Case{PBC_STATE_STOPPED, 0, 0, 0, 0x6},
             Case{PBC_STATE_PAUSED, 0, 0, -1, 0x7},
             Case{PBC_STATE_PLAYING, 0, 0, -1, 0x7},
         }) {
        SCOPED_TRACE(testing::Message()
                     << "state " << c.state << " force " << int(c.force2D) << " mode " << c.mode);
        handle_->engineState = c.state;
        handle_->force2D = c.force2D;
        // Refusals ask for mode 0 and so start from 0x7: a write that slipped through would clear
        // bit 0 and show 0x6. Accepted calls start from 0x6 and must keep bits 1 and 2, so mode 1
        // gives 0x7.
        ASSERT_EQ(PlayCtrlSetPSR(22, c.result == 0 ? 0x6 : 0x7), 0);
        // Under force-2D a request for mode 1 still returns 0; only the log and bit 0 of PSR 22
        // tell that it was not honoured.
        EXPECT_EQ(PlayCtrlSetOutputMode(c.mode, 1), c.result);
        EXPECT_EQ(Psr(22), c.psr22);
        EXPECT_EQ(PlayCtrlGetOutputMode(), c.psr22 & 1);
    }
    EXPECT_TRUE(log_.contains("PlayCtrlSetOutputMode: Force to 2D display"));
    EXPECT_TRUE(log_.contains("PlayCtrlSetOutputMode: playback must be stopped to change output mode!"));
}

TEST_F(Settings, PlayRateStillAndRepeatFollowTheHandle) {
    struct Case {
        u32 state;
        u32 rate;
        u32 backward;
        i32 expected;
    };
    // The rate is stored unsigned with a separate direction flag, and the query joins them: 2000
    // with backward set gives -2000. Stopped and held give 0 whatever rate is stored, while paused
    // still reports it.
    for (const Case& c : {Case{PBC_STATE_PLAYING, 1000, 0, 1000}, Case{PBC_STATE_PLAYING, 2000, 1, -2000},
                          Case{PBC_STATE_PAUSED, 1, 0, 1}, Case{PBC_STATE_STOPPED, 1000, 0, 0},
                          Case{PBC_STATE_HELD, 1000, 1, 0}}) {
        handle_->engineState = c.state;
        handle_->playRate = c.rate;
        handle_->playBackward = c.backward;
        EXPECT_EQ(PlayCtrlGetPlayRate(), c.expected) << c.state << " " << c.rate;
        EXPECT_EQ(PlayCtrlGetState(), c.state);
    }
    handle_->stillCountdown = kPbcInfiniteStill;
    EXPECT_EQ(PlayCtrlIsStillOn(), 1u);
    handle_->stillCountdown = 0;
    EXPECT_EQ(PlayCtrlIsStillOn(), 0u);
    // Only the low part is reported: 0x1203 gives 0x03.
    handle_->repeatMode = 0x1203;
    EXPECT_EQ(PlayCtrlGetRepeatMode(), 0x03u);
    // One pending entry, here not the first, is enough to raise the flag.
    handle_->prefillPending[2] = 1;
    u32 flag = 0;
    EXPECT_EQ(PlayCtrlGetPrefillIGFlag(&flag), 0);
    EXPECT_EQ(flag, 1u);
    EXPECT_EQ(PlayCtrlGetPrefillIGFlag(nullptr), -2);
}

TEST_F(Settings, StereoscopicQueries) {
    struct Case {
        u32 psr22;
        u32 aligned;
    };
    // The answers are not PSR 22 bits passed through: bit 1 alone gives 4, bit 2 alone gives 2,
    // and both together give 3.
    for (const Case& c : {Case{0x0, 0}, Case{0x2, 4}, Case{0x4, 2}, Case{0x7, 3}}) {
        ASSERT_EQ(PlayCtrlSetPSR(22, c.psr22), 0);
        EXPECT_EQ(PlayCtrlGetAlignedSubtitle(), c.aligned) << c.psr22;
    }
    struct Capability {
        u32 player;
        u32 display;
        u32 expected;
    };
    // Bit 0 is needed in both PSR 24 and PSR 23. A display value of 0x6400 has a size but no bit
    // 0, so it does not count.
    for (const Capability& c : {Capability{1, 1, 1}, Capability{1, 0x6400, 0}, Capability{0, 1, 0}}) {
        ASSERT_EQ(PlayCtrlSetPSR(24, c.player), 0);
        ASSERT_EQ(PlayCtrlSetPSR(23, c.display), 0);
        EXPECT_EQ(PlayCtrlGet3DCapability(), c.expected);
    }
    handle_->playlistIs3D = 1;
    EXPECT_EQ(PlayCtrlGet3DEnabled(), 0) << "stopped";
    handle_->engineState = PBC_STATE_PLAYING;
    EXPECT_EQ(PlayCtrlGet3DEnabled(), 1);
    display_doubles::Set({.popupOn = 1});
    EXPECT_EQ(PlayCtrlIsPopupOn(), 1u);
    handle_->engineState = PBC_STATE_STOPPED;
    EXPECT_EQ(PlayCtrlIsPopupOn(), 0u) << "stopped";
}

}  // namespace
