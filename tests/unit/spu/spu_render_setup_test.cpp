// Setting the renderer up and down: what it configures, what a missing
// DirectFB or layer does, that nothing is left behind, and that a failed
// DirectFB call is logged and fails its caller.
#include <directfb.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "decoder/standin_graphics.h"
#include "recorders/log_capture.h"
#include "recorders/os_leak_check.h"
#include "spu_render_fixture.h"

namespace {

TEST(SpuRenderSetUp, WithoutDirectFBSetUpFails) {
    auto d = std::make_unique<_tagSPU_DECODER>();
    OsLeakCheck leaks;
    LogCapture log;
    EXPECT_EQ(SPURenderHwInit(d.get()), -1);
    EXPECT_TRUE(log.contains("ERROR: Subpic surface not created!")) << log.text();
    EXPECT_EQ(SPURenderHwUninit(), 0);
    EXPECT_EQ(SPURenderErase(d.get()), -2);
    EXPECT_EQ(SPURenderDraw(d.get()), -1);
    leaks.expectNothingLeft();
}

TEST(SpuRenderSetUp, WithoutTheLayerSetUpFailsAndLeavesNothing) {
    SpuGraphicsRig rig;
    ASSERT_TRUE(rig.up());
    bdvd_dfb_ext_layer_close(dfb_spu_graphics_layer);
    dfb_spu_graphics_layer = nullptr;
    auto d = std::make_unique<_tagSPU_DECODER>();
    OsLeakCheck leaks;
    EXPECT_EQ(SPURenderHwInit(d.get()), -1);
    leaks.expectNothingLeft();
    EXPECT_EQ(SpuGraphicsRig::Managers(), 0u);
}

TEST(SpuRenderSetUp, CyclesConfigureTheLayerAndLeaveNothingBehind) {
    SpuGraphicsRig rig;
    ASSERT_TRUE(rig.up());
    auto d = std::make_unique<_tagSPU_DECODER>();
    std::vector<u8> buffer(kSpuBufferSize, 0);
    d->buffer = buffer.data();
    d->lineWidthLimit = kSpuStandardLineLimit;
    OsLeakCheck leaks;
    for (int cycle = 0; cycle < 3; ++cycle) {
        ASSERT_EQ(SPURenderHwInit(d.get()), 0);
        const auto layer = SpuGraphicsRig::Layer();
        EXPECT_EQ(layer.width, kSpuLayerWidth);
        EXPECT_EQ(layer.height, kSpuLayerHeight);
        EXPECT_EQ(layer.pixelformat, static_cast<u32>(DSPF_ARGB));
        EXPECT_EQ(layer.level, 1);
        const auto managers = standin::graphics::SurfaceManagers();
        ASSERT_EQ(managers.size(), 1u);
        EXPECT_EQ(managers[0].heapSize, 2073600u);
        EXPECT_EQ(managers[0].auxSize, 2073600u);
        EXPECT_EQ(managers[0].strategy, DSMT_SURFACEMANAGER_FIRSTFIT);
        // Two decodes: the second surface replaces the first within the heap.
        d->topFieldOffset = d->bottomFieldOffset = 4;
        d->dcsqOffset = 6;
        d->unitSize = 10;
        d->area[2] = d->area[3] = 2;
        EXPECT_EQ(SPURenderRLEDecodePxd(d.get()), 0);
        EXPECT_EQ(SPURenderRLEDecodePxd(d.get()), 0);
        EXPECT_EQ(standin::graphics::SurfaceManagers()[0].liveSurfaces, 1u);
        EXPECT_EQ(SPURenderDraw(d.get()), 0);
        EXPECT_EQ(SPURenderHwUninit(), 0);
        EXPECT_EQ(SpuGraphicsRig::Managers(), 0u);
        EXPECT_EQ(standin::graphics::LiveObjects().surfaces, 0u);
    }
    leaks.expectNothingLeft();
}

// The layer's surface held locked by someone else: drawing on it fails, and
// each failure is logged with the call and returned, never fatal.
TEST_F(SpuRenderTest, AFailedDirectFBCallIsLoggedAndFailsItsCaller) {
    loadUniform(1, 0, 0, 10, 10);
    ASSERT_EQ(SPURenderRLEDecodePxd(d_.get()), 0);
    IDirectFBDisplayLayer* layer = nullptr;
    IDirectFBSurface* surface = nullptr;
    ASSERT_EQ(pDfb->GetDisplayLayer(pDfb, standin::graphics::kSubpictureLayerId, &layer), DFB_OK);
    ASSERT_EQ(layer->GetSurface(layer, &surface), DFB_OK);
    void* data = nullptr;
    int pitch = 0;
    ASSERT_EQ(surface->Lock(surface, DSLF_WRITE, &data, &pitch), DFB_OK);
    LogCapture log;
    EXPECT_EQ(SPURenderDraw(d_.get()), -1);
    markShown();
    EXPECT_EQ(SPURenderErase(d_.get()), -1);
    surface->Unlock(surface);
    surface->Release(surface);
    layer->Release(layer);
    EXPECT_TRUE(log.contains("src/spu/spu_render/spu_render <")) << log.text();
    EXPECT_TRUE(log.contains(">:\n\tWexaSPSurface->")) << log.text();
    settle();
    EXPECT_EQ(SPURenderDraw(d_.get()), 0);  // and drawing works again afterwards
}

}  // namespace
