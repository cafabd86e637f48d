// Menus of generated discs driven through playback control on every task at
// once: each interactive-graphics command reaches the real graphics decoder
// (its records are logged on their way to stream control), the decoder's
// page and selection events come back as PSR 11 and PSR 10, a refused key
// reaches the host as the prohibited event, and a page's user-operation
// mask joins the mask in force while the page is shown.
#include <functional>

#include "doubles/ig_commands_sent_impl.h"
#include "unit/core/bdrom/playctrl/playlist/playlist_rig.h"

namespace pbcplay {
namespace {

constexpr u32 kPsrButton = 10;
constexpr u32 kPsrPage = 11;
// The pages' own masks in the `menu` (page 0) and `muxed_popup` streams of the fixtures.
constexpr u64 kMenuPageMask = 0x0000100000000000;
constexpr u64 kPopupPage0Mask = 0x20;
constexpr u64 kPopupPage1Mask = 0x40;

class Menus : public PlaylistTest {
protected:
    void SetUp() override {
        ClearSentIg();
        PlaylistTest::SetUp();
    }

    // Posts the command and waits for the decoder to take its record; the
    // record as stream control got it.
    SentIg Command(const std::function<int()>& post, u32 igCommand) {
        const size_t before = SentIgOf(igCommand).size();
        EXPECT_EQ(post(), 0);
        EXPECT_TRUE(WaitUntil([&] { return SentIgOf(igCommand).size() > before; }, 10000))
            << "IG command " << igCommand << "\n"
            << Story();
        const std::vector<SentIg> sent = SentIgOf(igCommand);
        if (sent.size() <= before) return {igCommand, 0, 0, 0, -1};
        EXPECT_EQ(sent.back().result, 0) << "the decoder refused IG command " << igCommand;
        return sent.back();
    }
    bool WaitForPsr(u32 n, u32 value) {
        return WaitUntil([&] { return Psr(n) == value; }, 10000);
    }
    bool WaitForPe(u64 event) {
        return WaitUntil([&] { return !reports_.Of(Report::Pe, event).empty(); }, 60000);
    }
    static u64 PlaylistMask() {
        tagAPPINFOPLAYLIST_db* app = nullptr;
        tagPLAYITEM_db* item = nullptr;
        EXPECT_EQ(MPLSGetAppInfo(&app), 0);
        EXPECT_EQ(MPLSGetPlayItem(static_cast<u16>(Psr(7)), &item), 0);
        return app && item ? app->UO_mask_table | item->UO_mask_table : ~0ull;
    }
    static u64 MaskInForce() {
        u64 mask = 0;
        EXPECT_EQ(PlayCtrlGetUOPMaskTable(&mask), 0);
        return mask;
    }
};

// bdrom_play's playlist 1 carries the always-on `menu` in its first clip.
// Its second display set (3 s) shows page 0 again, with button 1 selected;
// the test works there, two seconds before the next epoch. Page 1 has
// buttons 10 to 12 in one overlap group (10 shown; 10's right is 11, 11's
// left is 10) and 13 to 15 in another (none shown; 10 and 13 link up and
// down).
TEST_F(Menus, TheButtonCommandsOfAnAlwaysOnMenuReachTheDecoderAndItsEventsComeBackAsPsrs) {
    ASSERT_EQ(PlayCtrlPlayPLPlayItem(1, 0), 0);
    ASSERT_TRUE(
        WaitUntil([&] { return reports_.Of(Report::Pe, PE_EVENT_IG_PAGE_ACTIVATED).size() >= 2; }, 60000))
        << Story();
    ASSERT_TRUE(WaitForPsr(kPsrButton, 1)) << Story();
    EXPECT_EQ(Psr(kPsrPage), 0u);
    EXPECT_EQ(MaskInForce(), PlaylistMask() | kMenuPageMask) << "an always-on page's mask is in force";

    const SentIg page = Command([] { return PlayCtrlSelectButtonPage(10, 1, 3); }, 9);
    EXPECT_EQ(page.argument, 10u);
    EXPECT_EQ(page.argument2, 1u);
    EXPECT_EQ(page.flag, 3);
    ASSERT_TRUE(WaitForPsr(kPsrPage, 1)) << Story();
    ASSERT_TRUE(WaitForPsr(kPsrButton, 10)) << Story();
    EXPECT_EQ(MaskInForce(), PlaylistMask()) << "page 1 masks nothing of its own";

    EXPECT_EQ(Command([] { return PlayCtrlEnableButton(11); }, 3).argument, 11u);
    Command(PlayCtrlMoveRightSelectedButton, 7);
    EXPECT_TRUE(WaitForPsr(kPsrButton, 11)) << Story();
    Command(PlayCtrlMoveLeftSelectedButton, 6);
    EXPECT_TRUE(WaitForPsr(kPsrButton, 10)) << Story();
    EXPECT_EQ(Command([] { return PlayCtrlDisableButton(11); }, 2).argument, 11u);
    Command(PlayCtrlMoveRightSelectedButton, 7);
    EXPECT_EQ(Psr(kPsrButton), 10u) << "a disabled button takes no selection";

    Command([] { return PlayCtrlEnableButton(13); }, 3);
    Command(PlayCtrlMoveDownSelectedButton, 5);
    EXPECT_TRUE(WaitForPsr(kPsrButton, 13)) << Story();
    Command(PlayCtrlMoveUpSelectedButton, 4);
    EXPECT_TRUE(WaitForPsr(kPsrButton, 10)) << Story();
    EXPECT_EQ(Command([] { return PlayCtrlSelectButtonNumber(13); }, 8).argument, 13u);
    EXPECT_TRUE(WaitForPsr(kPsrButton, 13)) << Story();
    Command(PlayCtrlResetUserTimeout, 13);

    // The activation animates the button (the engine's code 52 with the
    // decoder's activation record) and hands its commands to the navigator,
    // which reports the program's end with the same record.
    Command(PlayCtrlActivateButton, 10);
    ASSERT_TRUE(WaitUntil([] { return !SentIgOf(16).empty(); }, 10000)) << Story();
    const SentIg animate = SentIgOf(16).back();
    EXPECT_EQ(animate.result, 0);
    EXPECT_NE(animate.argument, 0u);
    ASSERT_TRUE(WaitForPlayCtrl(PLAYCTRL_EVENT_PROCESS_BOBJ)) << Story();
    const SentIg complete = Command(
        [&] { return PlayCtrlActivateButtonComplete(reinterpret_cast<void*>(animate.argument)); }, 12);
    EXPECT_EQ(complete.argument, animate.argument) << "the record goes back whole";

    EXPECT_EQ(Command([] { return PlayCtrlSelectAndActivateButtonNumber(10); }, 11).argument, 10u);
    EXPECT_TRUE(WaitForPsr(kPsrButton, 10)) << Story();
    ASSERT_TRUE(WaitUntil([] { return SentIgOf(16).size() >= 2; }, 10000)) << Story();
    ASSERT_TRUE(WaitForPlayCtrl(PLAYCTRL_EVENT_PROCESS_BOBJ, 2)) << Story();
    const uintptr_t second = SentIgOf(16).back().argument;
    Command([&] { return PlayCtrlActivateButtonComplete(reinterpret_cast<void*>(second)); }, 12);
}

TEST_F(Menus, AKeyWhileStoppedGivesTheProhibitedEventAndReachesNoDecoder) {
    ASSERT_EQ(PlayCtrlPlayPLPlayItem(1, 0), 0);
    ASSERT_TRUE(WaitForPe(PE_EVENT_IG_PAGE_ACTIVATED)) << Story();
    ASSERT_EQ(PlayCtrlStop(), 0);
    ASSERT_TRUE(WaitUntil([] { return PlayCtrlGetState() == PBC_STATE_STOPPED; })) << Story();
    ClearSentIg();
    reports_.Clear();
    ASSERT_EQ(PlayCtrlMoveUpSelectedButton(), 0);
    ASSERT_EQ(PlayCtrlPopUpOn(), 0);
    ASSERT_TRUE(WaitUntil([&] { return reports_.Of(Report::Status, USR_EVENT_PROHIBITED).size() >= 2; }))
        << Story();
    for (const Report& r : reports_.Of(Report::Status, USR_EVENT_PROHIBITED)) EXPECT_EQ(r.value, 0u);
    EXPECT_TRUE(SentIgOf(4).empty());
    EXPECT_TRUE(SentIgOf(0).empty());
}

// avpres/'s playlist 2 carries the `muxed_popup` menu in its clip's
// multiplex; its pages mask user operations of their own.
class PopupMenus : public Menus {
protected:
    std::string Tree() const override { return TreePath("avpres"); }
};

TEST_F(PopupMenus, APopUpPagesMaskIsInForceOnlyWhileThePopUpIsShown) {
    ASSERT_EQ(PlayCtrlPlayPLPlayItem(2, 0), 0);
    ASSERT_TRUE(WaitForPlayCtrl(PLAYCTRL_EVENT_PRESENTATION_START)) << Story();
    const u64 playlist = PlaylistMask();
    EXPECT_EQ(MaskInForce(), playlist);
    // The menu comes up once its composition has arrived; the decoder shows
    // it on its own task.
    ASSERT_TRUE(WaitUntil([] {
        return PlayCtrlPopUpOn() == 0 && WaitUntil([] { return PlayCtrlIsPopupOn() == 1; }, 100);
    })) << Story();
    EXPECT_EQ(SentIgOf(0).back().result, 0);
    ASSERT_TRUE(WaitForPe(PE_EVENT_IG_PAGE_ACTIVATED)) << Story();
    EXPECT_TRUE(WaitForPsr(kPsrPage, 0)) << Story();
    EXPECT_EQ(MaskInForce(), playlist | kPopupPage0Mask);

    Command([] { return PlayCtrlSelectButtonPage(4, 1, 3); }, 9);
    EXPECT_TRUE(WaitForPsr(kPsrPage, 1)) << Story();
    EXPECT_EQ(MaskInForce(), playlist | kPopupPage1Mask) << "the page shown decides";

    Command(PlayCtrlPopUpOff, 1);
    ASSERT_TRUE(WaitUntil([] { return PlayCtrlIsPopupOn() == 0; })) << Story();
    EXPECT_EQ(MaskInForce(), playlist);
}

}  // namespace
}  // namespace pbcplay
