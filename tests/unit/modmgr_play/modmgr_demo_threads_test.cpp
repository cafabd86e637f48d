// The generated disc hdmv_demo/, the reference host's, played by the module
// manager as its README row promises: First Playback's intro, then the Top
// Menu's still with its two buttons (the upper one selected, the lower one a
// key away), each button's title, and every title's end back in the Top
// Menu. The host's own scenario (pictures of the planes) builds on this.
#include "modmgr_play_rig.h"

namespace modmgrplay {
namespace {

constexpr u32 kIntro = 0, kMovie = 1, kShort = 2, kMenu = 3;

class DemoDisc : public ModMgrPlay {
protected:
    std::string Tree() const override { return pbcplay::TreePath("hdmv_demo"); }

    // Play: the intro runs to its end, the Top Menu's playlist starts and
    // its menu page shows with button 1 selected.
    void PlayToTheMenu() {
        Post(MODMGR_PLAY);
        ASSERT_TRUE(WaitForSeen(PLAYCTRL_EVENT_PLAYLIST_START, kMenu)) << Story();
        ASSERT_TRUE(WaitUntil(
            [&] { return !reports_.Of(pbcplay::Report::Pe, PE_EVENT_IG_PAGE_ACTIVATED).empty(); }, 60000))
            << Story();
        ASSERT_TRUE(WaitUntil([] { return PsrNow(kPsrButton) == 1; })) << Story();
    }
};

TEST_F(DemoDisc, TheIntroLeadsToTheTopMenuWhoseLowerButtonStartsTheMovie) {
    ASSERT_NO_FATAL_FAILURE(PlayToTheMenu());
    EXPECT_EQ(SeenOf(PLAYCTRL_EVENT_PLAYLIST_START, kIntro).at(0).title, kModMgrFirstPlayback);
    EXPECT_EQ(SeenOf(PLAYCTRL_EVENT_PLAYLIST_COMPLETE, kIntro).size(), 1u) << "the intro played to its end";
    EXPECT_EQ(SeenOf(PLAYCTRL_EVENT_PLAYLIST_START, kMenu).at(0).title, kModMgrTopMenu);
    EXPECT_EQ(PsrNow(kPsrTitle), kModMgrTopMenu);

    // Down reaches the lower button, up the upper one, down the lower again.
    for (const auto& [key, button] :
         {std::pair{MODMGR_MOVE_DOWN_SELECTED_BUTTON, 2u}, std::pair{MODMGR_MOVE_UP_SELECTED_BUTTON, 1u},
          std::pair{MODMGR_MOVE_DOWN_SELECTED_BUTTON, 2u}}) {
        Post(key);
        ASSERT_TRUE(WaitUntil([b = button] { return PsrNow(kPsrButton) == b; })) << "key " << key << Story();
    }
    Post(MODMGR_ACTIVATE_BUTTON);
    ASSERT_TRUE(WaitForSeen(PLAYCTRL_EVENT_PLAYLIST_START, kMovie)) << Story();
    EXPECT_EQ(SeenOf(PLAYCTRL_EVENT_PLAYLIST_START, kMovie)[0].title, 1u);
    EXPECT_EQ(TitleType(), MODMGR_TITLE_HDMV_MOVIE);
}

// Title 1's chapters: 2 s into the feature, then the second item; at its
// end the title goes back to the Top Menu.
TEST_F(DemoDisc, TheMoviesChaptersThenItsEndReturnToTheTopMenu) {
    ASSERT_NO_FATAL_FAILURE(PlayToTheMenu());
    Post(MODMGR_MOVE_DOWN_SELECTED_BUTTON);
    ASSERT_TRUE(WaitUntil([] { return PsrNow(kPsrButton) == 2; })) << Story();
    Post(MODMGR_ACTIVATE_BUTTON);
    ASSERT_TRUE(WaitForSeen(PLAYCTRL_EVENT_PRESENTATION_START, kMovie)) << Story();
    Post(MODMGR_SKIP_TO_NEXT_POINT);
    ASSERT_TRUE(WaitUntil([] { return PsrNow(kPsrChapter) == 2; })) << Story();
    EXPECT_EQ(PsrNow(kPsrPlayItem), 0u);
    Post(MODMGR_SKIP_TO_NEXT_POINT);
    ASSERT_TRUE(WaitUntil([] { return PsrNow(kPsrChapter) == 3; })) << Story();
    EXPECT_EQ(PsrNow(kPsrPlayItem), 1u);

    const size_t inItem1 = Mark();
    ASSERT_TRUE(WaitForSeen(PLAYCTRL_EVENT_PLAYLIST_COMPLETE, kMovie, inItem1)) << Story();
    ASSERT_TRUE(WaitForSeen(PLAYCTRL_EVENT_PLAYLIST_START, kMenu, inItem1)) << Story();
    EXPECT_EQ(PsrNow(kPsrTitle), kModMgrTopMenu);
}

// The default button plays the short title 2, which ends in the Top Menu.
TEST_F(DemoDisc, TheUpperButtonPlaysTheShortTitleWhichEndsInTheTopMenu) {
    ASSERT_NO_FATAL_FAILURE(PlayToTheMenu());
    const size_t inMenu = Mark();
    Post(MODMGR_ACTIVATE_BUTTON);
    ASSERT_TRUE(WaitForSeen(PLAYCTRL_EVENT_PLAYLIST_START, kShort, inMenu)) << Story();
    EXPECT_EQ(SeenOf(PLAYCTRL_EVENT_PLAYLIST_START, kShort, inMenu)[0].title, 2u);
    ASSERT_TRUE(WaitForSeen(PLAYCTRL_EVENT_PLAYLIST_COMPLETE, kShort, inMenu)) << Story();
    ASSERT_TRUE(WaitForSeen(PLAYCTRL_EVENT_PLAYLIST_START, kMenu, inMenu)) << Story();
    EXPECT_EQ(PsrNow(kPsrTitle), kModMgrTopMenu);
}

}  // namespace
}  // namespace modmgrplay
