// DirectFB with the IG layer brought up as stream control does it, and a
// decoder made on it, for the IG decoder's tests. Taking the rig down checks
// that nothing of the OS layer or the graphics is left.
#pragma once

#include <gtest/gtest.h>

#include "rigs/graphics_layer_rig.h"
#include "ig_decode/api/ig_info.h"
#include "recorders/log_capture.h"
#include "os/os.h"

class IgRig : public GraphicsLayerRig {
public:
    IgRig() : GraphicsLayerRig(bdvd_dfb_ext_layer_ig, standin::graphics::kIgLayerId) {}
    ~IgRig() {
        if (decoder) {
            (void)IGStop(decoder);
            EXPECT_EQ(IGDelete(decoder), IG_STATUS_OK);
        }
    }

    u32 create(tag_IGInfo** out, bool twoPlanes = false) {
        return IGCreate(out, 1920, 1080, dfb, layer, twoPlanes);
    }
    // The rig's own decoder, deleted with the rig.
    tag_IGInfo* make(bool twoPlanes = false) {
        EXPECT_EQ(create(&decoder, twoPlanes), IG_STATUS_OK);
        return decoder;
    }
    // The rig's own decoder, running; null when it could not be made or run.
    tag_IGInfo* run(bool twoPlanes = false) {
        if (!make(twoPlanes)) return nullptr;
        if (IGRun(decoder, twoPlanes) == IG_STATUS_OK) return decoder;
        ADD_FAILURE() << "IGRun failed";
        return nullptr;
    }

    tag_IGInfo* decoder = nullptr;
};
