// Composition rendering on hand-made object slots and compositions: which
// objects reach the plane and where, what the cleanup list and the flip
// region keep, palette loads and palette-only updates, and the redraws of
// show and hide.
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>

#include "pg_render_rig.h"

namespace {

using PgDraw = PgRenderRig;
using PgRenderPcs = PgRenderRig;

// Draws one object per row straight through PGGraphicsDrawCompObj, then checks the status, the
// log, the cleanup list and the pixels. Each row ends by clearing the plane and freeing the
// objects, so the next starts empty.
TEST_F(PgDraw, WhatReachesThePlane) {
    struct Row {
        const char* name;
        u16 width, height;  // of the loaded object, 0 none loaded
        tag_CompositionObject object;
        u32 result;
        const char* logged;            // nullptr: nothing logged
        // Holds the loaded size even for a cropped object: the row cropped to 100 columns still
        // lists 200, which is why the drawn width is a field of its own.
        std::optional<PGRect> listed;  // the rectangle recorded
        int drawnX, drawnWidth;        // columns of the plane that show the object
    };
    // An object must end within 1920 x 1080: 1720 + 200 = 1920 is drawn, 1721 + 200 = 1921 is not.
    // An uncropped object that leaves the plane is skipped silently with an OK status, while a
    // cropped one is also logged. The crop width is what counts at the edge: 1800 + 100 fits
    // although the object is 200 wide, and 1800 + 121 does not.
    const Row rows[] = {
        {"inside", 200, 40, Object(1, 100, 900), PG_STATUS_OK, nullptr, PGRect{100, 900, 200, 40}, 100, 200},
        {"touching the right and bottom bounds", 200, 40, Object(1, 1720, 1040), PG_STATUS_OK, nullptr,
         PGRect{1720, 1040, 200, 40}, 1720, 200},
        {"one column past the right bound", 200, 40, Object(1, 1721, 100), PG_STATUS_OK, nullptr, {}, 0, 0},
        {"at x 1800, 200 wide", 200, 40, Object(1, 1800, 100), PG_STATUS_OK, nullptr, {}, 0, 0},
        {"one row past the bottom bound", 200, 40, Object(1, 0, 1041), PG_STATUS_OK, nullptr, {}, 0, 0},
        {"cropped to 100 at x 1800", 200, 40, Cropped(1, 1800, 100, 50, 0, 100, 40), PG_STATUS_OK, nullptr,
         PGRect{1800, 100, 200, 40}, 1800, 100},
        {"cropped to 121 at x 1800",
         200,
         40,
         Cropped(1, 1800, 100, 0, 0, 121, 40),
         PG_STATUS_OK,
         "leaves the plane, not drawn",
         {},
         0,
         0},
        {"7 x 100",
         7,
         100,
         Object(1, 100, 100),
         PG_STATUS_FAILURE,
         "PGGraphicsDrawCompObj(): Do not draw image, too small w=7 h=100",
         {},
         0,
         0},
        {"100 x 7",
         100,
         7,
         Object(1, 100, 100),
         PG_STATUS_FAILURE,
         "PGGraphicsDrawCompObj(): Do not draw image, too small w=100 h=7",
         {},
         0,
         0},
        {"not loaded",
         0,
         0,
         Object(1, 100, 100),
         PG_STATUS_FAILURE,
         "PGGraphicsDrawCompObj(): Could not render object it is not available in PGRender, id 1",
         {},
         0,
         0},
        {"id 64",
         0,
         0,
         Object(64, 100, 100),
         PG_STATUS_FAILURE,
         "PGGraphicsDrawCompObj(): Could not render object it is not available in PGRender, id 64",
         {},
         0,
         0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // With `columns` set each pixel holds its own column number, so a pixel read from the
        // plane tells which part of the object landed there.
        if (row.width) load(0, 1, row.width, row.height, 7, true);
        // Drops anything logged while loading, since rows without a message expect an empty log.
        log_.clear();
        OS_SemTakeTrack(pg_->blitLock, OS_WAIT_FOREVER, __FILE__, __LINE__);
        EXPECT_EQ(PGGraphicsDrawCompObj(pg_, &row.object, 0), row.result);
        OS_SemGive(pg_->blitLock);
        if (row.logged) {
            EXPECT_TRUE(log_.contains(row.logged)) << log_.text();
        } else {
            EXPECT_EQ(log_.text(), "");
        }
        tag_PGPlane* plane = pg_->planes[0];
        // Fatal on a mismatch, as the entry read below exists only when the count is 1.
        ASSERT_EQ(plane->cleanupCount, row.listed ? 1u : 0u);
        if (row.listed) {
            const PGRect& r = plane->cleanup[0];
            EXPECT_EQ(r.x, row.listed->x);
            EXPECT_EQ(r.y, row.listed->y);
            EXPECT_EQ(r.w, row.listed->w);
            EXPECT_EQ(r.h, row.listed->h);
            // Column c of the plane shows the object's column (crop x + c - x).
            const int y = row.object.y + 1;
            const int cropX = row.object.cropped ? row.object.cropX : 0;
            // For the crop at x 1800 that starts at column 50, plane column 1800 holds 50 and
            // column 1899 holds 50 + 99 = 149.
            EXPECT_EQ(at(0, row.drawnX, y), static_cast<u8>(cropX));
            EXPECT_EQ(at(0, row.drawnX + row.drawnWidth - 1, y), static_cast<u8>(cropX + row.drawnWidth - 1));
            // An object ending at 1920 has no plane column to its right to look at.
            if (row.drawnX + row.drawnWidth < 1920) {
                EXPECT_EQ(at(0, row.drawnX + row.drawnWidth, y), 0xFF) << "nothing right of the object";
            }
        }
        // 0xFF marks an empty pixel, and the objects' column numbers stop at 199, so each drawn
        // pixel lowers this count. The listed rows are all 40 high: 200 x 40 leaves 8000 fewer,
        // the crop 100 x 40 leaves 4000 fewer.
        EXPECT_EQ(count(0, 0, 0, 1920, 1080, 0xFF), 1920 * 1080 - row.drawnWidth * (row.listed ? 40 : 0));
        u8 cleared = 0;
        EXPECT_EQ(PGGraphicsClearBuffer(pg_, &cleared, 0), PG_STATUS_OK);
        // The "not loaded" row needs this: without it, object 1 of the row before would still be
        // in its slot.
        PGFreeObjects(pg_, 0);
    }
}

TEST_F(PgDraw, ObjectTooLargeForThePlaneIsRefused) {
    // 1920 x 1081 cannot come from the parser, which refuses it: a slot
    // filled by hand shows the guard of the drawing itself.
    load(0, 2, 8, 8, 1);
    // Only the recorded size changes; the surface stays 8 x 8. The height is one row more than the
    // plane's 1080, so the size check has to refuse it before any drawing.
    pg_->parsers[0]->objects[2].width = 1920;
    pg_->parsers[0]->objects[2].height = 1081;
    const tag_CompositionObject o = Object(2, 0, 0);
    EXPECT_EQ(PGGraphicsDrawCompObj(pg_, &o, 0), PG_STATUS_FAILURE);
    EXPECT_TRUE(log_.contains("PGGraphicsDrawCompObj(): ERROR imgsize is zero or too large"));
    // A refused object leaves nothing to erase later.
    EXPECT_EQ(pg_->planes[0]->cleanupCount, 0u);
}

// The list is filled by direct calls first, to show how duplicates are told apart, and then by
// real drawing, to take it past its capacity.
TEST_F(PgDraw, TheCleanupListKeepsEachPlaceOnceAndSixtyFourPlaces) {
    tag_PGPlane* plane = pg_->planes[0];
    PGAddToCleanupList(pg_, 10, 20, 30, 40, 0);
    PGAddToCleanupList(pg_, 10, 20, 30, 40, 0);
    EXPECT_EQ(plane->cleanupCount, 1u) << "the same rectangle once";
    PGAddToCleanupList(pg_, 10, 20, 30, 41, 0);
    EXPECT_EQ(plane->cleanupCount, 2u) << "one value differs: another rectangle";

    // 65 objects drawn between two clears: the list stops at 64, the flip
    // region takes the 65th and the next clear still erases it.
    u8 cleared = 0;
    ASSERT_EQ(PGGraphicsClearBuffer(pg_, &cleared, 0), PG_STATUS_OK);
    // The clear empties the list and the flip resets the region. Otherwise the rectangle at (10,
    // 20) would still count, and the region would start at y 20 instead of 100.
    ASSERT_EQ(PGGraphicsFlip(pg_), PG_STATUS_OK);
    load(0, 0, 8, 8, 3);
    OS_SemTakeTrack(pg_->blitLock, OS_WAIT_FOREVER, __FILE__, __LINE__);
    // Places 20 pixels apart, 32 to a row, so the 8 x 8 objects never overlap: i = 63 lands at
    // (620, 120) and i = 64 at (0, 140).
    for (u16 i = 0; i < 65; ++i) {
        const tag_CompositionObject o =
            Object(0, static_cast<u16>(20 * (i % 32)), static_cast<u16>(100 + 20 * (i / 32)));
        ASSERT_EQ(PGGraphicsDrawCompObj(pg_, &o, 0), PG_STATUS_OK);
    }
    OS_SemGive(pg_->blitLock);
    EXPECT_EQ(plane->cleanupCount, 64u);
    // 65 objects of 8 x 8 = 64 pixels each: the last is drawn although the list has no room for
    // it.
    EXPECT_EQ(count(0, 0, 0, 1920, 1080, 3), 65 * 64);
    EXPECT_EQ(plane->flipX1, 0);
    EXPECT_EQ(plane->flipY1, 100);
    // The last column starts at 31 * 20 = 620 and the region's end is exclusive, hence 628.
    EXPECT_EQ(plane->flipX2, 31 * 20 + 8);
    EXPECT_EQ(plane->flipY2, 140 + 8) << "the 65th object, on the third row, is in the flip region";
    ASSERT_EQ(PGGraphicsClearBuffer(pg_, &cleared, 0), PG_STATUS_OK);
    // The 65th place is in no list entry, so a clear that walked only the list would leave its 64
    // pixels behind.
    EXPECT_EQ(count(0, 0, 0, 1920, 1080, 3), 0) << "every drawn object erased";
}

// Adding a rectangle to the cleanup list also extends the flip region, so no drawing is needed
// here.
TEST_F(PgDraw, FlipsGrowTheRegionByOnePixelWithinThePlane) {
    recordFlips();
    struct Row {
        const char* name;
        PGRect rect;
        std::array<int, 4> flipped;  // x1, y1, x2, y2
    };
    // The far edges are exclusive: x 100 and width 50 end at 150, grown to 151. At the corners the
    // extra pixel is cut off, so x1 stays 0 and x2 stays 1920.
    const Row rows[] = {
        {"inside", {100, 200, 50, 20}, {99, 199, 151, 221}},
        {"at the top left corner", {0, 0, 50, 20}, {0, 0, 51, 21}},
        {"at the bottom right corner", {1870, 1060, 50, 20}, {1869, 1059, 1920, 1080}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FlipLog::Flips().clear();
        PGAddToCleanupList(pg_, row.rect.x, row.rect.y, row.rect.w, row.rect.h, 0);
        EXPECT_EQ(PGGraphicsFlip(pg_), PG_STATUS_OK);
        ASSERT_EQ(FlipLog::Flips().size(), 1u);
        const FlipLog::Flip& r = FlipLog::Flips()[0];
        EXPECT_EQ((std::array{r.x1, r.y1, r.x2, r.y2}), row.flipped);
        EXPECT_EQ(PGGraphicsFlip(pg_), kPgFlipNothing) << "the region was reset";
        // A flip resets the region but not the cleanup list, so the list is emptied by hand for
        // the next row.
        pg_->planes[0]->cleanupCount = 0;
    }
}

TEST_F(PgRenderPcs, ShowModesChooseTheObjects) {
    struct Row {
        const char* name;
        u32 mode;
        bool forcedObject;
        int drawn;  // objects on the plane
        bool paletteLoaded;
    };
    const Row rows[] = {
        {"show", PG_SHOW, true, 2, true},
        {"hide: the forced one", PG_HIDE, true, 1, true},
        {"hide without forced objects", PG_HIDE, false, 0, false},
        {"forced off as well", PG_HIDE_FORCED, true, 0, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Restarting gives each row a cleared plane and an empty cleanup list, on which the counts
        // below rely.
        run(0);
        load(0, 1, 100, 20, 4);
        load(0, 2, 100, 20, 5);
        // Blanks the plane's entry 4 so that a colour loaded by an earlier row cannot pass for a
        // load in this one.
        setPlaneEntry(0, 4, DFBColor{0, 0, 0, 0});
        setEntry(3, 4, 255, 10, 20, 30);
        pg_->showMode = row.mode;
        auto* c = composition({Object(1, 100, 100), Object(2, 300, 100, row.forcedObject)}, 3);
        EXPECT_EQ(render(c), PG_STATUS_OK);
        // The composition becomes the displayed one in every mode, even when none of its objects
        // is drawn.
        EXPECT_EQ(pg_->displayed[0], c);
        const int plain = count(0, 100, 100, 200, 120, 4), forced = count(0, 300, 100, 400, 120, 5);
        // Each object covers 100 x 20 = 2000 pixels.
        EXPECT_EQ(plain + forced, row.drawn * 2000);
        // The sum alone would not tell which object was drawn; a single one has to be the forced
        // one.
        if (row.drawn == 1) {
            EXPECT_EQ(forced, 2000);
        }
        EXPECT_EQ(pg_->planes[0]->cleanupCount, static_cast<u32>(row.drawn));
        // The palette is loaded in just those rows that draw something; with nothing drawn or
        // cleared, the blanked entry stays.
        EXPECT_EQ(colour(0, 4) == (DFBColor{255, 10, 20, 30}), row.paletteLoaded) << colour(0, 4);
    }
}

TEST_F(PgRenderPcs, TheNextSetClearsWhatTheLastDrewAndLoadsItsPaletteEvenWhenDrawingNothing) {
    pg_->showMode = PG_SHOW;
    load(0, 1, 100, 20, 4);
    ASSERT_EQ(render(composition({Object(1, 100, 100)})), PG_STATUS_OK);
    ASSERT_EQ(count(0, 100, 100, 200, 120, 4), 2000);

    // Hidden, without forced objects: nothing is drawn, but what was is
    // cleared, and so the palette is loaded.
    pg_->showMode = PG_HIDE;
    // A new colour in another palette for the same index, so a change on the plane can only come
    // from this second render.
    setEntry(2, 4, 255, 1, 2, 3);
    auto* next = composition({Object(1, 500, 100)}, 2);
    ASSERT_EQ(render(next), PG_STATUS_OK);
    EXPECT_EQ(count(0, 0, 0, 1920, 1080, 0xFF), 1920 * 1080) << "the plane is empty";
    EXPECT_EQ(colour(0, 4), (DFBColor{255, 1, 2, 3}));
    EXPECT_EQ(pg_->displayed[0], next) << "the earlier composition was released (the leak check says so)";
}

TEST_F(PgRenderPcs, PaletteUpdateRecoloursWithoutRedrawingAndFlipsTheDrawnRegion) {
    pg_->showMode = PG_SHOW;
    load(0, 1, 100, 20, 4);
    load(0, 2, 50, 10, 6);
    setEntry(0, 4, 255, 200, 0, 0);
    ASSERT_EQ(render(composition({Object(1, 100, 100), Object(2, 400, 300)})), PG_STATUS_OK);
    // Uses up the region left by the first drawing, so that the flip recorded later shows only
    // what the update asks for.
    ASSERT_EQ(PGGraphicsFlip(pg_), PG_STATUS_OK);

    // The update names another place for the object: it is not drawn there.
    recordFlips();
    setEntry(1, 4, 255, 0, 0, 200);
    // The palette-update flag is what keeps this composition from clearing and drawing.
    auto* update = composition({Object(1, 900, 900)}, 1, true);
    ASSERT_EQ(render(update), PG_STATUS_OK);
    EXPECT_EQ(count(0, 100, 100, 200, 120, 4), 2000);
    EXPECT_EQ(count(0, 900, 900, 1000, 920, 4), 0);
    // Both rectangles of the first composition stay listed, since their pixels are still on the
    // plane.
    EXPECT_EQ(pg_->planes[0]->cleanupCount, 2u);
    EXPECT_EQ(colour(0, 4), (DFBColor{255, 0, 0, 200}));
    ASSERT_EQ(PGGraphicsFlip(pg_), PG_STATUS_OK);
    ASSERT_EQ(FlipLog::Flips().size(), 1u);
    const FlipLog::Flip& r = FlipLog::Flips()[0];
    // The union of the two drawn objects grown by one pixel: (100, 100) to (200, 120) and (400,
    // 300) to (450, 310) give 99, 99, 451, 311. The place at (900, 900) adds nothing.
    EXPECT_EQ((std::array{r.x1, r.y1, r.x2, r.y2}), (std::array{99, 99, 451, 311}));
}

TEST_F(PgRenderPcs, RefusedCompositions) {
    // A null one.
    EXPECT_EQ(render(nullptr), PG_STATUS_FAILURE);
    EXPECT_TRUE(log_.contains("RenderPCS - Got Null PCS")) << log_.text();

    // A palette id beyond the eight palettes never reaches them.
    pg_->showMode = PG_SHOW;
    load(0, 1, 100, 20, 4);
    // Palette 7 is the last one, so comparing it afterwards also shows that the refused id 8 did
    // not spill into it.
    const tag_Palette before = pg_->palettes[7];
    auto* c = composition({Object(1, 100, 100)}, 8);
    EXPECT_EQ(render(c), PG_STATUS_FAILURE);
    EXPECT_TRUE(log_.contains("RenderPCS: palette id 8 out of range")) << log_.text();
    EXPECT_EQ(count(0, 0, 0, 1920, 1080, 0xFF), 1920 * 1080) << "nothing drawn";
    EXPECT_EQ(std::memcmp(&before, &pg_->palettes[7], sizeof before), 0);
    // A failed render still takes the composition over, so the test must not release it.
    EXPECT_EQ(pg_->displayed[0], c) << "the decoder owns it all the same";

    // A plane palette that cannot be loaded aborts the render.
    auto* again = composition({Object(1, 100, 100)});
    IDirectFBPalette* saved = pg_->palettes[0].dfbPalette;
    // The composition uses palette 0, whose handle is missing for this one render and is put back
    // before anything else runs.
    pg_->palettes[0].dfbPalette = nullptr;
    EXPECT_EQ(render(again), PG_STATUS_FAILURE);
    pg_->palettes[0].dfbPalette = saved;
    EXPECT_TRUE(log_.contains("PG: Invalid DFB palette"));
    EXPECT_TRUE(log_.contains("RenderPCS: failed to set palette"));
}

TEST_F(PgRenderPcs, TheVideoSizeOfTheCompositionBoundsTheFlip) {
    pg_->showMode = PG_SHOW;
    load(0, 1, 100, 20, 4);
    // The object runs to (760, 490), past the 720 x 480 video but well inside the plane, so it is
    // still drawn.
    auto* c = composition({Object(1, 660, 470)});
    // Replaces the 1920 x 1080 that composition() fills in, and has to come before the render,
    // which copies the size to the decoder.
    c->videoWidth = 720;
    c->videoHeight = 480;
    recordFlips();
    ASSERT_EQ(render(c), PG_STATUS_OK);
    EXPECT_EQ(pg_->width, 720u);
    EXPECT_EQ(pg_->height, 480u);
    ASSERT_EQ(PGGraphicsFlip(pg_), PG_STATUS_OK);
    ASSERT_FALSE(FlipLog::Flips().empty());
    const FlipLog::Flip& r = FlipLog::Flips()[0];
    // The near edges grow by one to 659 and 469; the far ones are cut to the video size instead of
    // reaching 761 and 491.
    EXPECT_EQ((std::array{r.x1, r.y1, r.x2, r.y2}), (std::array{659, 469, 720, 480}))
        << "drawn on the 1920 x 1080 grid, flipped within the video size";
}

TEST_F(PgRenderPcs, TwoPlanesDrawEachViewAndTheDependentFollowsTheBase) {
    // The fixture starts in 1-plane mode, so the decoder is restarted before the slots of both
    // views are filled.
    run(1);
    pg_->showMode = PG_SHOW;
    load(0, 1, 100, 20, 4);
    load(1, 1, 100, 20, 5);
    setEntry(0, 4, 255, 9, 9, 9);
    // The two views differ in index and in x, so content drawn on the wrong plane would fail the
    // counts.
    ASSERT_EQ(render(composition({Object(1, 100, 100)}), composition({Object(1, 110, 100)})), PG_STATUS_OK);
    EXPECT_EQ(count(0, 100, 100, 200, 120, 4), 2000);
    EXPECT_EQ(count(1, 110, 100, 210, 120, 5), 2000);

    // The base view clears both planes; a dependent composition without
    // objects still loads its palette, because the base view changed.
    setEntry(1, 4, 255, 7, 7, 7);
    // Neither composition has objects: both planes must empty through the clear alone.
    ASSERT_EQ(render(composition({}, 1), composition({}, 1)), PG_STATUS_OK);
    EXPECT_EQ(count(0, 0, 0, 1920, 1080, 0xFF), 1920 * 1080);
    EXPECT_EQ(count(1, 0, 0, 1920, 1080, 0xFF), 1920 * 1080);
    EXPECT_EQ(colour(1, 4), (DFBColor{255, 7, 7, 7}));

    auto* base = composition({Object(1, 100, 100)});
    // In 2-plane mode the dependent composition is required. The base one has already become the
    // displayed composition when the render fails, so the decoder owns it.
    EXPECT_EQ(render(base, nullptr), PG_STATUS_FAILURE);
    EXPECT_TRUE(log_.contains("RenderPCS - Got Null PCS"));
    EXPECT_EQ(pg_->displayed[0], base);
}

TEST_F(PgRenderPcs, ShowAndHideRedrawTheDisplayedComposition) {
    load(0, 1, 100, 20, 4);
    load(0, 2, 100, 20, 5);
    pg_->showMode = PG_SHOW;
    // This is the only render call; the steps below work from the composition it leaves displayed
    // and from the objects still loaded.
    ASSERT_EQ(render(composition({Object(1, 100, 100), Object(2, 300, 100, true)})), PG_STATUS_OK);
    const auto flips = [] { return standin::graphics::Layer(bdvd_dfb_ext_layer_pg).flips; };
    struct Step {
        u32 mode;
        int plain, forced;
    };
    // The order both removes and brings back objects, and each step changes the picture, so each
    // one has something to flip.
    for (const Step& step : {Step{PG_HIDE, 0, 2000}, Step{PG_HIDE_FORCED, 0, 0}, Step{PG_SHOW, 2000, 2000},
                             Step{PG_HIDE_FORCED, 0, 0}, Step{PG_HIDE, 0, 2000}}) {
        SCOPED_TRACE(step.mode);
        const u32 before = flips();
        // Called without holding the render or blit lock, unlike the direct drawing calls above.
        EXPECT_EQ(PGShowHide(pg_, step.mode), PG_STATUS_OK);
        EXPECT_EQ(count(0, 100, 100, 200, 120, 4), step.plain);
        EXPECT_EQ(count(0, 300, 100, 400, 120, 5), step.forced);
        OS_TaskDelayMsec(5);  // the flip timer's tick
        // Exactly one flip per change of mode: the clear and the redraw reach the screen together.
        EXPECT_EQ(flips(), before + 1);
    }
    EXPECT_FALSE(log_.contains("RenderPCS")) << log_.text();
}

}  // namespace
