// A container-subtitle manager over the stand-in graphics with the test
// plug-in in the text types' slots, hand-made PES packets, and a record of
// every buffer the manager gives back.
#pragma once

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "decoder/bdvd_graphics.h"
#include "decoder/standin_batom.h"
#include "decoder/standin_graphics.h"
#include "doubles/mst_test_plugin.h"
#include "fixtures/bd_pes_writer.h"
#include "mst/mst.h"
#include "pe/pe_app/pe_app.h"
#include "runtime/wait_until.h"

namespace msttest {

constexpr u8 kStreamA = 0xBD, kStreamB = 0xC0;

// A PES packet of a stream; pts < 0: none.
inline Bytes Pes(u8 streamId, int pts, const Bytes& payload) {
    bdpes::Header h;
    h.streamId = streamId;
    h.pts = pts;
    return bdpes::Packet(payload, h);
}

// One buffer handed back, as the release callback saw it.
struct Given {
    const u8* data;
    u32 size;
    bool operator==(const Given&) const = default;
};

class ReleaseLog {
public:
    static void Release(const u8* data, u32 size, void* context, void*) {
        auto* self = static_cast<ReleaseLog*>(context);
        std::lock_guard hold(self->lock_);
        self->given_.push_back({data, size});
        self->bytes_ += size;
    }
    std::vector<Given> given() const {
        std::lock_guard hold(lock_);
        return given_;
    }
    u64 bytes() const {
        std::lock_guard hold(lock_);
        return bytes_;
    }

private:
    mutable std::mutex lock_;
    std::vector<Given> given_;
    u64 bytes_ = 0;
};

class MstRig {
public:
    MstRig() {
        leaksBefore_ = standin::graphics::LeaksFound();
        pDfb = bdvd_dfb_ext_open(256);
        dfb_spu_graphics_layer = pDfb ? bdvd_dfb_ext_layer_open(bdvd_dfb_ext_layer_subpicture) : nullptr;
        EXPECT_NE(dfb_spu_graphics_layer, nullptr) << "the sub-picture layer did not open";
        for (u32 type : {2u, 3u, 4u}) saved_[type] = mst::ExchangePluginCreator(type, &Create);
        Journal().clear();
        (void)MSTShowHide(nullptr, 0);
        (void)MSTStreamDeactivate(nullptr);
    }
    ~MstRig() {
        if (manager_) {
            EXPECT_EQ(MSTDelete(manager_), MST_STATUS_OK);
        }
        for (u32 type : {2u, 3u, 4u}) (void)mst::ExchangePluginCreator(type, saved_[type]);
        (void)MSTShowHide(nullptr, 1);
        if (dfb_spu_graphics_layer) bdvd_dfb_ext_layer_close(dfb_spu_graphics_layer);
        dfb_spu_graphics_layer = nullptr;
        if (pDfb) bdvd_dfb_ext_close();
        pDfb = nullptr;
        EXPECT_EQ(Journal().live(), 0) << "plug-ins left";
        EXPECT_EQ(standin::batom::LiveObjects(), standin::batom::Live{}) << "atoms left";
        const standin::graphics::Live live = standin::graphics::LiveObjects();
        EXPECT_EQ(live.surfaces, 0u);
        EXPECT_EQ(live.managers, 0u);
    }
    MstRig(const MstRig&) = delete;
    MstRig& operator=(const MstRig&) = delete;

    // Created, with the streams registered (type 2 each unless given), run.
    void* start(const std::vector<std::pair<u8, u32>>& streams = {{kStreamA, 2}, {kStreamB, 2}},
                u32 budget = 512000) {
        EXPECT_EQ(MSTCreate(&manager_, 1920, 1080, pDfb), MST_STATUS_OK);
        for (const auto& [id, type] : streams) {
            const auto a = Attributes(type);
            EXPECT_EQ(MSTStreamInitialize(manager_, id, &a), MST_STATUS_OK);
        }
        EXPECT_EQ(MSTRun(manager_, budget), MST_STATUS_OK);
        return manager_;
    }
    void* manager() const { return manager_; }
    void deleteManager() {
        EXPECT_EQ(MSTDelete(manager_), MST_STATUS_OK);
        manager_ = nullptr;
    }

    // Hands the bytes in, cut at the given lengths (the rest in one last call).
    void feed(const Bytes& bytes, const std::vector<size_t>& cuts = {}) {
        size_t at = 0;
        for (size_t cut : cuts) {
            add(bytes.data() + at, static_cast<u32>(cut));
            at += cut;
        }
        if (at < bytes.size()) add(bytes.data() + at, static_cast<u32>(bytes.size() - at));
    }
    u32 add(const u8* data, u32 size) {
        const MST_DATA_ITEM item{data, size, &releases, nullptr, &ReleaseLog::Release};
        return MSTAddData(manager_, &item);
    }

    // The colour the layer shows where the plug-in draws; 0 when clear.
    static u32 Shown() {
        standin::graphics::LayerPixels pixels;
        if (!standin::graphics::ReadLayerPixels(bdvd_dfb_ext_layer_subpicture, 1, &pixels) ||
            pixels.width == 0)
            return 0xDEAD;
        return pixels.at(kInkX + kInkSize / 2, kInkY + kInkSize / 2);
    }
    static bool ShowsOnly(u32 colour) { return Shown() == colour; }
    // Passes of the task: it looks every 5 ms.
    static void Passes(u32 count) { (void)OS_TaskDelayMsec(5 * count); }

    ReleaseLog releases;

private:
    void* manager_ = nullptr;
    MST_PLUGIN_CREATOR saved_[5] = {};
    standin::graphics::Leaks leaksBefore_;
};

}  // namespace msttest
