// Queries of the current play item and the combined user-operation mask,
// over a playlist written by the tests' playlist writer and loaded into the
// playlist database, with the engine's state set by the test.
#include <gtest/gtest.h>

#include <vector>

#include "core/bdrom/mvplaylistdb/mvplaylistdb.h"
#include "core/bdrom/playctrl/registers/pbc_registers.h"
#include "core/bdrom/playctrl/api/playctrl_settings.h"
#include "display_doubles.h"
#include "recorders/log_capture.h"
#include "rigs/playctrl_handle_fixture.h"
#include "fixtures/mpls_fixture.h"

namespace {

// Checks what the player reports about the current play item, and how the user-operation masks are
// merged, on a two-item playlist built in memory. Playlist describes a rich first item and a bare
// second one, and SetUp loads them straight into the playlist database. The tests pick the item
// through PSR 7 and set other registers, the engine state or the scripted menu answers before they
// query. Expected numbers follow from the fields set in Playlist, so a change there moves them.
constexpr u64 kPlaylistMask = 1ull << 63;  // UO 0
// User operation n sits at bit 63 - n, so 23 lands on bit 40.
constexpr u64 kItemMask = 1ull << 40;      // UO 23, the angle change
// A bit that neither other mask uses, so each source can be recognised in the combined value.
constexpr u64 kPageMask = 1ull << 10;

mplsfix::File Playlist() {
    using namespace mplsfix;
    File f;
    f.app.uo = kPlaylistMask;
    f.app.flags = 0x80;  // access restricted
    PlayItem first;
    first.in = 0x1000;
    first.out = 0x5000;
    first.uo = kItemMask;
    first.randomAccess = 1;
    first.multiAngle = true;
    // These are the additional angles; with the item's own clip the count is 3.
    first.angles = {Angle{"00002"}, Angle{"00003"}};
    first.stn.pv = {video(0x1011, 6, 1)};
    first.stn.pg = {graphics(0x1200, 0x90, "eng"), graphics(0x1201, 0x90, "fra")};
    first.stn.pip = {graphics(0x1202, 0x90, "deu")};
    first.stn.sa = {SecAudio{.s = audio(0x1A00, 0xA1, 3, 1, "eng")}};
    // The first secondary video refers to no PiP subtitle, the second to entry 0 of the pip list.
    // The PiP selection test depends on this difference.
    first.stn.sv = {SecVideo{.s = video(0x1B00, 6, 1)}, SecVideo{.s = video(0x1B01, 6, 1), .pipRefs = {0}}};
    PlayItem second;
    second.in = 0;
    second.out = 45000;
    f.items = {first, second};
    return f;
}

class PlayItemQueries : public ::testing::Test {
protected:
    void SetUp() override {
        // An all-zero script makes the menu queries succeed without a presentation engine.
        display_doubles::Set({});
        ASSERT_EQ(MPLSCreate(), 0);
        ASSERT_EQ(MPLSLoadFromBytes(1, mplsfix::mplsFile(Playlist()), {}), 0);
        // The playlist went into the database directly, with no engine to note it, so the test
        // sets the flag itself.
        handle_->playlistLoaded = 1;
    }
    void TearDown() override {
        EXPECT_EQ(MPLSDelete(), 0);
        display_doubles::Clear();
    }
    LogCapture log_;
    PlayCtrlHandle handle_;
};

TEST_F(PlayItemQueries, CountsAndFlagsOfTheCurrentItem) {
    struct Case {
        u32 item;
        u32 angles, pg, pipPg, secondaryAudio, secondaryVideo;
    };
    // Item 0 reports 3 PiP subtitles because its two ordinary streams are counted with the single
    // PiP one. Item 1 still has one angle, its own clip, and item 7 does not exist, so its counts
    // are 0.
    for (const Case& c : {Case{0, 3, 2, 3, 1, 2}, Case{1, 1, 0, 0, 0, 0}, Case{7, 0, 0, 0, 0, 0}}) {
        SCOPED_TRACE(c.item);
        ASSERT_EQ(PlayCtrlSetPSR(7, 0xABCD0000 | c.item), 0);  // the item is the low 16 bits
        EXPECT_EQ(PlayCtrlGetNumberOfAngles(), c.angles);
        EXPECT_EQ(PlayCtrlGetNumberOfPGTextST(), c.pg);
        EXPECT_EQ(PlayCtrlGetNumberOfPipPGTextST(), c.pipPg);
        EXPECT_EQ(PlayCtrlGetNumberOfSecondaryAudio(), c.secondaryAudio);
        EXPECT_EQ(PlayCtrlGetNumberOfSecondaryVideo(), c.secondaryVideo);
    }
    EXPECT_TRUE(log_.contains("PlayCtrlGetNumberOfAngles: failed to get playitem info!"));
    EXPECT_EQ(PlayCtrlIsMPLSDBLoaded(), 1u);
}

TEST_F(PlayItemQueries, TimesAndAccessRestrictions) {
    ASSERT_EQ(PlayCtrlSetPSR(7, 0), 0);
    ASSERT_EQ(PlayCtrlSetPSR(8, 0x1800), 0);
    EXPECT_EQ(PlayCtrlGetRawPTS(), 0x1800u);
    // Play time is measured from the item's in time: 0x1800 - 0x1000 = 0x800. The duration is out
    // minus in, 0x5000 - 0x1000 = 0x4000.
    EXPECT_EQ(PlayCtrlGetPlayTime(), 0x800u);
    EXPECT_EQ(PlayCtrlGetPlayItemDuration(0), 0x4000u);
    EXPECT_EQ(PlayCtrlGetPlayItemDuration(0x10001), 45000u) << "the item is the low 16 bits";
    EXPECT_EQ(PlayCtrlGetPlayItemDuration(9), 0u);
    EXPECT_TRUE(log_.contains("PlayCtrlGetPlayItemDuration: Failed to get playitem info"));
    EXPECT_EQ(PlayCtrlIsPlayitemAcessRestricted(0), 1u);
    EXPECT_EQ(PlayCtrlIsPlayitemAcessRestricted(1), 0u);
    EXPECT_EQ(PlayCtrlIsPlaylistAcessRestricted(), 0u) << "stopped";
    // The playlist's restriction is reported only once the engine is playing, whereas the item
    // queries above answer while it is stopped.
    handle_->engineState = PBC_STATE_PLAYING;
    EXPECT_EQ(PlayCtrlIsPlaylistAcessRestricted(), 1u);
    ASSERT_EQ(PlayCtrlSetPSR(7, 9), 0);
    EXPECT_EQ(PlayCtrlGetPlayTime(), 0u);
    EXPECT_TRUE(log_.contains("PlayCtrlGetPlayTime: Failed to get playitem info"));
}

TEST_F(PlayItemQueries, PipSubtitlesFollowTheSelectedSecondaryVideo) {
    ASSERT_EQ(PlayCtrlSetPSR(7, 0), 0);
    struct Case {
        u32 psr14;
        u32 stream;
        u32 selectable;
    };
    // Bits 8 to 15 of PSR 14 pick the secondary video, counted from 1. 0x0200 is therefore the
    // second entry, whose reference 0 means PiP stream 1; stream 2 is not referred to and cannot
    // be selected.
    for (const Case& c : {
             Case{0x0200, 1, 1},                      // entry 2 lists PiP subtitle 0 (stream 1)
             Case{0x0200, 2, 0}, Case{0x0100, 1, 0},  // entry 1 lists none
             Case{0x0000, 1, 0},                      // no secondary video
             Case{0x0300, 1, 0},                      // beyond the table
             Case{0xC0000200, 0x10001, 1},            // display flags and high bits of n ignored
         }) {
        ASSERT_EQ(PlayCtrlSetPSR(14, c.psr14), 0);
        EXPECT_EQ(PlayCtrlIsPipPGTextSTSelectable(c.stream), c.selectable)
            << std::hex << c.psr14 << " " << c.stream;
    }
}

TEST_F(PlayItemQueries, MaskCombinesPlaylistItemAndShownPage) {
    handle_->igUopMask = kPageMask;
    ASSERT_EQ(PlayCtrlSetPSR(7, 0), 0);
    struct Case {
        u32 modelStatus, model, popupOn;
        bool page;
    };
    // The page's mask counts for always-on menus and for a pop-up that is on screen. In the last
    // case the model query fails, and the page is left out although the pop-up flag is 1.
    for (const Case& c : {
             Case{0, 0, 0, true},   // always-on menus
             Case{0, 1, 1, true},   // pop-up shown
             Case{0, 1, 0, false},  // pop-up not shown
             Case{1, 0, 1, false},  // model unknown
         }) {
        display_doubles::Set({.modelStatus = c.modelStatus, .model = c.model, .popupOn = c.popupOn});
        u64 mask = 0;
        ASSERT_EQ(PlayCtrlGetUOPMaskTable(&mask), 0);
        EXPECT_EQ(mask, kPlaylistMask | kItemMask | (c.page ? kPageMask : 0))
            << c.modelStatus << " " << c.model << " " << c.popupOn;
    }
    ASSERT_EQ(PlayCtrlSetPSR(7, 1), 0);
    // A pop-up model with the pop-up off drops the page mask, and item 1 has no mask of its own,
    // so only the playlist's bit remains.
    display_doubles::Set({.model = 1});
    u64 mask = 0;
    ASSERT_EQ(PlayCtrlGetUOPMaskTable(&mask), 0);
    EXPECT_EQ(mask, kPlaylistMask);
    EXPECT_EQ(PlayCtrlGetUOPMaskTable(nullptr), -2);
    EXPECT_TRUE(log_.contains("PlayCtrlGetUOPMaskTable: NULL pointer!"));
    // Items are 0 and 1, so 2 is missing; the preset 5 shows that the output is not written on
    // failure.
    ASSERT_EQ(PlayCtrlSetPSR(7, 2), 0);
    mask = 5;
    EXPECT_EQ(PlayCtrlGetUOPMaskTable(&mask), -1) << "no such play item";
    EXPECT_EQ(mask, 5u);
}

TEST_F(PlayItemQueries, StereoscopicTableOfThePlaylist) {
    EXPECT_EQ(PlayCtrlGetPlaylistSS(), 0u) << "a playlist without a stereoscopic table";
}

}  // namespace
