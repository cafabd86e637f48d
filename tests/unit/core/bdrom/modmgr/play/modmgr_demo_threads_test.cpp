// The generated disc hdmv_demo/, the reference host's, played by the module
// manager as its README row promises: First Playback's intro, then the Top
// Menu's still with its two buttons (the upper one selected, the lower one a
// key away), each button's title, and every title's end back in the Top
// Menu; the pictures the planes show at the places the row gives.
#include <cstdlib>
#include <utility>

#include "decoder/standin_graphics.h"
#include "modmgr_play_rig.h"

namespace modmgrplay {
namespace {

constexpr u32 kIntro = 0, kMovie = 1, kShort = 2, kMenu = 3;

struct Rect {
    u32 x, y, w, h;
    bool Holds(u32 px, u32 py) const { return px >= x && px < x + w && py >= y && py < y + h; }
};
// Where the disc puts its pictures (its README row): the menu's buttons, the
// PG caption's bar and the text subtitles' region.
constexpr Rect kUpperButton{760, 440, 400, 100}, kLowerButton{760, 580, 400, 100};
constexpr Rect kCaption{800, 1000, 320, 40}, kTextRegion{160, 80, 1600, 160};

// What a plane shows now; empty when it cannot be read.
standin::graphics::LayerPixels Plane(bdvd_dfb_ext_layer_kind kind) {
    standin::graphics::LayerPixels pixels;
    if (!standin::graphics::ReadLayerPixels(kind, 1, &pixels)) pixels = {};
    return pixels;
}

// The fill inside a button's 4-pixel border: the state it shows.
enum class Face { Normal, Selected, Activated, Other };
Face FaceOf(const standin::graphics::LayerPixels& ig, const Rect& button) {
    const u32 cx = button.x + button.w / 2, cy = button.y + button.h / 2;
    if (cx >= ig.width || cy >= ig.height) return Face::Other;
    const u32 p = ig.at(cx, cy);
    const int r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
    if ((p >> 24) < 0x80) return Face::Other;
    if (std::abs(r - g) < 24 && std::abs(g - b) < 24 && r > 96 && r < 160) return Face::Normal;  // grey
    if (r > 192 && g > 192 && b < 64) return Face::Selected;                                     // yellow
    if (r > 192 && g < 64 && b < 64) return Face::Activated;                                     // red
    return Face::Other;
}

// Pixels with ink (not transparent) inside and outside a rectangle.
std::pair<size_t, size_t> InkAround(const standin::graphics::LayerPixels& plane, const Rect& where) {
    size_t inside = 0, outside = 0;
    for (u32 y = 0; y < plane.height; ++y)
        for (u32 x = 0; x < plane.width; ++x)
            if (plane.at(x, y) >> 24) ++(where.Holds(x, y) ? inside : outside);
    return {inside, outside};
}

class DemoDisc : public ModMgrPlay {
protected:
    std::string Tree() const override { return pbcplay::TreePath("hdmv_demo"); }

    // The text-subtitle capability the application announces: English (PSR
    // 51, position 14), the disc's text-subtitle language.
    void SetUp() override {
        ModMgrPlay::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_EQ(PbcRegSetPSR(51, 0x20000), 0);
    }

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

    // From the menu, the lower button starts title 1, whose movie presents.
    void PlayIntoTheMovie() {
        ASSERT_NO_FATAL_FAILURE(PlayToTheMenu());
        Post(MODMGR_MOVE_DOWN_SELECTED_BUTTON);
        ASSERT_TRUE(WaitUntil([] { return PsrNow(kPsrButton) == 2; })) << Story();
        Post(MODMGR_ACTIVATE_BUTTON);
        ASSERT_TRUE(WaitForSeen(PLAYCTRL_EVENT_PRESENTATION_START, kMovie)) << Story();
    }
};

TEST_F(DemoDisc, TheIntroLeadsToTheTopMenuWhoseLowerButtonStartsTheMovie) {
    ASSERT_NO_FATAL_FAILURE(PlayToTheMenu());
    EXPECT_EQ(SeenOf(PLAYCTRL_EVENT_PLAYLIST_START, kIntro).at(0).title, kModMgrFirstPlayback);
    EXPECT_EQ(SeenOf(PLAYCTRL_EVENT_PLAYLIST_COMPLETE, kIntro).size(), 1u) << "the intro played to its end";
    EXPECT_EQ(SeenOf(PLAYCTRL_EVENT_PLAYLIST_START, kMenu).at(0).title, kModMgrTopMenu);
    EXPECT_EQ(PsrNow(kPsrTitle), kModMgrTopMenu);

    ASSERT_TRUE(WaitUntil([] {
        const auto ig = Plane(bdvd_dfb_ext_layer_ig);
        return FaceOf(ig, kUpperButton) == Face::Selected && FaceOf(ig, kLowerButton) == Face::Normal;
    })) << "the page shows the upper button selected, the lower one normal";

    // Down reaches the lower button, up the upper one, down the lower again.
    for (const auto& [key, button] :
         {std::pair{MODMGR_MOVE_DOWN_SELECTED_BUTTON, 2u}, std::pair{MODMGR_MOVE_UP_SELECTED_BUTTON, 1u},
          std::pair{MODMGR_MOVE_DOWN_SELECTED_BUTTON, 2u}}) {
        Post(key);
        ASSERT_TRUE(WaitUntil([b = button] { return PsrNow(kPsrButton) == b; })) << "key " << key << Story();
    }
    ASSERT_TRUE(WaitUntil([] {
        const auto ig = Plane(bdvd_dfb_ext_layer_ig);
        return FaceOf(ig, kUpperButton) == Face::Normal && FaceOf(ig, kLowerButton) == Face::Selected;
    })) << "after down the lower button shows selected, the upper one normal";
    Post(MODMGR_ACTIVATE_BUTTON);
    ASSERT_TRUE(WaitForSeen(PLAYCTRL_EVENT_PLAYLIST_START, kMovie)) << Story();
    EXPECT_EQ(SeenOf(PLAYCTRL_EVENT_PLAYLIST_START, kMovie)[0].title, 1u);
    EXPECT_EQ(TitleType(), MODMGR_TITLE_HDMV_MOVIE);
}

// Title 1's chapters: 2 s into the feature, then the second item; at its
// end the title goes back to the Top Menu.
TEST_F(DemoDisc, TheMoviesChaptersThenItsEndReturnToTheTopMenu) {
    ASSERT_NO_FATAL_FAILURE(PlayIntoTheMovie());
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

// In the movie, subtitle stream 1 is the PG caption at the bottom and
// stream 2 the text subtitles in their region at the top: each shows alone.
TEST_F(DemoDisc, TheMoviesCaptionThenItsTextSubtitlesShowWhereTheDiscPlacesThem) {
    ASSERT_NO_FATAL_FAILURE(PlayIntoTheMovie());
    Post(MODMGR_PG_TEXTST_ENABLE, 1);
    Post(MODMGR_PG_TEXTST_CHANGE, 1);
    ASSERT_TRUE(WaitUntil([] {
        const auto [inside, outside] = InkAround(Plane(bdvd_dfb_ext_layer_pg), kCaption);
        return inside == size_t{kCaption.w} * kCaption.h && outside == 0;
    })) << "the caption's bar fills its rectangle and nothing else"
        << Story();
    Post(MODMGR_PG_TEXTST_CHANGE, 2);
    ASSERT_TRUE(WaitUntil([] {
        const auto [inside, outside] = InkAround(Plane(bdvd_dfb_ext_layer_pg), kTextRegion);
        return inside > 0 && outside == 0;
    })) << "the text subtitles' ink stays inside their region"
        << Story();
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
