// Subtitle changes on a playing playlist of the avpres/ disc, through the
// whole engine with the paced stand-in: what the PG plane shows after a
// switch between the PG caption and the text subtitles, after display off
// and on, and after a text-subtitle style change; and that a style change
// waits while the text subtitles prefill.
#include <atomic>

#include "core/bdrom/playctrl/engine/pbc_handle.h"
#include "pe/pe_iconfig/windows/pe_iconfig_subpic.h"
#include "runtime/attached_thread.h"
#include "unit/core/bdrom/playctrl/playlist/playlist_rig.h"
#include "unit/pe/pe_consumer_bdrom/plane_readback.h"

namespace pbcplay {
namespace {

using bdromrig::Inked;

constexpr u32 kFeature = 1;
constexpr u32 kCaption = 1;        // PG eng: a white 320 x 40 bar at (800, 1000), 0.5 s to 5 s
constexpr u32 kTextSubtitles = 3;  // dialogs 0.5-1.5 s, 2-3.5 s, 4-5 s in a box from y 880
constexpr u32 kDisplayOn = 1u << 31;
constexpr u32 kEveryTextLanguage = 0x10000;
constexpr u32 kTextSubtitleInput = 3;

// What the PG plane shows: ink inside the caption's bar, ink elsewhere, and
// the top row of any ink.
struct Seen {
    size_t inBar = 0;
    size_t outside = 0;
    u32 top = 0xFFFFFFFF;
};

Seen Look(const std::string& name) {
    const pngfile::Rgba plane = bdromrig::Plane(bdvd_dfb_ext_layer_pg, name);
    Seen s;
    for (u32 y = 0; y < plane.height; ++y)
        for (u32 x = 0; x < plane.width; ++x) {
            if ((plane.pixels[y * plane.width + x] & 0xFF) == 0) continue;
            const bool bar = x >= 800 && x < 1120 && y >= 1000 && y < 1040;
            ++(bar ? s.inBar : s.outside);
            if (y < s.top) s.top = y;
        }
    return s;
}

std::string Text(const Seen& s) {
    return "bar " + std::to_string(s.inBar) + " outside " + std::to_string(s.outside) + " top " +
           std::to_string(s.top);
}

class SubtitleOnPlane : public PlaylistTest {
protected:
    std::string Tree() const override { return TreePath("avpres"); }

    void Play(u32 subtitle) {
        ASSERT_EQ(PbcRegSetPSR(30, kEveryTextLanguage), 0);
        ASSERT_EQ(PbcRegSetPSR(2, kDisplayOn | subtitle), 0);
        ASSERT_EQ(PlayCtrlPlayPLPlayItem(kFeature, 0), 0);
    }
    // Looks at the plane until it shows what is asked for.
    bool LookUntil(const std::function<bool(const Seen&)>& wanted, Seen* seen, u32 msec = 20000) {
        return WaitUntil(
            [&] {
                *seen = Look("poll");
                return wanted(*seen);
            },
            msec);
    }
};

constexpr size_t kBar = 320u * 40u;

bool CaptionShown(const Seen& s) { return s.inBar == kBar && s.outside == 0; }
bool TextShown(const Seen& s) { return s.outside > 0; }

// PG caption to text subtitles and back: neither leaves a pixel on the
// plane once the other is presented. The text's glyphs cross the bar's rows
// but never fill it.
TEST_F(SubtitleOnPlane, ASwitchBetweenPgAndTextSubtitlesLeavesNoStalePixels) {
    Play(kCaption);
    Seen s;
    ASSERT_TRUE(LookUntil(CaptionShown, &s)) << Text(s) << Story();

    ASSERT_EQ(PlayCtrlSubtitleChange(kTextSubtitles), 0) << log_.text();
    EXPECT_EQ(Psr(2), kDisplayOn | 0x0FFF0000u | kTextSubtitles);
    s = Look("text_first");
    EXPECT_LT(s.inBar, kBar / 2) << "the caption stays: " << Text(s);
    ASSERT_TRUE(LookUntil(TextShown, &s)) << Text(s) << Story();
    EXPECT_LT(s.inBar, kBar / 2) << Text(s);

    ASSERT_EQ(PlayCtrlSubtitleChange(kCaption), 0) << log_.text();
    EXPECT_EQ(Psr(2) & 0xFFF, kCaption);
    s = Look("pg_first");
    EXPECT_EQ(s.outside, 0u) << "the dialog stays: " << Text(s);
    EXPECT_TRUE(s.inBar == 0 || s.inBar == kBar) << Text(s);
    const auto changes = reports_.Of(Report::PlayCtrl, PLAYCTRL_EVENT_PG_TEXTST_CHANGE);
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].value, kTextSubtitles);
    EXPECT_EQ(changes[1].value, kCaption);
}

TEST_F(SubtitleOnPlane, DisplayOffHidesTheCaptionAndOnShowsItAgain) {
    Play(kCaption);
    Seen s;
    ASSERT_TRUE(LookUntil(CaptionShown, &s)) << Text(s) << Story();

    ASSERT_EQ(PlayCtrlSubtitleDisplayOff(), 0);
    EXPECT_EQ(Psr(2) & kDisplayOn, 0u);
    s = Look("off");
    EXPECT_EQ(s.inBar + s.outside, 0u) << Text(s);
    ASSERT_EQ(PlayCtrlSubtitleDisplayOn(), 0);
    EXPECT_NE(Psr(2) & kDisplayOn, 0u);
    ASSERT_TRUE(LookUntil(CaptionShown, &s, 2000)) << Text(s) << Story();
    EXPECT_EQ(reports_.Of(Report::PlayCtrl, PLAYCTRL_EVENT_SUBTITLE_OFF).size(), 1u);
    EXPECT_EQ(reports_.Of(Report::PlayCtrl, PLAYCTRL_EVENT_SUBTITLE_ON).size(), 1u);
}

// User style 1 moves the text 100 rows up.
TEST_F(SubtitleOnPlane, ATextSubtitleStyleChangeMovesTheDialogs) {
    Play(kTextSubtitles);
    Seen s;
    ASSERT_TRUE(LookUntil(TextShown, &s)) << Text(s) << Story();
    const u32 plainTop = s.top;
    EXPECT_EQ(PlayCtrlGetNumberOfTextSubtitleStyles(), 2u);
    ASSERT_EQ(PlayCtrlTextSubtitleStyleChange(1), 0) << log_.text();
    EXPECT_EQ(Psr(12), 1u);
    u32 style = 0;
    EXPECT_EQ(PEiConfigureGetTextSTUserStyle(pe_, &style), 0u);
    EXPECT_EQ(style, 1u);
    ASSERT_TRUE(LookUntil([&](const Seen& v) { return TextShown(v) && v.top + 50 < plainTop; }, &s))
        << "plain top " << plainTop << ", " << Text(s) << Story();
}

// While the text subtitles prefill, a style change is not even sent to the
// engine: it goes once the prefill is over.
TEST_F(SubtitleOnPlane, AStyleChangeWaitsWhileTheTextSubtitlesPrefill) {
    Play(kTextSubtitles);
    Seen s;
    ASSERT_TRUE(LookUntil(TextShown, &s)) << Text(s) << Story();
    tagPBC_HANDLE* handle = PbcGetHandle();
    ASSERT_NE(handle, nullptr);
    handle->prefillPending[kTextSubtitleInput] = 1;
    std::atomic<int> result{1};
    {
        AttachedThread change("style change", [&] { result = PlayCtrlTextSubtitleStyleChange(2); });
        OS_TaskDelayMsec(500);
        EXPECT_FALSE(change.done()) << "the change did not wait";
        EXPECT_NE(Psr(12), 2u);
        handle->prefillPending[kTextSubtitleInput] = 0;
    }
    EXPECT_EQ(result.load(), 0);
    EXPECT_EQ(Psr(12), 2u);
}

}  // namespace
}  // namespace pbcplay
