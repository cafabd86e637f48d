// Pop-up menus in flat and stereoscopic output: when the play item asks for
// a fixed offset during pop-ups the menu adds B-B requester 1 and moves a
// stereoscopic subtitle to one plane; closing it, or the decoder's selection
// time-out, takes both back. Refusals and failures leave B-B as it was.
#include <string>

#include "core/bdrom/playctrl/engine/pbc_commands.h"
#include "core/bdrom/playctrl/ig/pbc_ig.h"
#include "igctl_fixture.h"

namespace {

using igdoubles::IgRecord;
using igdoubles::SubtitleChange;
using igfix::IgCtlTest;
using Names = std::vector<std::string>;

// Requesters are bits of videoBBFlags, so several can ask for B-B at once: with both of these
// present the flags read 2 | 1 = 3, and B-B has no requester left when they read 0.
constexpr u8 kPopupRequester = 1;
constexpr u8 kTrickRequester = 2;

// The tests call the pop-up functions directly on the handle and compare the names recorded by
// igdoubles, in order, with what is expected. Setting B-B and taking it back both show up as the
// same two SSConfig calls, so videoBBFlags is checked as well to tell which state was reached.
class Popup : public IgCtlTest {
protected:
    // Stereoscopic output on a player that presents stereoscopic PG,
    // subtitle stream `subtitle` in PSR 2, play item 0.
    void Stereo(bool fixedOffset, u32 subtitle = 1) {
        Load(igfix::StereoPopupFile(fixedOffset));
        SetPsr(igfix::kPsrStereoStatus, igfix::kStereoOutput);
        SetPsr(igfix::kPsrStereoCapability, igfix::kStereoPgCapability);
        // Bit 31 is set beside the stream number, so stream 1 is stored as 0x80000001. The
        // recorded subtitle change is still expected to carry the plain number 1.
        SetPsr(igfix::kPsrSubtitle, 1u << 31 | subtitle);
        SetPsr(igfix::kPsrPlayItem, 0);
        // The output mode comes from the scripted answer, so the registers above are not enough by
        // themselves. Replacing the whole script after this call loses the setting.
        igdoubles::script().ssMode = 1;
    }
    // This returns a copy; a test that wants to empty the record must clear igdoubles::calls()
    // itself.
    static Names Calls() { return igdoubles::calls(); }
    static std::vector<SubtitleChange> Subtitles() { return igdoubles::subtitleChanges(); }
};

const Names kBBBegins = {"SSConfig 0", "SSConfig 1"};
// The subtitle in PSR 2, alignment from PSR 22, forced.
const std::vector<SubtitleChange> kOnePlaneAgain = {{1, 4, 1}};

// "IG 0" is the command that opens the menu and "IG 1" the one that closes it. A subtitle is
// selected here, so the missing "Subtitle 1" comes from the flat output and not from having no
// stream.
TEST_F(Popup, InFlatOutputOnlyTheMenuCommandIsSent) {
    Load(igfix::StereoPopupFile(true));  // the flag alone does not make B-B
    SetPsr(igfix::kPsrSubtitle, 1);
    EXPECT_EQ(PbcIGPopUpOn(h(), 0, 0, 0), 0);
    EXPECT_EQ(PbcIGPopUpOff(h(), 0, 0, 0), 0);
    EXPECT_EQ(Calls(), (Names{"IG 0", "IG 1"}));
    EXPECT_EQ(h()->videoBBFlags, 0);
}

// The default subtitle is the stereoscopic pair, which would move to one plane if B-B were set;
// its absence from the calls shows that the move depends on the flag too.
TEST_F(Popup, WithoutTheFixedOffsetFlagStereoscopicOutputKeepsItsPresentation) {
    Stereo(false);
    EXPECT_EQ(PbcIGPopUpOn(h(), 0, 0, 0), 0);
    EXPECT_EQ(Calls(), (Names{"IG 0"}));
    EXPECT_EQ(h()->videoBBFlags, 0);
}

TEST_F(Popup, WithTheFixedOffsetFlagTheMenuShowsTheBaseViewAndTheSubtitleOnOnePlane) {
    struct Case {
        const char* what;
        u32 subtitle;
        bool presentedAgain;  // only a stereoscopic pair moves to one plane
    };
    // Stream 1 is the case that has two views to merge. Streams 2 and 4095 must get B-B on the
    // planes without a second presentation of the subtitle.
    const Case cases[] = {
        {"stereoscopic pair", 1, true}, {"offset sequence", 2, false}, {"no subtitle", 4095, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The record would otherwise still hold the previous case's calls. Stereo() follows the
        // reset so that its ssMode is in the script when the menu opens.
        igdoubles::Reset();
        Stereo(true, c.subtitle);
        ASSERT_EQ(PbcIGPopUpOn(h(), 0, 0, 0), 0);
        Names on = kBBBegins;
        if (c.presentedAgain) on.push_back("Subtitle 1");
        on.push_back("IG 0");
        EXPECT_EQ(Calls(), on) << "B-B and the subtitle come before the menu";
        EXPECT_EQ(h()->videoBBFlags, kPopupRequester);
        EXPECT_EQ(Subtitles(), c.presentedAgain ? kOnePlaneAgain : std::vector<SubtitleChange>{});

        // Emptied so that the lists below hold the closing calls alone.
        igdoubles::calls().clear();
        igdoubles::subtitleChanges().clear();
        ASSERT_EQ(PbcIGPopUpOff(h(), 0, 0, 0), 0);
        // Closing begins with the menu: the command goes out first, then the planes get their two
        // views back, and the subtitle is presented last.
        Names off = {"IG 1", "SSConfig 0", "SSConfig 1"};
        if (c.presentedAgain) off.push_back("Subtitle 1");
        EXPECT_EQ(Calls(), off);
        EXPECT_EQ(h()->videoBBFlags, 0);
        EXPECT_EQ(Subtitles(), c.presentedAgain ? kOnePlaneAgain : std::vector<SubtitleChange>{});
    }
}

// The flags go 2, 3, 2. Closing must clear its own bit alone; writing 0 would end B-B for a
// requester that still needs it. Subtitle 2 is used so that no subtitle call mixes into the list.
TEST_F(Popup, ClosingTheMenuLeavesAnotherRequestersBBInForce) {
    Stereo(true, 2);
    h()->videoBBFlags = kTrickRequester;
    ASSERT_EQ(PbcIGPopUpOn(h(), 0, 0, 0), 0);
    EXPECT_EQ(h()->videoBBFlags, kTrickRequester | kPopupRequester);
    ASSERT_EQ(PbcIGPopUpOff(h(), 0, 0, 0), 0);
    EXPECT_EQ(h()->videoBBFlags, kTrickRequester);
    EXPECT_EQ(Calls(), (Names{"IG 0", "IG 1"})) << "B-B was in force throughout";
}

// No "IG 1" is expected: the menu has already gone by itself, so the restore undoes the
// presentation without sending a close command.
TEST_F(Popup, TheRestoreAfterTheMenusTimeOutTakesTheStereoscopicSettingsBack) {
    Stereo(true);
    ASSERT_EQ(PbcIGPopUpOn(h(), 0, 0, 0), 0);
    igdoubles::calls().clear();
    EXPECT_EQ(PbcIGPopUpRestoreSSSettings(h()), 0);
    EXPECT_EQ(h()->videoBBFlags, 0);
    EXPECT_EQ(Calls(), (Names{"SSConfig 0", "SSConfig 1", "Subtitle 1"}));
}

// A refusal is not an error to the caller: both calls return 0, and the refusals show in the
// Prohibited() count, one for each call.
TEST_F(Popup, WhileStoppedTheMenuIsProhibited) {
    Stereo(true);
    h()->engineState = PBC_STATE_STOPPED;
    EXPECT_EQ(PbcIGPopUpOn(h(), 0, 0, 0), 0);
    EXPECT_EQ(PbcIGPopUpOff(h(), 0, 0, 0), 0);
    EXPECT_EQ(Prohibited(), 2u);
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(h()->videoBBFlags, 0);
}

// Opening needs the STN table to decide about B-B, so it fails before any call is made. Closing
// sends its command before the table is looked up, so it can still succeed.
TEST_F(Popup, WithoutAPlaylistDatabaseTheMenuCannotComeUpButItCanGo) {
    ASSERT_EQ(MPLSDelete(), 0);
    EXPECT_EQ(PbcIGPopUpOn(h(), 0, 0, 0), -1);
    EXPECT_TRUE(log_.contains("PbcIGPopUpOn(): Could not retrieve STN table for SS")) << log_.text();
    EXPECT_TRUE(Calls().empty());
    // The close is sent; the restore's failure is not the command's.
    EXPECT_EQ(PbcIGPopUpOff(h(), 0, 0, 0), 0);
    EXPECT_EQ(Calls(), (Names{"IG 1"}));
    EXPECT_TRUE(log_.contains("PbcIGPopUpRestoreSSSettings(): Could not retrieve STN table for SS"));
    // Called directly, the restore returns the failure that PbcIGPopUpOff() swallowed above.
    EXPECT_EQ(PbcIGPopUpRestoreSSSettings(h()), -1);
    // Puts back the database deleted at the start, so that one exists again when the test ends.
    ASSERT_EQ(MPLSCreate(), 0);
}

TEST_F(Popup, AFailedStepOfTheMenusStartLeavesNoBBRequest) {
    struct Case {
        const char* what;
        igdoubles::Script script;
        const char* logged;
        Names calls;
    };
    // Each script sets ssMode itself, because it later replaces the one Stereo() filled in.
    const igdoubles::Script failingSubtitle{.ssMode = 1, .subtitleResult = -1};
    const igdoubles::Script failingIg{.igResult = -1, .ssMode = 1};
    const igdoubles::Script failingPlanes{.ssMode = 1, .ssConfigResult = 1};
    // The expected calls show how far the start got and what was undone. A failure on the first
    // plane stops at once, with nothing to take back. A failed subtitle undoes the two planes but
    // not the subtitle. A refused menu undoes both planes and the subtitle.
    const Case cases[] = {
        {"B-B cannot be set", failingPlanes, "PbcIGPopUpOn(): Failed to set video B-B", {"SSConfig 0"}},
        {"the subtitle cannot move to one plane",
         failingSubtitle,
         "PbcIGPopUpOn(): Failed to set PG to 1 plane",
         {"SSConfig 0", "SSConfig 1", "Subtitle 1", "SSConfig 0", "SSConfig 1"}},
        {"stream control refuses the menu",
         failingIg,
         "PbcIGPopUpOn: Failed to send IG command 0",
         {"SSConfig 0", "SSConfig 1", "Subtitle 1", "IG 0", "SSConfig 0", "SSConfig 1", "Subtitle 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        igdoubles::Reset();
        log_.clear();
        Stereo(true, 1);
        // Must come after Stereo(), which writes to the script.
        igdoubles::script() = c.script;
        EXPECT_EQ(PbcIGPopUpOn(h(), 0, 0, 0), -1);
        EXPECT_TRUE(log_.contains(c.logged)) << log_.text();
        EXPECT_EQ(Calls(), c.calls);
        EXPECT_EQ(h()->videoBBFlags, 0);
    }
}

TEST_F(Popup, AFailedCloseKeepsTheMenusBB) {
    Stereo(true);
    ASSERT_EQ(PbcIGPopUpOn(h(), 0, 0, 0), 0);
    // Set after the menu is up, so that the close fails and not the opening.
    igdoubles::script().igResult = -1;
    EXPECT_EQ(PbcIGPopUpOff(h(), 0, 0, 0), -1);
    EXPECT_EQ(h()->videoBBFlags, kPopupRequester) << "the menu is still shown";
}

TEST_F(Popup, TheRestoreReportsTheStepThatFailed) {
    Stereo(true);
    ASSERT_EQ(PbcIGPopUpOn(h(), 0, 0, 0), 0);
    igdoubles::script().subtitleResult = -1;
    // B-B is released before the subtitle is presented again, so the flags reach 0 even though the
    // call returns -1.
    EXPECT_EQ(PbcIGPopUpRestoreSSSettings(h()), -1);
    EXPECT_TRUE(log_.contains("PbcIGPopUpRestoreSSSettings(): Failed to reset PG")) << log_.text();
    EXPECT_EQ(h()->videoBBFlags, 0);
}

}  // namespace
