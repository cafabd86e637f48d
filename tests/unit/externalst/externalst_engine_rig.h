// The side-file engine as the video-file navigator drives it, on the virtual
// clock, with the scripted format in its slots and the real renderer on the
// stand-in's sub-picture layer. The scripted draw paints a square (InkAt) and
// the renderer's erase clears the layer, so a test reads both off the plane.
// Taking the rig down deletes what is left and checks that no task,
// semaphore, allocation, surface or font stays behind.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "decoder/bdvd_graphics.h"
#include "decoder/standin_graphics.h"
#include "doubles/externalst_doubles.h"
#include "externalst/Source/ExternalST_api.h"
#include "os/os.h"
#include "pe/pe_app/pe_app.h"
#include "recorders/os_leak_check.h"

namespace externalst_test {

// Stands for the PE handle; the interposed video-time call never reads it.
inline void* const kPe = reinterpret_cast<void*>(0x5E5E);

constexpr u32 Ms(u32 ms) { return ms * kTicksPerMs; }

class EngineRig {
public:
    // Without `layer`, no DirectFB: the renderer has nothing to draw on.
    explicit EngineRig(bool layer = true) {
        if (layer) {
            pDfb = bdvd_dfb_ext_open(256);
            dfb_spu_graphics_layer = pDfb ? bdvd_dfb_ext_layer_open(bdvd_dfb_ext_layer_subpicture) : nullptr;
            EXPECT_NE(dfb_spu_graphics_layer, nullptr) << "the sub-picture layer did not open";
        }
        graphicsBefore_ = standin::graphics::LiveObjects();
        leaks_ = std::make_unique<OsLeakCheck>();
        ClearSlots();
        UseScript({});
    }
    ~EngineRig() {
        if (handle) {
            EXPECT_EQ(ExternalSTDelete(handle), 0);
        }
        handle = nullptr;
        ClearSlots();
        VideoTimeOff();
        EXPECT_EQ(gpstExtSTParser, nullptr) << "parser left";
        leaks_->expectNothingLeft();
        const standin::graphics::Live live = standin::graphics::LiveObjects();
        EXPECT_EQ(live.surfaces, graphicsBefore_.surfaces) << "surfaces left";
        EXPECT_EQ(live.fonts, graphicsBefore_.fonts) << "fonts left";
        if (dfb_spu_graphics_layer) bdvd_dfb_ext_layer_close(dfb_spu_graphics_layer);
        dfb_spu_graphics_layer = nullptr;
        if (pDfb) bdvd_dfb_ext_close();
        pDfb = nullptr;
    }
    EngineRig(const EngineRig&) = delete;
    EngineRig& operator=(const EngineRig&) = delete;

    // Steps 2 to 4 of the navigator: create, hand over the image (type 5:
    // nothing installed, so the scripted format goes in), parse-init.
    void load(const Script& script) {
        UseScript(script);
        ASSERT_EQ(ExternalSTCreate(&handle, kPe), 0);
        ASSERT_EQ(ExternalSTAddData(handle, image_, sizeof image_, 3, 5), 0);
        InstallScriptedFormat();
        ASSERT_EQ(gpfnExtSTParseInit(handle), 0);
    }
    // Step 6 with the video time starting at `pts`.
    void start(u32 pts = 0) {
        VideoTimeRunsFrom(pts);
        ASSERT_EQ(ExternalSTParserStart(handle), 0);
    }
    // Waits on the virtual clock until the video time reaches `pts`.
    static void Until(u32 pts) {
        const u32 now = VideoTimeNow();
        if (static_cast<i32>(pts - now) > 0) (void)OS_TaskDelayMsec((pts - now + kTicksPerMs - 1) / kTicksPerMs);
    }
    // Whether the scripted draw's square is on the layer.
    static bool Inked() {
        standin::graphics::LayerPixels px;
        if (!standin::graphics::ReadLayerPixels(bdvd_dfb_ext_layer_subpicture, 1, &px)) return false;
        return (px.at(kInkX + 4, kInkY + 4) >> 24) != 0;
    }

    tagEXTERNALST_INFO* handle = nullptr;

private:
    const u8 image_[16] = {'s', 'c', 'r', 'i', 'p', 't', 'e', 'd'};  // read by no one but the bounds
    standin::graphics::Live graphicsBefore_{};
    std::unique_ptr<OsLeakCheck> leaks_;
};

}  // namespace externalst_test
