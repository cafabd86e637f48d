// The decoder's task, the renderer's flip timer and API callers on other
// tasks, on the real clock: calls racing with units being played, stream
// control reconfiguring the layer meanwhile, and stop, flush and detach while
// the task waits in its receive or in the sync callback.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>

#include "pe/pe_app/pe_app.h"
#include "pe/pe_iconfig/handle/pe_iconfig.h"
#include "pe/pe_istreamctrl/pe_istreamctrl.h"
#include "pe/pe_istreamctrl/pe_strm_handlers.h"
#include "fixtures/spu_unit_writer.h"
#include "runtime/wait_until.h"
#include "unit/spu/spu_decoder_rig.h"

namespace {

using spuunit::Bitmap;

std::vector<u8> Subtitle(u16 stopDelay) {
    return spuunit::DisplayUnit(Bitmap(16, 8, 1), 200, 100, {3, 2, 1, 0}, {15, 15, 15, 15}, stopDelay).bytes;
}

struct Caller {
    void* decoder = nullptr;
    std::atomic<bool> stop{false};
    std::atomic<u32> rounds{0};
};

// What output configuration and stream control call while units play.
u32 CallApi(void* argument) {
    auto* c = static_cast<Caller*>(argument);
    while (!c->stop.load()) {
        unsigned int status = 0;
        EXPECT_EQ(SPUShow(c->decoder), 0);
        EXPECT_EQ(SPUHighlightColorContrastInfo(c->decoder, 0x3210FFFF, 0), 0);
        EXPECT_EQ(SPUHighlightAreaInfo(c->decoder, 200, 207, 100, 103), 0);
        EXPECT_EQ(SPUHighlightEnable(c->decoder), 0);
        EXPECT_EQ(SPUGetStatus(c->decoder, &status), 0);
        EXPECT_EQ(SPUHide(c->decoder), 0);
        EXPECT_EQ(SPUHighlightDisable(c->decoder), 0);
        EXPECT_EQ(SPUDisableForced(c->decoder), 0);
        EXPECT_EQ(SPUEnableForced(c->decoder), 0);
        ++c->rounds;
        (void)OS_TaskDelayMsec(1);
    }
    return 0;
}

TEST(SpuThreads, CallersRaceWithUnitsBeingPlayed) {
    SpuDecoderRig rig;
    Caller caller;
    caller.decoder = rig.handle;
    const u32 task = OS_TaskSpawnParam("spu caller", 128, 0, &CallApi, &caller, 0u);
    ASSERT_NE(task, OS_INVALID_HANDLE);
    for (u32 i = 0; i < 20; ++i) rig.stream.PostUnit(Subtitle(static_cast<u16>(i % 3)), 1000 * i, 24);
    EXPECT_TRUE(rig.Settled());
    EXPECT_TRUE(WaitUntil([&] { return caller.rounds.load() > 20; }));
    caller.stop = true;
    OS_TaskJoin(task);
    OS_TaskDelete(task);
    EXPECT_EQ(SPUStop(rig.handle), 0);
    EXPECT_TRUE(rig.StateBecomes(SPU_STATE_STOPPED));
    EXPECT_EQ(rig.stream.FreePayloads(), rig.stream.Payloads());
    EXPECT_EQ(rig.stream.TakeReleases(), rig.stream.Posted());
}

// A subtitle whose rows 40..119 change colours per column, so that drawing
// composes rows in software straight into the layer surface.
std::vector<u8> ColourChangingSubtitle(u16 stopDelay) {
    using spuunit::Sequence;
    const std::vector<spuunit::LineControl> lines = {
        {40, 119, {{100, {4, 5, 6, 7}, {15, 15, 15, 15}}, {300, {8, 9, 10, 11}, {15, 8, 8, 8}}}}};
    Sequence show(0);
    show.Start()
        .SetColour({3, 2, 1, 0})
        .SetContrast({15, 15, 15, 15})
        .SetDisplayArea(80, 479, 20, 139)
        .SetPixelDataAddresses()
        .ChangeColourContrast(lines);
    return spuunit::Unit()
        .PixelData(Bitmap(400, 120, 1))
        .Add(std::move(show))
        .Add(std::move(Sequence(stopDelay).Stop()))
        .Build()
        .bytes;
}

// What the layer operations of stream control read of a PE handle: its
// stream control and output configuration.
struct LayerCaller {
    LayerCaller() {
        pe.hIConfigure = config.get();
        pe.hIStreamCtrl = streamCtrl.get();
    }
    std::unique_ptr<tagICONFIGUREHANDLE> config = std::make_unique<tagICONFIGUREHANDLE>();
    std::unique_ptr<tagISTREAMCTRLHANDLE> streamCtrl = std::make_unique<tagISTREAMCTRLHANDLE>();
    tagPEHANDLE pe{};
    std::atomic<bool> stop{false};
    std::atomic<u32> rounds{0};
};

// As the source video format and aspect commands do, over and over: the layer
// is given 720 x 576 (new surface memory), cleared, flipped, placed, and
// given its full size again.
u32 ReconfigureLayer(void* argument) {
    auto* c = static_cast<LayerCaller*>(argument);
    while (!c->stop.load()) {
        EXPECT_EQ(peiStrmSetGraphicsSrcResolution(&c->pe, &dfb_spu_graphics_layer, 720, 576), PE_SUCCESS);
        (void)peiStrmSetGraphicsAspectRatio(&c->pe, &dfb_spu_graphics_layer, 3);
        EXPECT_EQ(peiStrmSetGraphicsSrcResolution(&c->pe, &dfb_spu_graphics_layer, 1920, 1080), PE_SUCCESS);
        ++c->rounds;
        (void)OS_TaskDelayMsec(1);
    }
    return 0;
}

TEST(SpuThreads, StreamControlReconfiguresTheLayerWhileUnitsPlay) {
    SpuDecoderRig rig;
    ASSERT_EQ(SPUShow(rig.handle), 0);
    const u32 configurations = SpuGraphicsRig::Layer().configurations;
    LayerCaller caller;
    const u32 task = OS_TaskSpawnParam("layer caller", 128, 0, &ReconfigureLayer, &caller, 0u);
    ASSERT_NE(task, OS_INVALID_HANDLE);
    for (u32 i = 0; i < 30; ++i) {
        const u16 stopDelay = static_cast<u16>(i % 3);
        rig.stream.PostUnit(i % 2 ? ColourChangingSubtitle(stopDelay) : Subtitle(stopDelay), 1000 * i, 256);
    }
    EXPECT_TRUE(rig.Settled());
    EXPECT_TRUE(WaitUntil([&] { return caller.rounds.load() > 10; }));
    caller.stop = true;
    OS_TaskJoin(task);
    OS_TaskDelete(task);
    EXPECT_GE(SpuGraphicsRig::Layer().configurations, configurations + 2 * caller.rounds.load())
        << "every round changed the layer's size twice";
    EXPECT_EQ(SpuGraphicsRig::Layer().width, 1920u);
    EXPECT_EQ(SPUStop(rig.handle), 0);
    EXPECT_TRUE(rig.StateBecomes(SPU_STATE_STOPPED));
    EXPECT_EQ(rig.stream.FreePayloads(), rig.stream.Payloads());
}

// The task waits in its receive: each request wakes it.
TEST(SpuThreads, RequestsWhileTheTaskWaitsForData) {
    SpuDecoderRig rig;
    rig.stream.PostUnit(Subtitle(0), 500);
    ASSERT_TRUE(rig.Settled());
    EXPECT_EQ(SPUFlush(rig.handle), 0);
    EXPECT_TRUE(WaitUntil([&] { return rig.State() == SPU_STATE_RUNNING && rig.stream.Queued() == 0; }));
    (void)OS_TaskDelayMsec(50);
    EXPECT_EQ(rig.State(), SPU_STATE_RUNNING) << "back to running after the flush";
    EXPECT_EQ(SPUStop(rig.handle), 0);
    EXPECT_TRUE(rig.StateBecomes(SPU_STATE_STOPPED));
    EXPECT_EQ(SPUStart(rig.handle), 0);
    (void)OS_TaskDelayMsec(20);
    EXPECT_EQ(SPUDetachInputStream(rig.handle), 0);
    EXPECT_EQ(rig.State(), SPU_STATE_CREATED);
}

// The task waits in the sync callback, which returns once the state leaves 6.
TEST(SpuThreads, RequestsWhileTheTaskWaitsForItsTime) {
    enum class Request { kStop, kFlush, kDetach };
    for (Request request : {Request::kStop, Request::kFlush, Request::kDetach}) {
        SCOPED_TRACE(static_cast<int>(request));
        SpuDecoderRig rig;
        rig.clock.hold = true;
        rig.stream.PostUnit(Subtitle(100), 500);
        rig.stream.PostUnit(Subtitle(100), 900);
        ASSERT_TRUE(WaitUntil([&] { return rig.clock.waiting.load() == 1; }));
        switch (request) {
            case Request::kStop:
                EXPECT_EQ(SPUStop(rig.handle), 0);
                EXPECT_TRUE(rig.StateBecomes(SPU_STATE_STOPPED));
                EXPECT_EQ(rig.stream.Queued(), 0u) << "the drain let the second unit go";
                break;
            case Request::kFlush:
                EXPECT_EQ(SPUFlush(rig.handle), 0);
                EXPECT_TRUE(
                    WaitUntil([&] { return rig.State() == SPU_STATE_RUNNING && rig.stream.Queued() == 0; }));
                break;
            case Request::kDetach:
                EXPECT_EQ(SPUDetachInputStream(rig.handle), 0);
                EXPECT_EQ(rig.State(), SPU_STATE_CREATED);
                rig.stream.DrainLeftovers();
                break;
        }
        EXPECT_EQ(rig.clock.waiting.load(), 0u);
        EXPECT_TRUE(WaitUntil([&] { return rig.stream.FreePayloads() == rig.stream.Payloads(); }));
    }
}

}  // namespace
