// Freeing a view's objects: every present object's surface released, every
// record cleared, the view's pixel count back to 0.
#include <gtest/gtest.h>

#include "ig_decode/model/ig_model.h"
#include "ig_rig.h"

namespace {

IDirectFBSurface* Lut8Surface(IDirectFB* dfb, int width, int height) {
    DFBSurfaceDescription d{};
    d.flags = static_cast<DFBSurfaceDescriptionFlags>(DSDESC_WIDTH | DSDESC_HEIGHT | DSDESC_PIXELFORMAT);
    d.width = width;
    d.height = height;
    d.pixelformat = DSPF_LUT8;
    IDirectFBSurface* surface = nullptr;
    EXPECT_EQ(dfb->CreateSurface(dfb, &d, &surface), DFB_OK);
    return surface;
}

TEST(IgObjects, FreeingAViewReleasesItsObjectsOnly) {
    IgRig rig;
    tag_IGInfo* ig = rig.make(true);
    ASSERT_NE(ig, nullptr);
    // Counted after the decoder is made, so that surfaces it already holds drop out of the
    // comparisons.
    const u32 surfacesBefore = standin::graphics::LiveObjects().surfaces;
    tag_IGPARSE* base = ig->parsers[0];
    tag_IGPARSE* dependent = ig->parsers[1];
    ASSERT_NE(dependent, nullptr);
    // The first and the last slot, so that a loop that starts late or stops early leaves a surface
    // behind.
    for (u32 id : {0u, kIgObjectSlots - 1}) {
        base->objects[id].present = 1;
        base->objects[id].version = 3;
        base->objects[id].width = 4;
        base->objects[id].height = 2;
        base->objects[id].surface = Lut8Surface(rig.dfb, 4, 2);
    }
    base->objects[7].version = 9;  // a record without an object
    // Two objects of 4 by 2 pixels at one byte each: 2 * 8 = 16.
    base->pixelBytesInUse = 16;
    dependent->objects[1].present = 1;
    dependent->objects[1].surface = Lut8Surface(rig.dfb, 2, 2);
    dependent->pixelBytesInUse = 4;
    ASSERT_EQ(standin::graphics::LiveObjects().surfaces, surfacesBefore + 3);

    // Three surfaces were added, and freeing view 0 must take away its two and leave the dependent
    // view's one.
    IGFreeObjects(ig, 0);
    EXPECT_EQ(standin::graphics::LiveObjects().surfaces, surfacesBefore + 1);
    for (u32 id : {0u, 7u, kIgObjectSlots - 1}) {
        EXPECT_EQ(base->objects[id].present, 0) << id;
        EXPECT_EQ(base->objects[id].surface, nullptr) << id;
        EXPECT_EQ(base->objects[id].version, 0) << id;
    }
    EXPECT_EQ(base->pixelBytesInUse, 0u);
    EXPECT_EQ(dependent->objects[1].present, 1);
    EXPECT_EQ(dependent->pixelBytesInUse, 4u);

    IGFreeObjects(ig, 1);
    EXPECT_EQ(standin::graphics::LiveObjects().surfaces, surfacesBefore);
    EXPECT_EQ(dependent->pixelBytesInUse, 0u);
    IGFreeObjects(ig, 2);  // no such view: nothing happens
}

}  // namespace

namespace {

// Flush and deletion release the objects that are still loaded; the rig's
// close finds no surface left.
TEST(IgObjects, FlushAndDeletionReleaseLoadedObjects) {
    IgRig rig;
    tag_IGInfo* ig = rig.make(true);
    ASSERT_NE(ig, nullptr);
    const u32 surfacesBefore = standin::graphics::LiveObjects().surfaces;
    // Stands in for the parser: marks the record present, gives it a surface and adds its 4 * 4 =
    // 16 bytes to the view's count.
    const auto load = [&](u32 view, u32 id) {
        tag_Object_Definition_Segment& o = ig->parsers[view]->objects[id];
        o.present = 1;
        o.surface = Lut8Surface(rig.dfb, 4, 4);
        ig->parsers[view]->pixelBytesInUse += 16;
    };
    // Set by hand, since this test never calls IGRun. Both views are expected to be empty after
    // the flush.
    ig->stereoscopic = 1;
    load(0, 1);
    load(1, 2);
    ASSERT_EQ(IGFlush(ig), IG_STATUS_OK);
    EXPECT_EQ(standin::graphics::LiveObjects().surfaces, surfacesBefore);
    EXPECT_EQ(ig->parsers[0]->objects[1].present, 0);
    EXPECT_EQ(ig->parsers[1]->pixelBytesInUse, 0u);
    // Loaded again after the flush and left in place, so that the rig's teardown meets a loaded
    // object in each view.
    load(0, 3);
    load(1, 4);
}

}  // namespace
