// Stream control's display-layer operations on the stand-in's platform
// layers: clearing and flipping every surface of a layer, the aspect
// rectangles, the layer interface given back and the refusals of a missing
// layer.
#include <directfb.h>

#include <functional>

#include "config_fixture.h"
#include "decoder/bdvd_graphics.h"

namespace ctrl2_test {
namespace {

using standin::graphics::Layer;

class GraphicsLayers : public StrmFixture {
protected:
    void TearDown() override {
        for (IDirectFBDisplayLayer*& l : held_)
            if (l) l->Release(l);
        StrmFixture::TearDown();
    }
    IDirectFBDisplayLayer* Open(u32 id) {
        IDirectFBDisplayLayer* layer = nullptr;
        EXPECT_EQ(pDfb->GetDisplayLayer(pDfb, id, &layer), DFB_OK);
        held_.push_back(layer);
        return layer;
    }
    static void Reconfigure(IDirectFBDisplayLayer* layer, DFBSurfacePixelFormat format, u32 options) {
        DFBDisplayLayerConfig c{};
        c.flags = static_cast<DFBDisplayLayerConfigFlags>(DLCONF_PIXELFORMAT | DLCONF_OPTIONS);
        c.pixelformat = format;
        c.options = static_cast<DFBDisplayLayerOptions>(options);
        ASSERT_EQ(layer->SetConfiguration(layer, &c), DFB_OK);
    }
    // Paints a view: on an indexed surface index 255 made opaque white and
    // index 7 drawn, elsewhere opaque red; then flips it to the front.
    static void Paint(IDirectFBSurface* s) {
        DFBSurfacePixelFormat format = DSPF_UNKNOWN;
        ASSERT_EQ(s->GetPixelFormat(s, &format), DFB_OK);
        if (format == DSPF_LUT8) {
            IDirectFBPalette* palette = nullptr;
            ASSERT_EQ(s->GetPalette(s, &palette), DFB_OK);
            const DFBColor white{0xFF, 0xFF, 0xFF, 0xFF};
            ASSERT_EQ(palette->SetEntries(palette, &white, 1, 255), DFB_OK);
            palette->Release(palette);
            ASSERT_EQ(s->SetColorIndex(s, 7), DFB_OK);
        } else {
            ASSERT_EQ(s->SetColor(s, 0xFF, 0, 0, 0xFF), DFB_OK);
        }
        ASSERT_EQ(s->FillRectangle(s, 0, 0, 64, 64), DFB_OK);
        ASSERT_EQ(s->Flip(s, nullptr, DSFLIP_NONE), DFB_OK);
    }
    // The first pixel of the front buffer (an index or an ARGB word) and, on
    // an indexed surface, the alpha of palette entry 255.
    struct Look {
        u32 pixel = 0;
        u8 alpha255 = 0;
    };
    static Look Read(IDirectFBSurface* s) {
        Look look;
        DFBSurfacePixelFormat format = DSPF_UNKNOWN;
        s->GetPixelFormat(s, &format);
        void* data = nullptr;
        int pitch = 0;
        if (s->Lock(s, DSLF_READ, &data, &pitch) == DFB_OK) {
            look.pixel = format == DSPF_LUT8 ? *static_cast<const u8*>(data) : *static_cast<const u32*>(data);
            s->Unlock(s);
        }
        if (format == DSPF_LUT8) {
            IDirectFBPalette* palette = nullptr;
            DFBColor entry{};
            if (s->GetPalette(s, &palette) == DFB_OK) {
                palette->GetEntries(palette, &entry, 1, 255);
                palette->Release(palette);
            }
            look.alpha255 = entry.a;
        }
        return look;
    }
    static IDirectFBSurface* View(IDirectFBDisplayLayer* layer, u32 view) {
        IDirectFBSurface* s = nullptr;
        EXPECT_EQ(bdvd_dfb_ext_layer_get_view_surface(layer, view, &s), 0);
        return s;
    }

    std::vector<IDirectFBDisplayLayer*> held_;
};

TEST_F(GraphicsLayers, ARefreshClearsOnlyWhenAskedAndAlwaysFlips) {
    IDirectFBDisplayLayer* layer = Open(standin::graphics::kSubpictureLayerId);
    IDirectFBSurface* s = View(layer, 1);
    Paint(s);
    const u32 flips = Layer(bdvd_dfb_ext_layer_subpicture).flips;
    EXPECT_EQ(peiStrmRefreshDisplayLayer(layer, false), PE_SUCCESS);
    EXPECT_EQ(Read(s).pixel, 0xFFFF0000u);
    EXPECT_EQ(peiStrmRefreshDisplayLayer(layer, true), PE_SUCCESS);
    EXPECT_EQ(Read(s).pixel, 0u) << "transparent";
    EXPECT_EQ(Layer(bdvd_dfb_ext_layer_subpicture).flips, flips + 2);
    s->Release(s);
}

// A stereoscopic indexed layer: both eye surfaces get the transparent entry
// 255 and are filled with it, and both are flipped.
TEST_F(GraphicsLayers, AStereoscopicLayerIsClearedOnBothEyes) {
    IDirectFBDisplayLayer* layer = Open(standin::graphics::kPgLayerId);
    Reconfigure(layer, DSPF_LUT8, DLOP_STEREO);
    IDirectFBSurface* eyes[2] = {View(layer, 1), View(layer, 2)};
    for (IDirectFBSurface* eye : eyes) Paint(eye);
    const u32 flips = Layer(bdvd_dfb_ext_layer_pg).flips;
    EXPECT_EQ(peiStrmRefreshDisplayLayer(layer, true), PE_SUCCESS);
    EXPECT_EQ(Layer(bdvd_dfb_ext_layer_pg).flips, flips + 2);
    for (IDirectFBSurface* eye : eyes) {
        const Look look = Read(eye);
        EXPECT_EQ(look.pixel, 255u);
        EXPECT_EQ(look.alpha255, 0u);
        eye->Release(eye);
    }
}

TEST_F(GraphicsLayers, ALayerOfAnotherFormatIsOnlyFlipped) {
    IDirectFBDisplayLayer* layer = Open(standin::graphics::kIgLayerId);
    Reconfigure(layer, DSPF_RGB32, DLOP_NONE);
    IDirectFBSurface* s = View(layer, 1);
    Paint(s);
    const u32 flips = Layer(bdvd_dfb_ext_layer_ig).flips;
    EXPECT_EQ(peiStrmRefreshDisplayLayer(layer, true), PE_SUCCESS);
    EXPECT_EQ(Read(s).pixel & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(Layer(bdvd_dfb_ext_layer_ig).flips, flips + 1);
    s->Release(s);
    // Of such a layer no aspect rectangles are placed, and nothing is refreshed.
    EXPECT_EQ(peiStrmSetGraphicsAspectRatio(pe_, &pe_->pIGLayer, 3), PE_SUCCESS);
    EXPECT_EQ(Layer(bdvd_dfb_ext_layer_ig).flips, flips + 1);
}

// The source rectangle is the configuration's fractions of the surface and
// the screen placement its fractions of the screen; on this output a 4:3
// source is boxed (screen placement) and a 16:9 one is not.
TEST_F(GraphicsLayers, AspectRectanglesAreTheConfigurationsFractionsOfTheSurface) {
    ASSERT_EQ(Send(1, PE_ISTREAMCTRL_STREAM_TYPE_BDROM), PE_SUCCESS);
    float src[4] = {}, scr[4] = {};
    int expected[4] = {};
    bool boxed = false;  // some selector places the layer on part of the screen
    for (u32 selector : {2u, 3u}) {
        SCOPED_TRACE(selector);
        ASSERT_EQ(PEiConfigureGetGraphicsRects(pe_, selector, src, scr), PE_SUCCESS);
        EXPECT_EQ(peiStrmSetGraphicsAspectRatio(pe_, &pe_->pPGLayer, selector), PE_SUCCESS);
        const auto pg = Layer(bdvd_dfb_ext_layer_pg);
        const float w = 1920.0f, h = 1080.0f;
        for (int i = 0; i < 4; ++i) {
            expected[i] = static_cast<int>((i % 2 == 0 ? w : h) * src[i]);
            EXPECT_EQ(pg.source[i], expected[i]) << i;
            EXPECT_EQ(pg.screenLocation[i], scr[i]) << i;
        }
        boxed = boxed || scr[2] < 1.0f || scr[3] < 1.0f;
    }
    EXPECT_TRUE(boxed) << "no selector shows the screen placement";

    // A selector the configuration refuses leaves the rectangles; the layer
    // is still refreshed, and that is the answer.
    const u32 flips = Layer(bdvd_dfb_ext_layer_pg).flips;
    LogCapture log;
    EXPECT_EQ(peiStrmSetGraphicsAspectRatio(pe_, &pe_->pPGLayer, 7), PE_SUCCESS);
    EXPECT_TRUE(log.contains("peiStrmSetGraphicsAspectRatio: PEiConfigureGetGraphicsRects failed"));
    EXPECT_EQ(Layer(bdvd_dfb_ext_layer_pg).flips, flips + 2) << "refreshed and flipped";
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(Layer(bdvd_dfb_ext_layer_pg).source[i], expected[i]);
        EXPECT_EQ(Layer(bdvd_dfb_ext_layer_pg).screenLocation[i], scr[i]);
    }
}

// Each operation takes the layer interface for its own work only: on every
// path, placed or refused, the references held on it are what they were.
TEST_F(GraphicsLayers, EveryLayerOperationGivesItsLayerInterfaceBack) {
    ASSERT_EQ(Send(1, PE_ISTREAMCTRL_STREAM_TYPE_BDROM), PE_SUCCESS);
    IDirectFBDisplayLayer* subpicture = Open(standin::graphics::kSubpictureLayerId);
    IDirectFBDisplayLayer* ig = Open(standin::graphics::kIgLayerId);
    Reconfigure(ig, DSPF_RGB32, DLOP_NONE);
    const struct {
        const char* operation;
        bdvd_dfb_ext_layer_kind kind;
        std::function<u32()> run;
    } rows[] = {
        {"refresh", bdvd_dfb_ext_layer_subpicture,
         [&] { return peiStrmRefreshDisplayLayer(subpicture, true); }},
        {"source resolution, a new size", bdvd_dfb_ext_layer_subpicture,
         [&] { return peiStrmSetGraphicsSrcResolution(pe_, &pe_->pSPULayer, 720, 576); }},
        {"source resolution, the same size", bdvd_dfb_ext_layer_subpicture,
         [&] { return peiStrmSetGraphicsSrcResolution(pe_, &pe_->pSPULayer, 720, 576); }},
        {"aspect placed", bdvd_dfb_ext_layer_pg,
         [&] { return peiStrmSetGraphicsAspectRatio(pe_, &pe_->pPGLayer, 3); }},
        {"aspect refused by the configuration", bdvd_dfb_ext_layer_pg,
         [&] { return peiStrmSetGraphicsAspectRatio(pe_, &pe_->pPGLayer, 7); }},
        {"aspect of a layer of another format", bdvd_dfb_ext_layer_ig,
         [&] { return peiStrmSetGraphicsAspectRatio(pe_, &pe_->pIGLayer, 3); }},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.operation);
        const int refs = Layer(r.kind).interfaceRefs;
        EXPECT_EQ(r.run(), PE_SUCCESS);
        EXPECT_EQ(Layer(r.kind).interfaceRefs, refs);
    }
}

TEST_F(GraphicsLayers, AMissingLayerIsRefused) {
    bdvd_dfb_ext_layer* none = nullptr;
    for (bdvd_dfb_ext_layer** handle : {static_cast<bdvd_dfb_ext_layer**>(nullptr), &none}) {
        LogCapture log;
        EXPECT_EQ(peiStrmSetGraphicsSrcResolution(pe_, handle, 720, 480), PE_NULL_POINTER);
        EXPECT_EQ(peiStrmSetGraphicsAspectRatio(pe_, handle, 3), PE_NULL_POINTER);
        EXPECT_TRUE(log.contains("peiStrmSetGraphicsSrcResolution: Layer handle is null"));
        EXPECT_TRUE(log.contains("peiStrmSetGraphicsAspectRatio: Layer handle is null"));
    }
    LogCapture log;
    EXPECT_EQ(peiStrmRefreshDisplayLayer(nullptr, true), PE_FAILURE);
    EXPECT_TRUE(log.contains("peiStrmRefreshDisplayLayer: Failed to GetConfiguration"));
}

}  // namespace
}  // namespace ctrl2_test
