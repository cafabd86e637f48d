// DirectFB with the IG layer brought up as stream control does it, and a
// decoder made on it, for the IG decoder's tests. Taking the rig down checks
// that nothing of the OS layer or the graphics is left.
#pragma once

#include <directfb.h>
#include <gtest/gtest.h>

#include <vector>

#include "decoder/bdvd_graphics.h"
#include "decoder/standin_graphics.h"
#include "ig_decode/ig_info.h"
#include "log_capture.h"
#include "os/os.h"
#include "os_leak_check.h"
#include "util/env.h"

class IgRig {
public:
    IgRig() : leaksBefore_(standin::graphics::LeaksFound()) {
        dfb = bdvd_dfb_ext_open(256);
        extLayer = dfb ? bdvd_dfb_ext_layer_open(bdvd_dfb_ext_layer_ig) : nullptr;
        if (extLayer && dfb->GetDisplayLayer(dfb, standin::graphics::kIgLayerId, &layer) != DFB_OK)
            layer = nullptr;
        if (layer) layer->SetCooperativeLevel(layer, DLSCL_ADMINISTRATIVE);
        EXPECT_NE(layer, nullptr) << "the IG layer did not open";
    }
    ~IgRig() {
        if (decoder) {
            (void)IGStop(decoder);
            EXPECT_EQ(IGDelete(decoder), IG_STATUS_OK);
        }
        if (layer) layer->Release(layer);
        if (extLayer) bdvd_dfb_ext_layer_close(extLayer);
        if (dfb) bdvd_dfb_ext_close();
        const standin::graphics::Leaks now = standin::graphics::LeaksFound();
        EXPECT_EQ(now.surfaces, leaksBefore_.surfaces) << "surfaces left";
        EXPECT_EQ(now.managers, leaksBefore_.managers) << "surface managers left";
        EXPECT_EQ(now.rleChannels, leaksBefore_.rleChannels) << "run-length channels left";
        osLeaks_.expectNothingLeft();
    }
    IgRig(const IgRig&) = delete;
    IgRig& operator=(const IgRig&) = delete;

    u32 create(tag_IGInfo** out, bool twoPlanes = false) {
        return IGCreate(out, 1920, 1080, dfb, layer, twoPlanes);
    }
    // The rig's own decoder, deleted with the rig.
    tag_IGInfo* make(bool twoPlanes = false) {
        EXPECT_EQ(create(&decoder, twoPlanes), IG_STATUS_OK);
        return decoder;
    }

    IDirectFB* dfb = nullptr;
    bdvd_dfb_ext_layer* extLayer = nullptr;
    IDirectFBDisplayLayer* layer = nullptr;
    tag_IGInfo* decoder = nullptr;

private:
    OsLeakCheck osLeaks_;
    standin::graphics::Leaks leaksBefore_;
};

// Sets environment switches for one test and takes them away after it.
class IgEnv {
public:
    void set(const char* name, const char* value) {
        ASSERT_EQ(EnvSet(name, value), 0);
        names_.push_back(name);
    }
    ~IgEnv() {
        for (const char* n : names_) (void)EnvUnset(n);
    }

private:
    std::vector<const char*> names_;
};
