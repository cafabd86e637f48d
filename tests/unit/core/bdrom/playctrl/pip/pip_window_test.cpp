// The picture-in-picture window: its size from the two resolutions, the
// aspect ratios and the scale code, its position converted to output pixels,
// the block and entry of the PiP metadata that apply, and what is done when
// the window does not move.
#include "os/os.h"
#include "pip_fixture.h"

using namespace pipfix;
using pipdoubles::Rect;

namespace {

// Item 0 over clip 00051 (1080p). Secondary video 1: 1080p on sub-path 0
// (clip 00053, 16:9); 2: 480p on sub-path 1 (clip 00052, 4:3); 3: 720p in
// the item's own multiplex (clip 00051, 16:9).
File Playlist(std::vector<PipBlock> blocks, u16 items = 1) {
    Stn stn;
    stn.pv = {Video1080()};
    // The position in this list is one less than the stream number in PSR 14. The sub-path
    // argument of the first two decides which clip supplies their aspect ratio.
    stn.sv = {{SecondaryVideo(6, 0)}, {SecondaryVideo(3, 1)}, {onSubPath(video(0x1011, 5, 1), 3, 0)}};
    File f;
    f.items.clear();
    // The items are identical, so a different result between two items can only come from the item
    // numbers in the metadata blocks.
    for (u16 i = 0; i < items; ++i) f.items.push_back(Item("00051", 63240, 288465, stn));
    f.paths = {SubPath{6, false, {Spi("00053", 63240, 198373)}},
               SubPath{5, false, {Spi("00052", 63240, 153329)}}};
    // Without blocks the extension is left out altogether, which is a different case from a block
    // that has no entries. The two lead to different log messages.
    if (!blocks.empty()) f.ext = std::vector<ExtEntry>{{1, 1, pipMetadata(blocks)}};
    return f;
}

// The stream id counts from zero: a block for stream 1 in PSR 14 is made with id 0.
PipBlock Block(u16 item, u8 streamId, u8 timeline, std::vector<PipEntry> entries) {
    PipBlock b;
    b.item = item;
    b.secondaryVideo = streamId;
    b.timeline = timeline;
    b.entries = std::move(entries);
    return b;
}

class PipWindow : public PipTest {
protected:
    // Only the clips are loaded here, because their aspect ratios serve every case. Each test
    // loads its own playlist before it places a window.
    void SetUp() override {
        PipTest::SetUp();
        LoadPipClips();
    }
    // Places the window for secondary video `stream` of item `item`.
    void Place(u32 stream, u16 item = 0, u32 time = 63240, u32 flag = 1, u16 subPlayItem = 0) {
        // PSR 14 is overwritten on each call with the audio stream at 255 and both displays on. A
        // test that needs other bits sets the register itself and calls pbcplctrlConfigPiPWindow
        // directly.
        SetPsr(kPsr14, Psr14(stream));
        pbcplctrlConfigPiPWindow(&*h_, item, subPlayItem, time, flag);
    }
    static Rect Placed() {
        // EXPECT_FALSE does not leave the function, so the next line must guard against back() on
        // an empty list. The rectangle of -1 matches no expected placement.
        EXPECT_FALSE(record().scalings.empty());
        return record().scalings.empty() ? Rect{-1, -1, -1, -1} : record().scalings.back().destination;
    }
    // Whether the last call on the primary plane showed it.
    static int PrimaryShown() {
        // -1 means that no call named plane 1, which keeps "never touched" apart from "hidden", 0.
        int shown = -1;
        for (auto [plane, visible] : record().planeVisible)
            if (plane == 1) shown = static_cast<int>(visible);
        return shown;
    }
};

TEST_F(PipWindow, SizeFromResolutionsAspectsAndScale) {
    struct Case {
        const char* what;
        u32 stream;
        u8 scale;
        u16 x, y;
        u8 sourceAspect;
        Rect expected;
        int primaryShown;
        u8 shownByWindow;
    };
    // The scale codes used are 1 for no scaling, 2 half, 3 a quarter, 4 one and a half and 5 full
    // screen. A 4:3 picture 480 high is 640 wide over a 16:9 feature, so code 4 gives 960 x 720.
    // Full screen gives 1440 x 1080 at x (1920 - 1440) / 2 = 240, and the 77 from the metadata is
    // ignored.
    for (const Case& c : {
             Case{"same resolution, half", 1, 2, 100, 50, 3, {100, 50, 960, 540}, 1, 0},
             Case{"same resolution, full screen", 1, 5, 0, 0, 3, {0, 0, 1920, 1080}, 1, 1},
             Case{"4:3 480p over 16:9, none", 2, 1, 0, 0, 3, {0, 0, 640, 480}, 1, 0},
             Case{"4:3 480p over 16:9, quarter", 2, 3, 8, 8, 3, {8, 8, 160, 120}, 1, 0},
             Case{"4:3 480p over 16:9, one and a half", 2, 4, 0, 0, 3, {0, 0, 960, 720}, 1, 0},
             // Pillarbox: centred, the primary picture hidden behind it.
             Case{"4:3 480p over 16:9, full screen", 2, 5, 77, 0, 3, {240, 0, 1440, 1080}, 0, 1},
             // 853.33 wide: the size is made even.
             Case{"4:3 480p over 4:3", 2, 1, 0, 0, 2, {0, 0, 852, 480}, 1, 0},
             Case{"16:9 720p in the multiplex, half", 3, 2, 0, 0, 3, {0, 0, 640, 360}, 1, 0},
         }) {
        SCOPED_TRACE(c.what);
        pipdoubles::Reset();
        // The value 3 goes with a 16:9 feature and 2 with a 4:3 one. Over a 4:3 feature the 4:3
        // clip keeps the full 853.33 width instead of 640.
        h_->sourceAspectRatio = c.sourceAspect;
        // The entry is stamped 0, so it is in force at the default time 63240 that Place passes.
        Load(Playlist({Block(0, static_cast<u8>(c.stream - 1), 1, {{0, c.x, c.y, c.scale}})}));
        Place(c.stream);
        EXPECT_EQ(Placed(), c.expected);
        EXPECT_EQ(record().scalings.back().plane, 0u);
        EXPECT_EQ(record().scalings.back().source, Rect{});
        EXPECT_EQ(PrimaryShown(), c.primaryShown);
        // The flag follows the full-screen code and not the primary plane's visibility: it is 1
        // both when the window covers the screen and when the pillarbox hides the primary picture.
        EXPECT_EQ(h_->videoPlaneShownByWindow, c.shownByWindow);
        EXPECT_EQ(h_->pipWindowShown, 1u);
    }
}

// An unknown code does not stop the placement. The result equals that of code 1, 640 x 480 at the
// position in the metadata.
TEST_F(PipWindow, AnInvalidScaleCodeIsLoggedAndUsedWithoutAFactor) {
    Load(Playlist({Block(0, 1, 1, {{0, 0, 0, 9}})}));
    LogCapture log;
    Place(2);
    EXPECT_TRUE(log.contains("pbcplctrlPiPSize: invalid PiP scaling mode 9"));
    EXPECT_EQ(Placed(), (Rect{0, 0, 640, 480}));
    EXPECT_EQ(h_->videoPlaneShownByWindow, 0);
}

TEST_F(PipWindow, PositionAndSizeGoThroughTheGraphicsRectanglesToOutputPixels) {
    struct Case {
        const char* what;
        u32 outputWidth, outputHeight;
        float screen[4];
        Rect expected;
    };
    // One load serves both cases, since resetting the doubles does not touch the playlist
    // database.
    Load(Playlist({Block(0, 0, 1, {{0, 64, 48, 2}})}));
    // The window is (64, 48) with 960 x 540 on a 1920 x 1080 feature. At 1280 x 720 everything
    // shrinks by two thirds, and x 42.67 becomes 42. With the graphics rectangle at 0.125 and 0.75
    // of the width, x is 240 + 64 * 0.75 = 288 and the width 960 * 0.75 = 720, while the vertical
    // values stay.
    for (const Case& c : {Case{"720p output", 1280, 720, {0, 0, 1, 1}, {42, 32, 640, 360}},
                          Case{"graphics in the middle three quarters",
                               1920,
                               1080,
                               {0.125f, 0, 0.75f, 1},
                               {288, 48, 720, 540}}}) {
        SCOPED_TRACE(c.what);
        pipdoubles::Reset();
        script().outputWidth = c.outputWidth;
        script().outputHeight = c.outputHeight;
        std::copy(c.screen, c.screen + 4, script().graphicsScreen);
        Place(1);
        EXPECT_EQ(Placed(), c.expected);
    }
}

TEST_F(PipWindow, LumaKeyingComesFromTheBlock) {
    PipBlock b = Block(0, 0, 1, {{0, 0, 0, 2}});
    b.lumaKey = true;
    b.upperLimit = 16;
    Load(Playlist({b}));
    Place(1);
    ASSERT_EQ(record().lumaKeys.size(), 1u);
    EXPECT_EQ(record().lumaKeys[0].first, 1u);
    // The middle byte is the block's upper limit. The outer two are the same when keying is off,
    // as the next test shows.
    EXPECT_EQ(record().lumaKeys[0].second, (std::vector<u8>{0, 16, 255}));
}

TEST_F(PipWindow, ASizeAskedForInPsr14FillsTheScreenWithoutMetadata) {
    Load(Playlist({}));
    // The shift binds before the |, so this sets bit 24 on top of the usual value: 0xC00001FF
    // becomes 0xC10001FF. With that bit the missing metadata is no obstacle, whereas Psr14(1)
    // alone places nothing.
    SetPsr(kPsr14, Psr14(1) | 1u << 24);
    pbcplctrlConfigPiPWindow(&*h_, 0, 0, 63240, 1);
    EXPECT_EQ(Placed(), (Rect{0, 0, 1920, 1080}));
    EXPECT_EQ(h_->videoPlaneShownByWindow, 1);
    ASSERT_EQ(record().lumaKeys.size(), 1u);
    EXPECT_EQ(record().lumaKeys[0].first, 0u);
    EXPECT_EQ(record().lumaKeys[0].second, (std::vector<u8>{0, 0, 255}));
}

TEST_F(PipWindow, TheLastBlockForTheStreamAtOrBeforeTheItemApplies) {
    struct Case {
        u16 item;
        u32 stream;
        int x;  // -1: nothing placed
    };
    // Stream 1 has blocks at items 0 and 2, and stream 2 has one at item 1. A block stays in force
    // for later items until the next one for the same stream: item 1 still uses x 10 and item 3
    // uses x 20. Stream 2 has nothing at item 0, because its block starts later, and stream 3 has
    // no block at all.
    Load(Playlist(
        {Block(0, 0, 1, {{0, 10, 0, 2}}), Block(2, 0, 1, {{0, 20, 0, 2}}), Block(1, 1, 1, {{0, 30, 0, 1}})},
        4));
    for (const Case& c : {Case{0, 1, 10}, Case{1, 1, 10}, Case{2, 1, 20}, Case{3, 1, 20}, Case{0, 2, -1},
                          Case{1, 2, 30}, Case{3, 2, 30}, Case{0, 3, -1}}) {
        SCOPED_TRACE(testing::Message() << "item " << c.item << " stream " << c.stream);
        pipdoubles::Reset();
        // The capture is made anew for each case, so a message logged by an earlier one cannot
        // satisfy the check.
        LogCapture log;
        Place(c.stream, c.item);
        if (c.x < 0) {
            EXPECT_TRUE(log.contains("pbcplctrlConfigPiPWindow: pip metadata does not match"));
            EXPECT_TRUE(record().scalings.empty());
            EXPECT_TRUE(record().lumaKeys.empty());
        } else {
            EXPECT_EQ(Placed().x, c.x);
        }
    }
}

TEST_F(PipWindow, TheEntryInForceAtTheTimeAndTheTimeLineOfTheBlock) {
    struct Case {
        u8 timeline;
        u32 time, asyncTime, flag;
        int x;  // -1: nothing placed
    };
    // The x values 2, 4 and 6 tell which entry was chosen. Time 2500 takes the entry stamped 2000,
    // time 9000 keeps the last, and time 500, before the first stamp, still takes the first.
    const std::vector<PipEntry> entries{{1000, 2, 0, 2}, {2000, 4, 0, 2}, {3000, 6, 0, 2}};
    for (const Case& c :
         {Case{1, 500, 0, 1, 2}, Case{1, 1000, 0, 1, 2}, Case{1, 2500, 0, 1, 4}, Case{1, 9000, 0, 1, 6},
          // The PiP's own time line: its time when the caller
          // gave the playlist's.
          Case{2, 500, 2500, 1, 4}, Case{2, 500, 2500, 0, 2},
          // The playlist's time line: never by the PiP's time.
          Case{3, 2500, 500, 1, 4}, Case{3, 2500, 500, 0, -1}}) {
        SCOPED_TRACE(testing::Message()
                     << "timeline " << int{c.timeline} << " time " << c.time << " flag " << c.flag);
        pipdoubles::Reset();
        // The handle lives through all the cases, so the flag is cleared here. Otherwise a window
        // placed earlier would leave it at 1 and the check for an unplaced window would fail.
        h_->pipWindowShown = 0;
        h_->asyncPipTime = c.asyncTime;
        Load(Playlist({Block(0, 0, c.timeline, entries)}));
        // The flag says whose time is passed: 1 for the playlist's, 0 for the PiP's own. A type 2
        // block then reads asyncPipTime with flag 1 and the passed time with flag 0, while a type
        // 3 block accepts only flag 1.
        Place(1, 0, c.time, c.flag);
        if (c.x < 0) {
            EXPECT_TRUE(record().scalings.empty());
            EXPECT_TRUE(record().lumaKeys.empty());
            EXPECT_EQ(h_->pipWindowShown, 0u);
        } else {
            EXPECT_EQ(Placed().x, c.x);
        }
    }
}

TEST_F(PipWindow, AnUnmovedWindowIsNotScaledAgainNorWaitedFor) {
    Load(Playlist({Block(0, 0, 1, {{0, 100, 50, 2}})}));
    const u32 before = OS_GetTicks();
    Place(1);
    ASSERT_EQ(record().scalings.size(), 1u);
    // Ticks are microseconds, so 20000 is 20 ms. The unsigned difference stays right even if the
    // counter wraps between the two readings.
    EXPECT_GE(OS_GetTicks() - before, 20000u) << "the engine is given 20 ms to apply the coordinates";

    // The record alone is emptied. A full reset would also clear the scripted PiP area, and the
    // second placement would then look like a move.
    pipdoubles::record() = {};
    h_->pipWindowShown = 0;
    const u32 again = OS_GetTicks();
    Place(1);
    EXPECT_TRUE(record().scalings.empty());
    EXPECT_LT(OS_GetTicks() - again, 20000u);
    // Skipping the scaling does not skip the rest: the luma key is set again, the primary plane is
    // shown and the window is marked as shown.
    EXPECT_EQ(record().lumaKeys.size(), 1u);
    EXPECT_EQ(PrimaryShown(), 1);
    EXPECT_EQ(h_->pipWindowShown, 1u);
}

TEST_F(PipWindow, LeavingFullScreenShowsThePrimaryPlaneBeforeTheWindowShrinks) {
    // Both entries sit at (0, 0), so only the size changes, from full screen at time 0 to half at
    // time 1000.
    Load(Playlist({Block(0, 0, 1, {{0, 0, 0, 5}, {1000, 0, 0, 2}})}));
    Place(1, 0, 0);
    EXPECT_EQ(h_->videoPlaneShownByWindow, 1);
    // The handle must keep videoPlaneShownByWindow at 1 from the first placement, as that is the
    // state being left.
    pipdoubles::record() = {};
    Place(1, 0, 1000);
    EXPECT_EQ(h_->videoPlaneShownByWindow, 0);
    // The PiP plane is hidden and the primary shown before the scaling, so the shrinking window
    // never uncovers an empty screen. The fifth call, after the keying, changes visibility once
    // more.
    const std::vector<std::string> expected{"SetVideoPlaneVisible", "SetVideoPlaneVisible",
                                            "ScaleSourceWindowToDestination", "SetLumaKeying",
                                            "SetVideoPlaneVisible"};
    EXPECT_EQ(record().order, expected);
    ASSERT_GE(record().planeVisible.size(), 2u);
    EXPECT_EQ(record().planeVisible[0], (std::pair<u32, u32>{0, 0}));
    EXPECT_EQ(record().planeVisible[1], (std::pair<u32, u32>{1, 1}));
}

TEST_F(PipWindow, WithoutTheClipsAspectThePipCountsAsWide) {
    // The 4:3 clip cannot be bound: for a sub-play-item the sub path does
    // not have, and once the clip information is gone. The window is
    // placed all the same, as 16:9.
    Load(Playlist({Block(0, 1, 1, {{0, 0, 0, 1}})}));
    {
        LogCapture log;
        // Sub path 1 has a single sub-play-item, number 0, so number 5 finds no clip. The width is
        // then 480 * 16 / 9 = 853.33, made even as 852, instead of the 640 that the clip's own 4:3
        // would give.
        Place(2, 0, 63240, 1, 5);
        EXPECT_TRUE(log.contains("pbcplctrlConfigPiPWindow: Failed to load clip info"));
        EXPECT_EQ(Placed(), (Rect{0, 0, 852, 480}));
    }
    // The reset returns the scripted area to zeros. The rectangle is the same as before, so
    // without this it would count as unmoved and no scaling would be recorded.
    pipdoubles::Reset();
    ASSERT_EQ(ClpInfoMgrUnload(), 0);
    LogCapture log;
    Place(2);
    EXPECT_TRUE(log.contains("pbcplctrlConfigPiPWindow: Failed to load clip info"));
    EXPECT_EQ(Placed(), (Rect{0, 0, 852, 480}));
}

TEST_F(PipWindow, NothingIsPlacedWhenWhatItNeedsCannotBeRead) {
    struct Case {
        const char* what;
        std::vector<PipBlock> blocks;
        u32 psr14;
        u16 item;
        u32 outputStatus, rectsStatus;
        const char* logged;
    };
    const std::vector<PipBlock> one{Block(0, 0, 1, {{0, 0, 0, 2}})};
    for (const Case& c : {
             // Every case spoils one input and leaves the others usable, so the logged message
             // shows which check stopped the placement. Here item 3 is asked of a playlist that
             // holds one.
             Case{"no play item", one, Psr14(1), 3, 0, 0,
                  "pbcplctrlConfigPiPWindow: failed to get playitem info"},
             Case{"no output size", one, Psr14(1), 0, 1, 0,
                  "pbcplctrlConfigPiPWindow: failed to get output resolution"},
             Case{"no secondary video in PSR 14", one, Psr14(0), 0, 0, 0,
                  "pbcplctrlConfigPiPWindow: Invalid video resolution"},
             Case{"a stream beyond the table", one, Psr14(4), 0, 0, 0,
                  "pbcplctrlConfigPiPWindow: Invalid video resolution"},
             Case{"no metadata",
                  {},
                  Psr14(1),
                  0,
                  0,
                  0,
                  "pbcplctrlConfigPiPWindow: pip metadata does not exist"},
             Case{"a block without entries",
                  {Block(0, 0, 1, {})},
                  Psr14(1),
                  0,
                  0,
                  0,
                  "pbcplctrlConfigPiPWindow: pip metadata does not match"},
             Case{"no graphics rectangles", one, Psr14(1), 0, 0, 1,
                  "pbcplctrlConfigPiPWindow: PEiConfigureGetGraphicsRects failed"},
         }) {
        SCOPED_TRACE(c.what);
        pipdoubles::Reset();
        script().outputStatus = c.outputStatus;
        script().rectsStatus = c.rectsStatus;
        // Cleared so that the final check proves this call did not mark the window as shown.
        h_->pipWindowShown = 0;
        Load(Playlist(c.blocks));
        SetPsr(kPsr14, c.psr14);
        LogCapture log;
        pbcplctrlConfigPiPWindow(&*h_, c.item, 0, 63240, 1);
        EXPECT_TRUE(log.contains(c.logged)) << log.text();
        EXPECT_TRUE(record().scalings.empty());
        EXPECT_TRUE(record().lumaKeys.empty());
        EXPECT_EQ(h_->pipWindowShown, 0u);
    }
}

TEST_F(PipWindow, AVideoFormatWithoutAResolutionPlacesNothing) {
    File f = Playlist({Block(0, 0, 1, {{0, 0, 0, 2}})});
    // The primary video's format is the one changed. The secondary stream and its metadata are
    // still valid, so the size fails on the feature's resolution alone.
    f.items[0].stn.pv = {video(0x1011, 8, 1)};  // 2160p
    Load(f);
    LogCapture log;
    Place(1);
    EXPECT_TRUE(log.contains("pbcplctrlConfigPiPWindow: Invalid video resolution"));
    EXPECT_TRUE(record().scalings.empty());
}

}  // namespace
