// The IG drawing layer: object surfaces, palettes onto the planes, buttons
// and composition objects blitted or cleared inside the 1920 x 1080 area,
// the cleanup list, the flip region and what a flip publishes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "recorders/flip_log.h"
#include "ig_decode/render/ig_render.h"
#include "ig_rig.h"
#include "fixtures/lut8_surface.h"
#include "unit/pg_decode/pg_faults.h"

// Sits outside the unnamed namespace because comparing two vectors of IGRect looks the operator up
// from inside std, which finds it only in the namespace of IGRect itself.
inline bool operator==(const IGRect& a, const IGRect& b) {
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}
// gtest uses this to print a rectangle in a failure message; without it the output would be raw
// bytes.
inline std::ostream& operator<<(std::ostream& o, const IGRect& r) {
    return o << "{" << r.x << "," << r.y << "," << r.w << "," << r.h << "}";
}

namespace {

// The index a pixel holds after clearing. Tests draw with other indices wherever they need to tell
// drawn from cleared.
constexpr u8 kClear = kIgTransparentIndex;

class IgDrawing : public ::testing::Test {
protected:
    // A decoder with both planes, drawing both views when `stereoscopic`,
    // its planes cleared and their lists empty.
    tag_IGInfo* make(bool stereoscopic = false) {
        // The result is kept in the member, since the helpers below all work on it. It may be
        // null, so each test asserts on make() before it uses them.
        ig = rig.make(true);
        if (!ig) return nullptr;
        ig->stereoscopic = 1;  // both planes cleared
        EXPECT_EQ(IGGraphicsClearScreen(ig), IG_STATUS_OK);
        // The requested mode is set only now, so that the second plane starts from known pixels in
        // a test that draws one view as well.
        ig->stereoscopic = stereoscopic ? 1 : 0;
        // Only the first cleanupCount entries of a list count, so zeroing the number is enough to
        // empty it.
        for (tag_IGPlane* plane : ig->planes) plane->cleanupCount = 0;
        // Drops whatever was logged while the decoder was set up; later contains() checks see only
        // the test's own messages.
        log.clear();
        return ig;
    }
    void TearDown() override {
        // Tests that called recordFlips() have both planes' Flip replaced. The saved function goes
        // back before the rig is destroyed, which gtest does only after TearDown.
        if (!ig) return;
        for (tag_IGPlane* plane : ig->planes)
            if (plane && FlipLog::Original()) plane->surface->Flip = FlipLog::Original();
        // The saved pointer outlives the fixture. Left set, it would be written into the planes of
        // the next test, which may never have recorded anything.
        FlipLog::Original() = nullptr;
    }

    // Object `id` of the view, loaded as the object loader leaves it: each
    // pixel `index`, or its column's index with `columns`.
    tag_Object_Definition_Segment& object(u32 view, u16 id, u16 width, u16 height, u8 index,
                                          bool columns = false) {
        // A reference into the parser's own table, so a test that changes a field afterwards
        // changes what the decoder sees. The id is not range checked here.
        tag_Object_Definition_Segment& o = ig->parsers[view]->objects[id];
        DFBSurfaceDescription d{};
        d.flags = static_cast<DFBSurfaceDescriptionFlags>(DSDESC_WIDTH | DSDESC_HEIGHT | DSDESC_PIXELFORMAT);
        d.width = width;
        d.height = height;
        d.pixelformat = DSPF_LUT8;
        EXPECT_EQ(IGGraphicsCreateLUT8Surface(ig, &d, &o, view == 1), IG_STATUS_OK);
        // Without a surface there is nothing to fill, and the entry is returned without being
        // marked present. EXPECT is used above because ASSERT cannot return from a non-void
        // function.
        if (!o.surface) return o;
        o.pitch = static_cast<u32>(FillLut8(o.surface, width, height, index, columns));
        o.width = width;
        o.height = height;
        o.present = 1;
        return o;
    }
    // Start objects default to kIgNoObject rather than 0, because 0 would be taken as an object
    // id.
    static _tag_Button Button(u16 x, u16 y, u16 current, u16 normal = kIgNoObject, u16 selected = kIgNoObject,
                              u16 activated = kIgNoObject) {
        _tag_Button b{};
        b.x = x;
        b.y = y;
        b.currentObjectId = current;
        b.normalStartObjectId = normal;
        b.selectedStartObjectId = selected;
        b.activatedStartObjectId = activated;
        return b;
    }
    IDirectFBSurface* plane(u32 view) { return ig->planes[view]->surface; }
    // Every pixel of the rectangle holds `index`.
    bool filled(u32 view, int x, int y, int w, int h, u8 index) {
        // The right and bottom bounds passed on are exclusive, so an 8 x 8 rectangle at 100,100 is
        // counted up to 108,108 and must give 64 matching pixels.
        return Lut8Count(plane(view), x, y, x + w, y + h, index) == w * h;
    }
    std::vector<IGRect> listed(u32 view) {
        const tag_IGPlane* p = ig->planes[view];
        // Builds the vector from a pair of pointers, copying the entries in use. The result is a
        // snapshot that later drawing does not change.
        return {p->cleanup, p->cleanup + p->cleanupCount};
    }
    static void emptyRegion(tag_IGPlane* p) {
        // The corners are inverted on purpose: any rectangle inside the area has a smaller left
        // edge than 1920 and a larger right edge than 0, so the first one added sets all four
        // bounds.
        p->flipX1 = 1920;
        p->flipY1 = 1080;
        p->flipX2 = 0;
        p->flipY2 = 0;
    }
    void recordFlips() {
        // The log is shared between tests, so flips from an earlier one are dropped first.
        FlipLog::Flips().clear();
        for (tag_IGPlane* p : ig->planes) {
            // One saved pointer serves both planes, which relies on their surfaces having the same
            // Flip function. Call this at most once per test: a second call would save the
            // recorder itself as the original.
            FlipLog::Original() = p->surface->Flip;
            p->surface->Flip = FlipLog::Record;
        }
    }

    IgRig rig;
    LogCapture log;
    // Stays null until make() succeeds, which TearDown() relies on to leave early.
    tag_IGInfo* ig = nullptr;
};

TEST_F(IgDrawing, ObjectSurfacesComeFromTheirViewsManager) {
    ASSERT_NE(make(), nullptr);
    // Takes one count per surface manager, in the managers' order, so that snapshots can be
    // compared index by index.
    const auto live = [] {
        std::vector<u32> counts;
        for (const auto& m : standin::graphics::SurfaceManagers()) counts.push_back(m.liveSurfaces);
        return counts;
    };
    // Taken after make(), so surfaces the decoder already holds are part of the starting count and
    // only the differences matter.
    const std::vector<u32> before = live();
    ASSERT_EQ(before.size(), 2u);
    const tag_Object_Definition_Segment& base = object(0, 1, 16, 9, 4);
    const std::vector<u32> afterBase = live();
    const tag_Object_Definition_Segment& dependent = object(1, 1, 16, 9, 4);
    const std::vector<u32> afterDependent = live();
    ASSERT_NE(base.surface, nullptr);
    ASSERT_NE(dependent.surface, nullptr);
    int w = 0, h = 0;
    ASSERT_EQ(base.surface->GetSize(base.surface, &w, &h), DFB_OK);
    EXPECT_EQ(w, 16);
    EXPECT_EQ(h, 9);
    // One manager's count rose each time, and not the same manager's.
    u32 baseManager = 2, dependentManager = 2;
    // The value 2 stands for no manager found. If the counts went from {1,1} to {2,1} and then
    // {2,2}, the base manager would be 0 and the dependent one 1.
    for (u32 i = 0; i < 2; ++i) {
        if (afterBase[i] == before[i] + 1) baseManager = i;
        if (afterDependent[i] == afterBase[i] + 1) dependentManager = i;
    }
    ASSERT_LT(baseManager, 2u);
    ASSERT_LT(dependentManager, 2u);
    EXPECT_NE(baseManager, dependentManager);

    // Armed only now, after both objects have their surfaces, so that the fault hits the creation
    // below and not the ones above.
    pg_faults::Arm(pg_faults::Call::ManagerSurface, 1);
    tag_Object_Definition_Segment refused{};
    DFBSurfaceDescription d{};
    d.flags = static_cast<DFBSurfaceDescriptionFlags>(DSDESC_WIDTH | DSDESC_HEIGHT | DSDESC_PIXELFORMAT);
    d.width = 8;
    d.height = 8;
    d.pixelformat = DSPF_LUT8;
    EXPECT_EQ(IGGraphicsCreateLUT8Surface(ig, &d, &refused, false), IG_STATUS_FAILURE);
    pg_faults::Disarm();
    // A refused creation must leave the pointer null, since object() tests the pointer to tell
    // whether it has a surface to fill.
    EXPECT_EQ(refused.surface, nullptr);
    EXPECT_TRUE(log.contains("CreateSurface failed error ")) << log.text();
}

TEST_F(IgDrawing, PaletteRecordGoesOntoEveryDrawnPlane) {
    ASSERT_NE(make(true), nullptr);
    tag_Palette& record = ig->palettes[3];
    const u8 colour[4] = {0xFF, 10, 20, 30};  // A, R, G, B
    // Entries are stored in the order A, R, G, B, the same order as the fields of DFBColor, so the
    // expected colour below lists the same numbers.
    std::copy(colour, colour + 4, record.entries[7]);
    ASSERT_EQ(IGGraphicsSetPalette(ig, &record), IG_STATUS_OK);
    for (u32 view = 0; view < 2; ++view)
        EXPECT_EQ(PaletteColour(plane(view), 7), (DFBColor{0xFF, 10, 20, 30}));

    // A reset with no entries leaves a palette of zeros.
    ASSERT_EQ(IGGraphicsSetPaletteColors(ig, 3, nullptr, 0, 1, 0), IG_STATUS_OK);
    // Entry 7 was given a colour above, so it would fail here if the reset only left the old
    // entries in place.
    for (const auto& entry : record.entries) EXPECT_EQ(std::count(entry, entry + 4, 0), 4);

    EXPECT_EQ(IGGraphicsSetPalette(ig, nullptr), IG_STATUS_FAILURE);
    EXPECT_TRUE(log.contains("IGGraphicsSetPalette(): Null Pal"));
    // A zeroed record is a valid pointer with no DirectFB palette behind it, which is reported
    // differently from a null record.
    tag_Palette bare{};
    EXPECT_EQ(IGGraphicsSetPalette(ig, &bare), IG_STATUS_FAILURE);
    EXPECT_TRUE(log.contains("IGGraphicsSetPalette(): Null DFBPal"));
}

// One row of the button test. The result and whether anything was drawn are separate, because an
// object that runs out of the area is logged and skipped yet still returns IG_STATUS_OK.
struct ButtonCase {
    const char* name;
    u16 width, height;  // of the object; 0 x 0: a record that says so
    u16 x, y;
    bool loaded;
    u32 result;
    const char* logged;  // nullptr: nothing
    bool drawn;
};

TEST_F(IgDrawing, ButtonDrawsItsCurrentObjectOnlyWhenItFitsTheArea) {
    ASSERT_NE(make(), nullptr);
    // The rows sit on the limits: 8 is the smallest side accepted, and an edge may reach 1920 or
    // 1080 but not pass it. 1900 + 20 = 1920 is drawn, while 1061 + 20 = 1081 is not.
    const ButtonCase cases[] = {
        {"8 x 8 drawn", 8, 8, 100, 100, true, IG_STATUS_OK, nullptr, true},
        {"7 x 100 too small", 7, 100, 100, 100, true, IG_STATUS_FAILURE,
         "IGGraphicsRenderButton(): Could not render object id 2, too small", false},
        {"100 x 7 too small", 100, 7, 100, 100, true, IG_STATUS_FAILURE,
         "IGGraphicsRenderButton(): Could not render object id 3, too small", false},
        {"right edge 1930", 30, 20, 1900, 100, true, IG_STATUS_OK,
         "IGGraphicsRenderButton(): image tried to draw out of bounds 1900 100 1930 120", false},
        {"bottom edge 1081", 20, 20, 100, 1061, true, IG_STATUS_OK,
         "IGGraphicsRenderButton(): image tried to draw out of bounds 100 1061 120 1081", false},
        {"touching both edges", 20, 20, 1900, 1060, true, IG_STATUS_OK, nullptr, true},
        {"empty record", 0, 0, 100, 100, true, IG_STATUS_FAILURE,
         "IGGraphicsRenderButton(): imgsize is zero!", false},
        {"not loaded", 8, 8, 100, 100, false, IG_STATUS_FAILURE,
         "IGGraphicsRenderButton(): Could not render object id 8", false},
    };
    u16 id = 0;
    for (const ButtonCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row's id is its position, counted from 1. The expected messages name ids 2, 3 and
        // 8, so inserting or moving a row means changing those texts too.
        ++id;
        ig->planes[0]->cleanupCount = 0;
        log.clear();
        if (c.loaded) object(0, id, c.width ? c.width : 8, c.height ? c.height : 8, 40);
        // The object first gets a real 8 x 8 surface and only then loses its recorded size, so the
        // zero size is what fails and not a missing surface.
        if (c.loaded && !c.width) ig->parsers[0]->objects[id].width = ig->parsers[0]->objects[id].height = 0;
        _tag_Button b = Button(c.x, c.y, id, id);
        EXPECT_EQ(IGGraphicsRenderButton(ig, &b, kIgDrawButton, false), c.result);
        if (c.logged) {
            EXPECT_TRUE(log.contains(c.logged)) << log.text();
        }
        if (c.drawn) {
            EXPECT_TRUE(filled(0, c.x, c.y, c.width, c.height, 40));
            EXPECT_EQ(listed(0), (std::vector<IGRect>{{c.x, c.y, c.width, c.height}}));
        } else {
            // Searches the whole plane, not just the button's place, so a clipped or misplaced
            // drawing would be found too.
            EXPECT_EQ(Lut8Count(plane(0), 0, 0, 1920, 1080, 40), 0);
            EXPECT_TRUE(listed(0).empty());
        }
        // Comes before the next row sets cleanupCount to 0, while the drawn rectangle is still
        // listed. Pixels left behind would upset the whole-plane count of a later row.
        ASSERT_EQ(IGGraphicsClearBuffer(ig, nullptr, 0), IG_STATUS_OK);
    }
    EXPECT_EQ(IGGraphicsRenderButton(ig, nullptr, kIgDrawButton, false), IG_STATUS_FAILURE);
    EXPECT_TRUE(log.contains("IGGraphicsRenderButton(): Null Button"));
}

// Clearing takes the size of the first loaded start object among normal,
// selected and activated.
TEST_F(IgDrawing, ButtonWithoutObjectOrInClearModeIsCleared) {
    ASSERT_NE(make(), nullptr);
    object(0, 1, 20, 10, 5);  // selected
    object(0, 2, 40, 40, 6);  // activated: larger, so that the size taken shows
    object(0, 3, 40, 40, 7);  // drawn first
    // Object 3 is current, no normal object is set, 1 is selected and 2 activated. Object 3 is
    // never a start object, so its size cannot be the one found through them.
    _tag_Button b = Button(200, 300, 3, kIgNoObject, 1, 2);
    ASSERT_EQ(IGGraphicsRenderButton(ig, &b, kIgDrawButton, false), IG_STATUS_OK);
    ASSERT_TRUE(filled(0, 200, 300, 40, 40, 7));

    b.currentObjectId = kIgNoObject;
    EXPECT_EQ(IGGraphicsRenderButton(ig, &b, kIgDrawButton, false), IG_STATUS_OK);
    // With the normal object absent the selected one gives the size, 20 x 10. The larger drawing
    // is therefore cleared only in part, leaving 1600 - 200 = 1400 pixels.
    EXPECT_TRUE(filled(0, 200, 300, 20, 10, kClear));
    EXPECT_EQ(Lut8Count(plane(0), 200, 300, 240, 340, 7), 40 * 40 - 20 * 10);
    EXPECT_EQ(listed(0), (std::vector<IGRect>{{200, 300, 40, 40}, {200, 300, 20, 10}}));

    b.currentObjectId = 3;
    // With the selected id out of range the search moves on to the activated object, whose 40 x 40
    // covers everything drawn.
    b.selectedStartObjectId = kIgObjectSlots;  // past the table: absent
    EXPECT_EQ(IGGraphicsRenderButton(ig, &b, kIgClearButton, false), IG_STATUS_OK);
    EXPECT_TRUE(filled(0, 200, 300, 40, 40, kClear)) << "mode 1 clears whatever is current";

    _tag_Button none = Button(10, 10, kIgNoObject);
    // No start object means no size to clear. The direct call reports that as a failure, but the
    // same button passed through rendering returns IG_STATUS_OK.
    EXPECT_EQ(IGGraphicsClearButton(ig, &none, false), IG_STATUS_FAILURE);
    EXPECT_EQ(IGGraphicsRenderButton(ig, &none, kIgDrawButton, false), IG_STATUS_OK);
    EXPECT_EQ(IGGraphicsClearButton(ig, nullptr, false), IG_STATUS_FAILURE);
    EXPECT_TRUE(log.contains("IGGraphicsClearButton: Null Pointer!"));
}

TEST_F(IgDrawing, DependentViewGoesHalfSizeOntoTheBaseOnlyWhenAsked) {
    EnvSwitches env;
    // Must be set before make(), since the field checked just below is already expected to be
    // filled in when the decoder is returned.
    env.set("dep_grfx_on_base", "1");
    ASSERT_NE(make(true), nullptr);
    ASSERT_EQ(ig->depGraphicsOnBase, 1);
    object(1, 1, 40, 20, 9);
    _tag_Button b = Button(100, 200, 1, 1);
    ASSERT_EQ(IGGraphicsRenderButton(ig, &b, kIgDrawButton, true), IG_STATUS_OK);
    EXPECT_TRUE(filled(1, 100, 200, 40, 20, 9));
    // ((x + 1920) / 2, (y + 1080) / 2), half the size.
    EXPECT_TRUE(filled(0, 1010, 640, 20, 10, 9));
    // Exactly 200 pixels on the whole base plane: the half-size copy is there, and no full-size
    // one beside it.
    EXPECT_EQ(Lut8Count(plane(0), 0, 0, 1920, 1080, 9), 20 * 10);
    EXPECT_EQ(listed(0), (std::vector<IGRect>{{1010, 640, 20, 10}})) << "the copy is cleared with the rest";
    ASSERT_EQ(IGGraphicsClearBuffer(ig, nullptr, 0), IG_STATUS_OK);
    EXPECT_EQ(Lut8Count(plane(0), 0, 0, 1920, 1080, 9), 0);

    // A whole composition object is copied too, a cropped one is not.
    tag_CompositionObject whole{};
    whole.objectId = 1;
    whole.x = 300;
    whole.y = 100;
    ASSERT_EQ(IGGraphicsDrawCompObj(ig, &whole, 0, true), IG_STATUS_OK);
    // (300 + 1920) / 2 = 1110 and (100 + 1080) / 2 = 590.
    EXPECT_TRUE(filled(0, 1110, 590, 20, 10, 9));
    ASSERT_EQ(IGGraphicsClearBuffer(ig, nullptr, 0), IG_STATUS_OK);
    tag_CompositionObject part = whole;
    part.cropped = 1;
    part.cropWidth = 16;
    part.cropHeight = 8;
    ASSERT_EQ(IGGraphicsDrawCompObj(ig, &part, 0, true), IG_STATUS_OK);
    // The cropped part must still reach the dependent plane; only its copy on the base is left
    // out.
    EXPECT_TRUE(filled(1, 300, 100, 16, 8, 9));
    EXPECT_EQ(Lut8Count(plane(0), 0, 0, 1920, 1080, 9), 0);
}

TEST_F(IgDrawing, DependentViewStaysOffTheBaseByDefault) {
    ASSERT_NE(make(true), nullptr);
    object(1, 1, 40, 20, 9);
    _tag_Button b = Button(100, 200, 1, 1);
    // Same button and object as in the test above but without the switch, so the base plane must
    // stay untouched and its list empty.
    ASSERT_EQ(IGGraphicsRenderButton(ig, &b, kIgDrawButton, true), IG_STATUS_OK);
    EXPECT_TRUE(filled(1, 100, 200, 40, 20, 9));
    EXPECT_EQ(Lut8Count(plane(0), 0, 0, 1920, 1080, 9), 0);
    EXPECT_TRUE(listed(0).empty());
}

TEST_F(IgDrawing, CompositionObjectDrawsWholeCroppedOrClears) {
    ASSERT_NE(make(), nullptr);
    // With each pixel holding its column number, a pixel read back from the plane tells which
    // source column was drawn there.
    object(0, 1, 40, 30, 0, true);  // each pixel its column
    tag_CompositionObject o{};
    o.objectId = 1;
    o.x = 500;
    o.y = 500;
    ASSERT_EQ(IGGraphicsDrawCompObj(ig, &o, 0, false), IG_STATUS_OK);
    EXPECT_EQ(Lut8At(plane(0), 500, 500), 0);
    // The last pixel of the 40 x 30 object: 500 + 39 across, 500 + 29 down, holding column 39.
    EXPECT_EQ(Lut8At(plane(0), 539, 529), 39);
    EXPECT_EQ(listed(0), (std::vector<IGRect>{{500, 500, 40, 30}}));

    tag_CompositionObject cropped = o;
    cropped.cropped = 1;
    cropped.cropX = 10;
    cropped.cropY = 5;
    cropped.cropWidth = 16;
    cropped.cropHeight = 8;
    cropped.x = 300;
    cropped.y = 300;
    ASSERT_EQ(IGGraphicsDrawCompObj(ig, &cropped, 0, false), IG_STATUS_OK);
    // Cropping starts at source column 10, so the first pixel holds 10 and the sixteenth holds 10
    // + 15 = 25. The two pixels just past the 16 x 8 part must still be clear.
    EXPECT_EQ(Lut8At(plane(0), 300, 300), 10);
    EXPECT_EQ(Lut8At(plane(0), 315, 307), 25);
    EXPECT_EQ(Lut8At(plane(0), 316, 300), kClear);
    EXPECT_EQ(Lut8At(plane(0), 300, 308), kClear);
    EXPECT_EQ(listed(0).back(), (IGRect{300, 300, 16, 8}));

    // Clearing fills the object's size, cropped or not.
    ASSERT_EQ(IGGraphicsDrawCompObj(ig, &cropped, 1, false), IG_STATUS_OK);
    // Only 16 x 8 was drawn here, but 40 x 30 is cleared and listed: the clear mode ignores the
    // cropping size.
    EXPECT_TRUE(filled(0, 300, 300, 40, 30, kClear));
    EXPECT_EQ(listed(0).back(), (IGRect{300, 300, 40, 30}));

    // The area check takes the cropping size.
    log.clear();
    // Two draws follow. The first is out of bounds and must not be listed, so the count may rise
    // by one only.
    const u32 listedBefore = ig->planes[0]->cleanupCount;
    cropped.x = 1910;
    EXPECT_EQ(IGGraphicsDrawCompObj(ig, &cropped, 0, false), IG_STATUS_OK);
    EXPECT_TRUE(log.contains("IGGraphicsDrawCompObj(): image tried to draw out of bounds 1910 300 1926 308"))
        << log.text();
    // 1904 + 16 = 1920 just fits, whereas the whole object would end at 1944. Plane column 1919
    // then shows source column 25.
    cropped.x = 1904;
    EXPECT_EQ(IGGraphicsDrawCompObj(ig, &cropped, 0, false), IG_STATUS_OK);
    EXPECT_EQ(Lut8At(plane(0), 1919, 300), 25)
        << "a cropped part that fits is drawn though the object would not";
    EXPECT_EQ(ig->planes[0]->cleanupCount, listedBefore + 1);
}

TEST_F(IgDrawing, CompositionObjectFailures) {
    ASSERT_NE(make(), nullptr);
    object(0, 1, 7, 100, 3);
    object(0, 2, 8, 8, 3);
    // The surface and the height stay valid; a zero width alone is enough for the object to be
    // refused.
    ig->parsers[0]->objects[2].width = 0;
    struct Case {
        u16 id;
        const char* logged;
    };
    const Case cases[] = {
        {1, "IGGraphicsDrawCompObj(): Could not render object id 1, too small"},
        {2, "IGGraphicsDrawCompObj(): imgsize was zero"},
        {3, "IGGraphicsDrawCompObj(): Could not render object it is not available id 3"},
        {4096, "IGGraphicsDrawCompObj(): Could not render object it is not available id 4096"},
    };
    for (const Case& c : cases) {
        log.clear();
        tag_CompositionObject o{};
        o.objectId = c.id;
        EXPECT_EQ(IGGraphicsDrawCompObj(ig, &o, 0, false), IG_STATUS_FAILURE) << c.id;
        // Clearing needs a usable object just as drawing does, because the object's size is what
        // gets cleared.
        EXPECT_EQ(IGGraphicsDrawCompObj(ig, &o, 1, false), IG_STATUS_FAILURE) << c.id;
        EXPECT_TRUE(log.contains(c.logged)) << c.id << log.text();
    }
    EXPECT_TRUE(listed(0).empty());
}

TEST_F(IgDrawing, CleanupListTakesEachRectangleOnceUpTo255) {
    ASSERT_NE(make(), nullptr);
    tag_IGPlane* p = ig->planes[0];
    // make() has cleared the screen, which leaves the region covering the whole plane. It has to
    // be emptied for the growth below to show.
    emptyRegion(p);
    ASSERT_EQ(IGAddtoCleanupList(ig, 10, 20, 30, 40, false), IG_STATUS_OK);
    ASSERT_EQ(IGAddtoCleanupList(ig, 100, 5, 10, 10, false), IG_STATUS_OK);
    // IGRect only carries the four corners here. The union of 10,20 to 40,60 and 100,5 to 110,15
    // is 10,5 to 110,60, with right and bottom taken as x + w and y + h.
    EXPECT_EQ((IGRect{p->flipX1, p->flipY1, p->flipX2, p->flipY2}), (IGRect{10, 5, 110, 60}));
    EXPECT_EQ(IGAddtoCleanupList(ig, 10, 20, 30, 40, false), IG_STATUS_OK);
    EXPECT_EQ(p->cleanupCount, 2u) << "a listed rectangle is not listed again";
    // Two are listed already, and 253 more with distinct x values bring the list to 255. A
    // repeated rectangle would not count.
    for (int i = 2; i < 255; ++i) ASSERT_EQ(IGAddtoCleanupList(ig, i, 0, 8, 8, false), IG_STATUS_OK) << i;
    EXPECT_EQ(p->cleanupCount, 255u);
    // Looking for a duplicate has to come before the check for a full list, or this call would
    // fail.
    EXPECT_EQ(IGAddtoCleanupList(ig, 10, 20, 30, 40, false), IG_STATUS_OK) << "a listed one still passes";
    EXPECT_FALSE(log.contains("too many"));
    EXPECT_EQ(IGAddtoCleanupList(ig, 1000, 1000, 8, 8, false), IG_STATUS_FAILURE);
    EXPECT_TRUE(log.contains("IGAddToCleanupList(): failed, too many images on screen!!"));
    EXPECT_EQ(p->cleanupCount, 255u);
    // 1000 + 8 = 1008, larger than any right edge before it.
    EXPECT_EQ(p->flipX2, 1008) << "the refused rectangle still widens the flip region";
    EXPECT_EQ(ig->planes[1]->cleanupCount, 0u);
}

TEST_F(IgDrawing, FlipRegionIsKeptInsideThePlaneForEveryDrawnView) {
    ASSERT_NE(make(true), nullptr);
    // Corners set this way name the last pixel inside the region, so they are limited to 1919 and
    // 1079, not to 1920 and 1080.
    ASSERT_EQ(IGGraphicsSetFlipRegion(ig, -4, -2, 5000, 3000), IG_STATUS_OK);
    for (const tag_IGPlane* p : ig->planes)
        EXPECT_EQ((IGRect{p->flipX1, p->flipY1, p->flipX2, p->flipY2}), (IGRect{0, 0, 1919, 1079}));
    ig->stereoscopic = 0;
    ASSERT_EQ(IGGraphicsSetFlipRegion(ig, 3, 5, 100, 50), IG_STATUS_OK);
    EXPECT_EQ(ig->planes[0]->flipX1, 3);
    EXPECT_EQ(ig->planes[1]->flipX1, 0) << "the dependent view is left alone outside stereoscopic runs";
}

TEST_F(IgDrawing, ClearingTheFlipRegionFillsItOnEveryDrawnView) {
    ASSERT_NE(make(true), nullptr);
    object(0, 1, 20, 20, 5);
    object(1, 1, 20, 20, 5);
    _tag_Button b = Button(100, 100, 1, 1);
    ASSERT_EQ(IGGraphicsRenderButton(ig, &b, kIgDrawButton, false), IG_STATUS_OK);
    ASSERT_EQ(IGGraphicsRenderButton(ig, &b, kIgDrawButton, true), IG_STATUS_OK);
    // Both corners are inside the region: 100 to 109 is 10 columns and 100 to 119 is 20 rows. That
    // covers the left half of each button.
    ASSERT_EQ(IGGraphicsSetFlipRegion(ig, 100, 100, 109, 119), IG_STATUS_OK);
    ASSERT_EQ(IGGraphicsClearFlipRegion(ig), IG_STATUS_OK);
    for (u32 view = 0; view < 2; ++view) {
        EXPECT_TRUE(filled(view, 100, 100, 10, 20, kClear)) << view;
        EXPECT_TRUE(filled(view, 110, 100, 10, 20, 5)) << view << ": only the region is cleared";
        // The list is emptied even though the right half of the button is still on the plane.
        EXPECT_TRUE(listed(view).empty()) << view;
    }

    const struct {
        int x1, y1, x2, y2;
        const char* logged;
    } refused[] = {
        {10, 10, 8, 20, "IGGraphicsClearFlipRegion: Failed to clear region width too small"},
        {10, 10, 20, 8, "IGGraphicsClearFlipRegion: Failed to clear region height too small"},
    };
    for (const auto& r : refused) {
        // The corners are written straight into the plane, so that the clearing code meets them
        // exactly as given. In each row one end lies before its start.
        ig->planes[0]->flipX1 = r.x1;
        ig->planes[0]->flipY1 = r.y1;
        ig->planes[0]->flipX2 = r.x2;
        ig->planes[0]->flipY2 = r.y2;
        EXPECT_EQ(IGGraphicsClearFlipRegion(ig), IG_STATUS_FAILURE);
        EXPECT_TRUE(log.contains(r.logged)) << r.logged;
    }
}

TEST_F(IgDrawing, RegionFlipPublishesTheChangedRectangleFromEvenCorners) {
    ASSERT_NE(make(), nullptr);
    // Installed after make(), so the log holds only flips made by this test.
    recordFlips();
    ASSERT_EQ(IGGraphicsSetFlipRegion(ig, 3, 5, 100, 50), IG_STATUS_OK);
    ASSERT_EQ(IGGraphicsFlip(ig, true), IG_STATUS_OK);
    ASSERT_EQ(FlipLog::Flips().size(), 1u);
    const FlipLog::Flip f = FlipLog::Flips()[0];
    EXPECT_EQ(f.surface, plane(0));
    // The start 3,5 moves down to 2,4 and the end 100,50 comes out as 101,51. Both are inclusive,
    // so the published part is 100 x 48, even in both directions.
    EXPECT_EQ((IGRect{f.x1, f.y1, f.x2, f.y2}), (IGRect{2, 4, 101, 51}));

    // A cleared screen flips whole.
    ASSERT_EQ(IGGraphicsClearScreen(ig), IG_STATUS_OK);
    ASSERT_EQ(IGGraphicsFlip(ig, true), IG_STATUS_OK);
    ASSERT_EQ(FlipLog::Flips().size(), 2u);
    EXPECT_EQ((IGRect{FlipLog::Flips()[1].x1, FlipLog::Flips()[1].y1, FlipLog::Flips()[1].x2,
                      FlipLog::Flips()[1].y2}),
              (IGRect{0, 0, 1919, 1079}));

    emptyRegion(ig->planes[0]);
    ig->planes[0]->flipX1 = 10;
    ig->planes[0]->flipY1 = 10;
    ig->planes[0]->flipX2 = 10;
    ig->planes[0]->flipY2 = 15;
    // Sampled just before the flip, since the earlier flips may have counted on the layer too.
    // With equal left and right edges the width is 0, and the call returns IG_STATUS_OK without
    // flipping.
    const u32 layerFlips = standin::graphics::Layer(bdvd_dfb_ext_layer_ig).flips;
    ASSERT_EQ(IGGraphicsFlip(ig, true), IG_STATUS_OK);
    EXPECT_EQ(FlipLog::Flips().size(), 2u) << "nothing flipped";
    EXPECT_EQ(standin::graphics::Layer(bdvd_dfb_ext_layer_ig).flips, layerFlips);
    EXPECT_TRUE(log.contains("IG Not Flipping (10 10) w=0 h=5")) << log.text();
}

}  // namespace
