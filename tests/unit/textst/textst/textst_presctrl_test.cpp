// The presentation controller's drawing, palettes and releases, called
// directly on a hand-built module handle: the palette conversion, the show
// modes, region positions with user styles and stereoscopic offsets,
// erasing, and the operations without a controller.
#include <gtest/gtest.h>

#include <functional>

#include "recorders/log_capture.h"
#include "textst_presctrl_rig.h"

namespace {

using namespace presctrl;

// ---- palette conversion ---------------------------------------------------------

struct PaletteRow {
    const char* name;
    // 0 selects the BT.601 matrix. 1 and the stray value 7 expect the same BT.709 white, so an
    // unknown value falls to BT.709 instead of failing.
    u32 colorSpace;
    u8 y, cr, cb, t;
    // Premultiplied by alpha: the half-alpha row's 253 becomes 253 * 128 / 255 = 126.996, rounded
    // to 127, and a transparent entry is zero in its colours too.
    DFBColor want;  // a, r, g, b
};

// Worked by hand from the two matrices: each channel truncated toward zero,
// limited to a byte, then premultiplied with rounding.
const PaletteRow kPaletteRows[] = {
    {"BT.601 opaque white", 0, 235, 128, 128, 255, {255, 253, 253, 253}},
    {"BT.601 black", 0, 16, 128, 128, 255, {255, 0, 0, 0}},
    {"BT.601 transparent", 0, 235, 128, 128, 0, {0, 0, 0, 0}},
    {"BT.601 truncated, not rounded", 0, 100, 128, 128, 255, {255, 97, 97, 97}},
    {"BT.601 half alpha", 0, 235, 128, 128, 128, {128, 127, 127, 127}},
    {"BT.601 limited at both ends", 0, 255, 240, 16, 255, {255, 254, 229, 52}},
    {"BT.709 opaque white", 1, 235, 128, 128, 255, {255, 254, 252, 253}},
    {"BT.709 black, G below zero", 1, 16, 128, 128, 255, {255, 0, 0, 0}},
    {"BT.709 transparent", 1, 235, 128, 128, 0, {0, 0, 0, 0}},
    {"any other colour space is BT.709", 7, 235, 128, 128, 255, {255, 254, 252, 253}},
};

// Reads one entry, passing a count of 1 and the index as the offset. If the read fails, the zeroed
// colour comes back, so the caller's comparison runs on transparent black after the failure logged
// here.
DFBColor Entry(IDirectFBPalette* palette, u32 index) {
    DFBColor c{};
    EXPECT_EQ(palette->GetEntries(palette, &c, 1, index), DFB_OK);
    return c;
}

// DFBColor is a plain C struct with no comparison operator. As an array, gtest can compare it and
// print the four numbers on a mismatch.
std::array<int, 4> Argb(const DFBColor& c) { return {c.a, c.r, c.g, c.b}; }

// One rig can serve the whole table because each row rewrites entry 7 completely, alpha included,
// so nothing of the row before is left in the value compared.
TEST(TextSTPresCtrlPalette, ConvertsEachRowByItsColourSpace) {
    Rig rig;
    for (const PaletteRow& row : kPaletteRows) {
        SCOPED_TRACE(row.name);
        // The definition carries only a length and bytes, so the colour space has to be on the
        // module handle before the load.
        rig.info.colorSpace = row.colorSpace;
        // One entry is five bytes: the palette index, then Y, Cr, Cb and T. Cr comes before Cb,
        // and swapping them would go unnoticed in the rows where both are 128.
        const u8 entry[] = {7, row.y, row.cr, row.cb, row.t};
        const tag_TextSTPaletteDef def{sizeof entry, entry};
        ASSERT_EQ(TextSTPresCtrlLoadPalette(&def, rig.info.palette), 0);
        EXPECT_EQ(Argb(Entry(rig.info.palette, 7)), Argb(row.want));
    }
}

// Entries the definition does not name keep their colours, and bytes that
// do not make a whole entry are not read.
TEST(TextSTPresCtrlPalette, ChangesOnlyTheNamedEntries) {
    Rig rig;
    // 13 bytes make two whole entries, for 9 and 10, and leave three bytes that begin a third for
    // 11. The load has to stop after the second.
    const u8 entries[] = {9, 16, 128, 128, 255, 10, 235, 128, 128, 255, 11, 235, 128};
    const tag_TextSTPaletteDef def{sizeof entries, entries};
    IDirectFBPalette* target = nullptr;
    DFBPaletteDescription d{};
    // Only the size is given and none of the rig's inks, so the red and green found at entries 1
    // and 2 below must have come through the load.
    d.flags = DPDESC_SIZE;
    d.size = kTextSTPaletteEntries;
    ASSERT_EQ(rig.dfb->CreatePalette(rig.dfb, &d, &target), DFB_OK);
    ASSERT_EQ(TextSTPresCtrlLoadPalette(&def, target), 0);
    // Read from the module palette, written to the given one.
    EXPECT_EQ(Argb(Entry(target, kInkA)), Argb(kRed));
    EXPECT_EQ(Argb(Entry(target, kInkB)), Argb(kGreen));
    EXPECT_EQ(Argb(Entry(target, 9)), Argb({255, 0, 0, 0}));
    EXPECT_EQ(Argb(Entry(target, 10)), Argb({255, 253, 253, 253}));
    // Transparent black is what the module palette holds at 11. Had the three leftover bytes been
    // converted, a colour or an alpha could show here.
    EXPECT_EQ(Argb(Entry(target, 11)), Argb({0, 0, 0, 0}));
    EXPECT_EQ(Argb(Entry(rig.info.palette, 10)), Argb({0, 0, 0, 0})) << "the module palette changed";
    // The rig releases just its own palette, so this one has to go back before the rig's
    // destructor closes DirectFB.
    target->Release(target);
}

TEST(TextSTPresCtrlPalette, SetsTheModulePaletteOnBothViews) {
    Rig rig(true);
    ASSERT_EQ(TextSTPresCtrlSetPalette(rig.info.palette), 0);
    for (IDirectFBSurface* view : {rig.info.firstView, rig.info.secondView}) {
        // GetPalette hands out a reference to the view's own palette, which has to be released in
        // each pass.
        IDirectFBPalette* own = nullptr;
        ASSERT_EQ(view->GetPalette(view, &own), DFB_OK);
        EXPECT_EQ(Argb(Entry(own, kInkA)), Argb(kRed));
        EXPECT_EQ(Argb(Entry(own, kInkB)), Argb(kGreen));
        own->Release(own);
    }
}

// ---- drawing ------------------------------------------------------------------------

struct ModeRow {
    u32 mode;
    bool forcedDrawn;
    bool otherDrawn;
    // Whether the layer's flip count rises during the display call. A picture drawn without a flip
    // stays in the back buffer and cannot be read from the plane.
    bool flips;
};

// Region 0 is forced, region 1 is not.
TEST(TextSTPresCtrlDisplay, ShowModesDrawForcedAllOrNothing) {
    const ModeRow rows[] = {{TEXTST_SHOW_FORCED, true, false, true},
                            {TEXTST_SHOW_ALL, true, true, true},
                            {TEXTST_SHOW_NONE, false, false, false}};
    for (const ModeRow& row : rows) {
        SCOPED_TRACE(row.mode);
        // A new rig for each row, because a display in TEXTST_SHOW_NONE keeps the last flipped
        // picture: on a shared rig the third row would still find the regions of the second.
        Rig rig;
        // The regions are found by colour in the plane read back, so the views need the palette
        // that turns the inks into red and green.
        ASSERT_EQ(TextSTPresCtrlSetPalette(rig.info.palette), 0);
        tag_TextSTCompInfo* comp =
            rig.Comp({{.style = 0, .forced = 1, .ink = kInkA}, {.style = 1, .forced = 0, .ink = kInkB}});
        rig.info.showMode = row.mode;
        const u32 flips = rig.Flips();
        EXPECT_EQ(TextSTPresCtrlDisplayDPS(comp), 0);
        EXPECT_EQ(rig.Flips() > flips, row.flips);
        const pngfile::Rgba plane = rig.Plane();
        EXPECT_EQ(BoxOf(plane, Rgba(kRed)), (row.forcedDrawn ? Box{kRegion0X, kRegion0Y, 200, 50} : Box{}));
        EXPECT_EQ(BoxOf(plane, Rgba(kGreen)), (row.otherDrawn ? Box{kRegion1X, kRegion1Y, 200, 50} : Box{}));
        // Displaying does not give the composition back. The rig's destructor releases just
        // info.shownComposition and then expects the free blocks and bitmap bytes of the start, so
        // a composition made here must be released here.
        EXPECT_EQ(TextSTPresCtrlReleaseCompInfo(comp), 0);
    }
}

// Mode 2 clears the back buffer but shows nothing new: the last flipped
// picture stays.
TEST(TextSTPresCtrlDisplay, ShowModeNoneLeavesThePlaneAsItWas) {
    Rig rig;
    ASSERT_EQ(TextSTPresCtrlSetPalette(rig.info.palette), 0);
    tag_TextSTCompInfo* shown = rig.Comp({{.style = 0, .ink = kInkA}});
    tag_TextSTCompInfo* next = rig.Comp({{.style = 1, .ink = kInkB}});
    // Puts red on the visible buffer first; without it the later check that the old picture stayed
    // would have nothing to find.
    ASSERT_EQ(TextSTPresCtrlDisplayDPS(shown), 0);
    rig.info.showMode = TEXTST_SHOW_NONE;
    // Counted after the first display, which flips itself.
    const u32 flips = rig.Flips();
    ASSERT_EQ(TextSTPresCtrlDisplayDPS(next), 0);
    EXPECT_EQ(rig.Flips(), flips);
    const pngfile::Rgba plane = rig.Plane();
    EXPECT_EQ(BoxOf(plane, Rgba(kRed)), (Box{kRegion0X, kRegion0Y, 200, 50}));
    EXPECT_EQ(BoxOf(plane, Rgba(kGreen)), Box{});
    EXPECT_EQ(TextSTPresCtrlReleaseCompInfo(shown), 0);
    EXPECT_EQ(TextSTPresCtrlReleaseCompInfo(next), 0);
}

struct PositionRow {
    const char* name;
    bool stereo;
    // With 0 here the offset of 5 is ignored and both views show the region at the same x.
    u8 offsetsValid;
    // Direction 0 moves the region right in the first view and left in the second; 1 swaps the
    // two.
    u8 direction;
    u32 offset;
    // Index into the region style's user styles. The rig's set counts one user style, so 0 applies
    // its deltas and 1 is past the count and changes nothing.
    u8 userStyle;
    // With user style 0 and an offset of 5 in direction 0, the first view has x = 100 + 30 + 5 =
    // 135, the second 100 + 30 - 5 = 125, and both y = 900 - 40 = 860. The 0 for secondX in rows
    // without stereo is a filler that is not compared.
    int firstX, secondX, y;
};

TEST(TextSTPresCtrlDisplay, RegionsLandAtTheirStyleUserStyleAndOffset) {
    const PositionRow rows[] = {
        {"region style position", false, 0, 0, 0, kTextSTNoUserStyle, kRegion0X, 0, kRegion0Y},
        {"offset 5 direction 0", true, 1, 0, 5, kTextSTNoUserStyle, kRegion0X + 5, kRegion0X - 5, kRegion0Y},
        {"offset 5 direction 1", true, 1, 1, 5, kTextSTNoUserStyle, kRegion0X - 5, kRegion0X + 5, kRegion0Y},
        {"offsets not valid", true, 0, 0, 5, kTextSTNoUserStyle, kRegion0X, kRegion0X, kRegion0Y},
        {"user style deltas", false, 0, 0, 0, 0, kRegion0X + 30, 0, kRegion0Y - 40},
        {"user style and offset", true, 1, 0, 5, 0, kRegion0X + 35, kRegion0X + 25, kRegion0Y - 40},
        {"a user style the set lacks", false, 0, 0, 0, 1, kRegion0X, 0, kRegion0Y},
    };
    for (const PositionRow& row : rows) {
        SCOPED_TRACE(row.name);
        // The second view's surface is opened in the rig's constructor, so stereo cannot be
        // switched on for a rig that already exists.
        Rig rig(row.stereo);
        rig.info.regionOffsetsValid = row.offsetsValid;
        rig.info.userStyle = row.userStyle;
        ASSERT_EQ(TextSTPresCtrlSetPalette(rig.info.palette), 0);
        tag_TextSTCompInfo* comp = rig.Comp(
            {{.style = 0, .w = 40, .h = 20, .offsetDirection = row.direction, .offsetValue = row.offset}});
        ASSERT_EQ(TextSTPresCtrlDisplayDPS(comp), 0);
        EXPECT_EQ(BoxOf(rig.Plane(1), Rgba(kRed)), (Box{row.firstX, row.y, 40, 20}));
        if (row.stereo) {
            EXPECT_EQ(BoxOf(rig.Plane(2), Rgba(kRed)), (Box{row.secondX, row.y, 40, 20}));
        }
        EXPECT_EQ(TextSTPresCtrlReleaseCompInfo(comp), 0);
    }
}

// A region style reference past the set's count names no style: the dialog
// is refused before anything is drawn.
TEST(TextSTPresCtrlDisplay, RefusesARegionStyleBeyondTheSet) {
    Rig rig;
    LogCapture log;
    // The set has two region styles, so 2 is the first reference out of range. Region 0 is valid
    // on purpose: one bad region refuses the whole dialog.
    tag_TextSTCompInfo* comp = rig.Comp({{.style = 0}, {.style = 2}});
    const u32 flips = rig.Flips();
    EXPECT_EQ(TextSTPresCtrlDisplayDPS(comp), -1);
    EXPECT_TRUE(log.contains("TextSTPresCtrlDisplayDPS: Invalid region style, dps # = 0!"));
    EXPECT_EQ(rig.Flips(), flips);
    // A refused composition still belongs to the caller, with both its bitmaps: 2 * 200 * 50 =
    // 20,000 bytes to give back.
    EXPECT_EQ(TextSTPresCtrlReleaseCompInfo(comp), 0);
}

TEST(TextSTPresCtrlDisplay, NoRegionsClearsAndFlips) {
    Rig rig;
    ASSERT_EQ(TextSTPresCtrlSetPalette(rig.info.palette), 0);
    tag_TextSTCompInfo* shown = rig.Comp({{.style = 0}});
    tag_TextSTCompInfo* empty = rig.Comp({});
    // Something has to be on screen first, or the empty box expected below would also pass on a
    // plane that was never touched.
    ASSERT_EQ(TextSTPresCtrlDisplayDPS(shown), 0);
    const u32 flips = rig.Flips();
    ASSERT_EQ(TextSTPresCtrlDisplayDPS(empty), 0);
    EXPECT_EQ(rig.Flips(), flips + 1);
    EXPECT_EQ(BoxOf(rig.Plane(), Rgba(kRed)), Box{});
    EXPECT_EQ(TextSTPresCtrlReleaseCompInfo(shown), 0);
    EXPECT_EQ(TextSTPresCtrlReleaseCompInfo(empty), 0);
}

TEST(TextSTPresCtrlDisplay, EraseClearsAndFlipsOnlyWhenAsked) {
    Rig rig(true);
    ASSERT_EQ(TextSTPresCtrlSetPalette(rig.info.palette), 0);
    tag_TextSTCompInfo* comp = rig.Comp({{.style = 0}});
    ASSERT_EQ(TextSTPresCtrlDisplayDPS(comp), 0);
    u32 flips = rig.Flips();
    ASSERT_EQ(TextSTPresCtrlErase(0), 0);
    EXPECT_EQ(rig.Flips(), flips);
    // The layer is double-buffered, so an erase without a flip clears the back buffer while the
    // visible one keeps the region.
    EXPECT_NE(BoxOf(rig.Plane(1), Rgba(kRed)), Box{}) << "erased without a flip, yet shown";
    ASSERT_EQ(TextSTPresCtrlErase(1), 0);
    // The counter belongs to the layer, not to a view: one erase adds two here, where the display
    // on a single-view rig above adds one.
    EXPECT_EQ(rig.Flips(), flips + 2) << "both views flip";
    EXPECT_EQ(BoxOf(rig.Plane(1), Rgba(kRed)), Box{});
    EXPECT_EQ(BoxOf(rig.Plane(2), Rgba(kRed)), Box{});
    EXPECT_EQ(TextSTPresCtrlReleaseCompInfo(comp), 0);
}

// ---- releasing -----------------------------------------------------------------------

TEST(TextSTPresCtrlRelease, GivesBackTheBlockAndTheBitmapBytes) {
    Rig rig;
    tag_TextSTCompInfo* a = rig.Comp({{.w = 100, .h = 10}, {.w = 30, .h = 3}});
    tag_TextSTCompInfo* b = rig.Comp({{.w = 7, .h = 7}});
    // The rig's Comp adds width times height for each region: 100 * 10, 30 * 3 and 7 * 7, 1,139
    // bytes in total.
    EXPECT_EQ(rig.info.bitmapBytes, 1000u + 90u + 49u);
    EXPECT_EQ(rig.FreeBlocks(), rig.blocks - 2);
    EXPECT_EQ(TextSTPresCtrlReleaseCompInfo(a), 0);
    // Releasing the first composition takes off the 1,090 bytes of its two regions and leaves the
    // 49 of the other.
    EXPECT_EQ(rig.info.bitmapBytes, 49u);
    EXPECT_EQ(TextSTPresCtrlReleaseCompInfo(b), 0);
    // Releasing null succeeds and does nothing, so a caller may pass a shown composition that is
    // not there, as long as a controller exists.
    EXPECT_EQ(TextSTPresCtrlReleaseCompInfo(nullptr), 0);
    EXPECT_EQ(rig.FreeBlocks(), rig.blocks);
}

// ---- without a controller ---------------------------------------------------------------

struct Uncreated {
    const char* line;
    std::function<int()> call;
    int result;
};

// No rig here, since its constructor would create the controller. The rows also fix the order of
// the checks: TextSTPresCtrlDisplayDPS looks at its pointer first, while TextSTPresCtrlSetPalette
// reports the absent controller even for a null palette.
TEST(TextSTPresCtrlUncreated, EveryOperationLogsAndFails) {
    // Lives on the stack and not in the pool, which works because the calls that take it are
    // refused for want of a controller.
    tag_TextSTCompInfo comp{};
    const tag_TextSTPaletteDef def{};
    const Uncreated rows[] = {
        {"TextSTPresCtrlAddDPS: TextST Presentation Controller not created!",
         [&] { return TextSTPresCtrlAddDPS(&comp); }, -1},
        {"TextSTPresCtrlFlushCompQ: TextST Presentation Controller not created!",
         [] { return TextSTPresCtrlFlushCompQ(); }, -1},
        {"TextSTPresCtrlPresentNextDPS: TextST Presentation Controller not created!",
         [] { return TextSTPresCtrlPresentNextDPS(); }, -1},
        {"TextSTPresCtrlSuspend: TextST Presentation Controller not created!",
         [] { return TextSTPresCtrlSuspend(); }, -1},
        {"TextSTPresCtrlResume: TextST Presentation Controller not created!",
         [] { return TextSTPresCtrlResume(); }, -1},
        {"TextSTPresCtrlErase: TextST Presentation Controller not created!",
         [] { return TextSTPresCtrlErase(1); }, -1},
        {"TextSTPresCtrlFlip: TextST Presentation Controller not created!",
         [] { return TextSTPresCtrlFlip(); }, -1},
        {"TextSTPresCtrlDisplayDPS: NULL pointer!", [] { return TextSTPresCtrlDisplayDPS(nullptr); }, -1},
        {"TextSTPresCtrlDisplayDPS: TextST Presentation Controller not created!",
         [&] { return TextSTPresCtrlDisplayDPS(&comp); }, -1},
        {"TextSTPresCtrlReleaseCompInfo: TextST Presentation Controller not created!",
         [&] { return TextSTPresCtrlReleaseCompInfo(&comp); }, -1},
        {"TextSTPresCtrlSetPalette: TextST Presentation Controller not created!",
         [] { return TextSTPresCtrlSetPalette(nullptr); }, -1},
        {"TextSTPresCtrlLoadPalette: TextST Presentation Controller not created!",
         [&] { return TextSTPresCtrlLoadPalette(&def, nullptr); }, -1},
    };
    for (const Uncreated& row : rows) {
        SCOPED_TRACE(row.line);
        // A new capture for each row, so a line logged by an earlier call cannot satisfy this one.
        LogCapture log;
        EXPECT_EQ(row.call(), row.result);
        EXPECT_TRUE(log.contains(row.line)) << log.text();
    }
    LogCapture log;
    EXPECT_EQ(TextSTPresCtrlDelete(), -1);
    EXPECT_EQ(log.text(), "") << "a delete without a controller is silent";
}

TEST(TextSTPresCtrlCreate, ASecondCreateAndNullArgumentsAreRefused) {
    Rig rig;
    LogCapture log;
    // The refusal leaves the first controller in place: the two calls below get as far as their
    // argument checks and return -5, not the -1 they give without a controller.
    EXPECT_EQ(TextSTPresCtrlCreate(&rig.info), -1);
    EXPECT_TRUE(log.contains("TextSTPresCtrlCreate: Already created!"));
    EXPECT_EQ(TextSTPresCtrlSetPalette(nullptr), -5);
    EXPECT_TRUE(log.contains("TextSTPresCtrlSetPalette: NULL pointer!"));
    EXPECT_EQ(TextSTPresCtrlLoadPalette(nullptr, rig.info.palette), -5);
    EXPECT_TRUE(log.contains("TextSTPresCtrlLoadPalette: NULL pointer!"));
}

}  // namespace
