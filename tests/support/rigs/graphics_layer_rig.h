// DirectFB with one platform graphics layer brought up as stream control
// does it, for the graphics decoders' tests. Taking the rig down checks that
// nothing of the OS layer or the graphics is left.
#pragma once

#include <directfb.h>
#include <gtest/gtest.h>

#include <vector>

#include "decoder/bdvd_graphics.h"
#include "decoder/standin_graphics.h"
#include "recorders/os_leak_check.h"
#include "util/env.h"

class GraphicsLayerRig {
public:
    GraphicsLayerRig(bdvd_dfb_ext_layer_kind kind, u32 layerId)
        : leaksBefore_(standin::graphics::LeaksFound()) {
        dfb = bdvd_dfb_ext_open(256);
        extLayer = dfb ? bdvd_dfb_ext_layer_open(kind) : nullptr;
        if (extLayer && dfb->GetDisplayLayer(dfb, layerId, &layer) != DFB_OK) layer = nullptr;
        if (layer) layer->SetCooperativeLevel(layer, DLSCL_ADMINISTRATIVE);
        EXPECT_NE(layer, nullptr) << "the graphics layer " << layerId << " did not open";
    }
    ~GraphicsLayerRig() {
        if (layer) layer->Release(layer);
        if (extLayer) bdvd_dfb_ext_layer_close(extLayer);
        if (dfb) bdvd_dfb_ext_close();
        const standin::graphics::Leaks now = standin::graphics::LeaksFound();
        EXPECT_EQ(now.surfaces, leaksBefore_.surfaces) << "surfaces left";
        EXPECT_EQ(now.managers, leaksBefore_.managers) << "surface managers left";
        EXPECT_EQ(now.rleChannels, leaksBefore_.rleChannels) << "run-length channels left";
        osLeaks_.expectNothingLeft();
    }
    GraphicsLayerRig(const GraphicsLayerRig&) = delete;
    GraphicsLayerRig& operator=(const GraphicsLayerRig&) = delete;

    IDirectFB* dfb = nullptr;
    bdvd_dfb_ext_layer* extLayer = nullptr;
    IDirectFBDisplayLayer* layer = nullptr;

private:
    OsLeakCheck osLeaks_;
    standin::graphics::Leaks leaksBefore_;
};

// Sets environment switches for one test and takes them away after it.
class EnvSwitches {
public:
    void set(const char* name, const char* value) {
        ASSERT_EQ(EnvSet(name, value), 0);
        names_.push_back(name);
    }
    ~EnvSwitches() {
        for (const char* n : names_) (void)EnvUnset(n);
    }

private:
    std::vector<const char*> names_;
};
