// DirectFB and the sub-picture layer brought up as the engine object does
// it, for tests that make no engine, and reads of what the layer shows.
// Taking the rig down checks that nothing of the graphics is left open.
#pragma once

#include <gtest/gtest.h>

#include "decoder/bdvd_graphics.h"
#include "decoder/standin_graphics.h"
#include "pe/pe_app/pe_app.h"

class SpuGraphicsRig {
public:
    SpuGraphicsRig() : leaksBefore_(standin::graphics::LeaksFound()) {
        pDfb = bdvd_dfb_ext_open(256);
        dfb_spu_graphics_layer = pDfb ? bdvd_dfb_ext_layer_open(bdvd_dfb_ext_layer_subpicture) : nullptr;
        EXPECT_NE(pDfb, nullptr) << "bdvd_dfb_ext_open failed";
        EXPECT_NE(dfb_spu_graphics_layer, nullptr) << "the sub-picture layer did not open";
    }
    ~SpuGraphicsRig() { down(); }
    SpuGraphicsRig(const SpuGraphicsRig&) = delete;
    SpuGraphicsRig& operator=(const SpuGraphicsRig&) = delete;

    bool up() const { return pDfb && dfb_spu_graphics_layer; }

    // Closes the layer and DirectFB; whatever the engine still held shows as a leak.
    void down() {
        if (!pDfb && !dfb_spu_graphics_layer) return;
        if (dfb_spu_graphics_layer) bdvd_dfb_ext_layer_close(dfb_spu_graphics_layer);
        dfb_spu_graphics_layer = nullptr;
        if (pDfb) bdvd_dfb_ext_close();
        pDfb = nullptr;
        const standin::graphics::Leaks now = standin::graphics::LeaksFound();
        EXPECT_EQ(now.surfaces, leaksBefore_.surfaces) << "surfaces left";
        EXPECT_EQ(now.layerInterfaces, leaksBefore_.layerInterfaces) << "layer interfaces left";
        EXPECT_EQ(now.managers, leaksBefore_.managers) << "surface managers left";
        EXPECT_EQ(now.layers, leaksBefore_.layers) << "layers left open";
        EXPECT_EQ(now.directfb, leaksBefore_.directfb) << "DirectFB left open";
        const standin::graphics::Live live = standin::graphics::LiveObjects();
        EXPECT_EQ(live.surfaces, 0u);
        EXPECT_EQ(live.managers, 0u);
        EXPECT_EQ(live.layers, 0u);
    }

    // What the layer shows now (its front buffer).
    static standin::graphics::LayerPixels Shown() {
        standin::graphics::LayerPixels pixels;
        EXPECT_TRUE(standin::graphics::ReadLayerPixels(bdvd_dfb_ext_layer_subpicture, 1, &pixels));
        return pixels;
    }
    static standin::graphics::LayerRecord Layer() {
        return standin::graphics::Layer(bdvd_dfb_ext_layer_subpicture);
    }
    static u32 Flips() { return Layer().flips; }

    // Live surface managers and what they hold.
    static u32 Managers() { return standin::graphics::LiveObjects().managers; }

private:
    standin::graphics::Leaks leaksBefore_;
};
