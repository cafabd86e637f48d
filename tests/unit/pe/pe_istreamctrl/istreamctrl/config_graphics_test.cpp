// The consumers' event hook and the graphics-mode switches that need no
// sub-picture decoder: the BD planes failing (the planes themselves are in
// graphics_planes_test.cpp), the DivX subtitle decoder whose task cannot be
// spawned, the container-subtitle manager without DirectFB, the switches that
// only record the new mode, and the switch to no graphics (the graphics mode
// every reset and every navigator's stop select). The switches that create a
// sub-picture decoder are in graphics_spu_test.cpp.
#include "config_fixture.h"
#include "doubles/os_faults.h"

namespace ctrl2_test {
namespace {

using ConfigGraphics = StrmFixture;

struct OsCounts {
    u32 tasks, queues, semaphores, allocations;
    bool operator==(const OsCounts&) const = default;
};
OsCounts Counts() {
    OS_ACCOUNTING a{};
    OS_GetAccounting(&a);
    return {a.tasks, a.queues, a.semaphores, a.allocations};
}

TEST_F(ConfigGraphics, ConsumerEventsReachThePeUnchanged) {
    ASSERT_EQ(Configure(PE_ISTREAMCTRL_STREAM_TYPE_DVD_VR), PE_SUCCESS);
    ClearEvents();
    int context = 0;
    tagPE_EVENT_STREAM_NOTICE notice{2, &context};
    // Through the hook the factory attached, from the pg consumer.
    EXPECT_EQ(Consumer(1)->SendEvent(PE_EVENT_STREAM_NOTICE, &notice), 0u);
    const auto events = Events(PE_EVENT_STREAM_NOTICE);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].words, (std::vector<u32>{2}));
    EXPECT_EQ(events[0].noticeContext, &context);
    // The listener's answer comes back; the input plays no part.
    EXPECT_EQ(peiStrmConsumerEvent_cb(pe_, PE_EVENT_RATE_RESET, nullptr, 3), 0u);
    EXPECT_EQ(Events(PE_EVENT_RATE_RESET).size(), 1u);
}

TEST_F(ConfigGraphics, GraphicsModeChecks) {
    {
        LogCapture log;
        EXPECT_EQ(Send(3, 10), PE_INVALID_STATE);
        EXPECT_TRUE(log.contains("peiStrmSetGraphicsMode -- PE_INVALID_STATE"));
    }
    ASSERT_EQ(Configure(PE_ISTREAMCTRL_STREAM_TYPE_BDROM), PE_SUCCESS);
    {
        LogCapture log;
        EXPECT_EQ(Send(3, 11), PE_INVALID_PARAM);
        EXPECT_TRUE(log.contains("peiStrmSetGraphicsMode -- invalid graphics mode!"));
    }
    EXPECT_EQ(h->GraphicsMode.load(), 10);
}

// A switch whose decoder or plane cannot be made fails with its own line,
// keeps the previous mode and makes nothing: no decoder and no layer, and
// nothing handed to the main consumer. A BD plane cannot be made without an
// output configuration, the container-subtitle manager not without DirectFB,
// the DivX subtitle decoder not when its task "divx_subtitle" cannot be
// spawned (refused on this thread, so the switch is called here and not
// through the command task). That the failure deletes decoders that exist is
// shown with the sub-picture decoder in graphics_spu_test.cpp, with the BD
// planes in graphics_planes_test.cpp and with the container-subtitle manager
// in graphics_mst_test.cpp.
TEST_F(ConfigGraphics, ASwitchThatCannotMakeItsDecodersFailsKeepsTheModeAndMakesNothing) {
    const struct {
        i32 type;
        i32 from;
        i32 to;
        const char* line;     // the switch's own failure line
        const char* notLine;  // a line the switch must not write
    } rows[] = {
        {PE_ISTREAMCTRL_STREAM_TYPE_BDROM, 10, 1, "failed to config pg/textst graphics!", "ig graphics"},
        {PE_ISTREAMCTRL_STREAM_TYPE_BDROM, 10, 2, "failed to config pg/textst graphics!", "ig graphics"},
        // From mode 2 only the IG plane is missing.
        {PE_ISTREAMCTRL_STREAM_TYPE_BDROM, 2, 1, "failed to config ig graphics!", "pg/textst"},
        // Mode 8 configures its plane whatever the current mode.
        {PE_ISTREAMCTRL_STREAM_TYPE_BDAV, 10, 8, "failed to config pg graphics!", "pg/textst"},
        {PE_ISTREAMCTRL_STREAM_TYPE_BDAV, 8, 8, "failed to config pg graphics!", "pg/textst"},
        {PE_ISTREAMCTRL_STREAM_TYPE_DIVX, 10, 5, "failed to create dst decoder!", "spu"},
        {PE_ISTREAMCTRL_STREAM_TYPE_DIVX, 10, 6, "failed to create dst decoder!", "spu"},
        {PE_ISTREAMCTRL_STREAM_TYPE_DIVX, 10, 7, "failed to create dst decoder!", "spu"},
        // Without DirectFB the manager cannot be made.
        {PE_ISTREAMCTRL_STREAM_TYPE_MEDIA_TS, 10, 9, "failed to create Media container subtitle decoder!",
         "send the media"},
        {PE_ISTREAMCTRL_STREAM_TYPE_MEDIA_TS, 9, 9, "failed to create Media container subtitle decoder!",
         "send the media"},
    };
    auto* const dfb = pDfb;
    for (const auto& r : rows) {
        SCOPED_TRACE(std::to_string(r.from) + " -> " + std::to_string(r.to));
        ASSERT_EQ(Configure(r.type), PE_SUCCESS);
        h->GraphicsMode = r.from;
        TheJournal().Clear();
        pe_->hIConfigure = nullptr;
        pDfb = nullptr;
        LogCapture log;
        if (r.type == PE_ISTREAMCTRL_STREAM_TYPE_DIVX) {
            const OsCounts before = Counts();
            os_faults::Rule spawn;
            spawn.call = os_faults::Call::Spawn;
            spawn.name = "divx_subtitle";
            spawn.failWith = OS_INVALID_HANDLE;
            os_faults::Arm(spawn);
            EXPECT_EQ(peiStrmSetGraphicsMode(h, r.to), PE_FAILURE);
            EXPECT_TRUE(os_faults::Disarm()) << "the spawn was not refused";
            EXPECT_TRUE(log.contains("DST Create failed")) << log.text();
            // Its semaphore, queues and context are gone again.
            EXPECT_EQ(Counts(), before);
        } else {
            EXPECT_EQ(Send(3, static_cast<uintptr_t>(r.to)), PE_FAILURE);
        }
        pe_->hIConfigure = &config_;
        pDfb = dfb;
        if (r.to == 9) {
            EXPECT_TRUE(log.contains("MSTCreate[")) << log.text();
            EXPECT_TRUE(log.contains("invalid initialize values provided!")) << log.text();
        }
        EXPECT_TRUE(log.contains(std::string("peiStrmSetGraphicsMode -- ") + r.line)) << log.text();
        EXPECT_FALSE(log.contains(r.notLine)) << log.text();
        EXPECT_EQ(h->GraphicsMode.load(), r.from);
        EXPECT_EQ(h->hDSTDecoder, nullptr);
        EXPECT_EQ(h->hMSTDecoder, nullptr);
        EXPECT_EQ(h->pPGLayer, nullptr);
        EXPECT_EQ(h->pIGLayer, nullptr);
        // No decoder was made, so the main consumer is never handed one.
        EXPECT_TRUE(TheJournal().Matching("SetGraphicsDecoder").empty());
        ASSERT_EQ(Send(2), PE_SUCCESS);
    }
}

// Switches that find their decoders in place (or, for 9, no consumer to
// hand one to) only record the new mode.
TEST_F(ConfigGraphics, SwitchesWithNothingToMakeOnlyRecordTheMode) {
    const struct {
        i32 type;
        i32 from;
        i32 to;
    } rows[] = {
        {PE_ISTREAMCTRL_STREAM_TYPE_DVD, 0, 5},    // DST only from no graphics
        {PE_ISTREAMCTRL_STREAM_TYPE_DVD, 3, 4},    // the decoder of mode 3 serves 4
        {PE_ISTREAMCTRL_STREAM_TYPE_DVD, 5, 0},    // SPU only from no graphics
        {PE_ISTREAMCTRL_STREAM_TYPE_BDROM, 1, 0},  // a BD mode to an SPU mode
        {PE_ISTREAMCTRL_STREAM_TYPE_BDROM, 1, 1},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::to_string(r.from) + " -> " + std::to_string(r.to));
        ASSERT_EQ(Configure(r.type), PE_SUCCESS);
        h->GraphicsMode = r.from;
        LogCapture log;
        EXPECT_EQ(Send(3, static_cast<uintptr_t>(r.to)), PE_SUCCESS);
        EXPECT_EQ(h->GraphicsMode.load(), r.to);
        EXPECT_FALSE(log.contains("Create")) << log.text();
        EXPECT_FALSE(log.contains("peConfigGraphics")) << log.text();
        EXPECT_EQ(h->hSPUDecoder.load(), nullptr);
        EXPECT_EQ(h->hDSTDecoder, nullptr);
        ASSERT_EQ(Send(2), PE_SUCCESS);
    }
}

// From 1 to 2 the IG stream goes and the IG plane with it; nothing is made.
TEST_F(ConfigGraphics, FromPgAndIgToPgAloneRemovesTheIgStream) {
    Ready(PE_ISTREAMCTRL_STREAM_TYPE_BDROM);  // streams are removed from a ready engine only
    h->GraphicsMode = 1;
    LogCapture log;
    EXPECT_EQ(Send(3, 2), PE_SUCCESS);
    EXPECT_EQ(h->GraphicsMode.load(), 2);
    EXPECT_FALSE(log.contains("peConfigGraphics")) << log.text();
    for (u32 input : {0u, 1u, 2u}) EXPECT_TRUE(TheJournal().Has(std::to_string(input) + ":DemuxRemoveIGTS"));
    EXPECT_TRUE(TheJournal().Matching("DemuxRemovePGTS").empty());
}

// Mode 9 hands its decoder to the main consumer: without one there is nobody
// to hand it to, and nothing is made.
TEST_F(ConfigGraphics, MediaSubtitlesWithoutAMainConsumerRecordTheMode) {
    ASSERT_EQ(Configure(PE_ISTREAMCTRL_STREAM_TYPE_MEDIA_TS), PE_SUCCESS);
    cPEConsumer* main = h->consumer[PE_ISTREAMCTRL_INPUT_MAIN];
    h->consumer[PE_ISTREAMCTRL_INPUT_MAIN] = nullptr;
    LogCapture log;
    EXPECT_EQ(Send(3, 9), PE_SUCCESS);
    h->consumer[PE_ISTREAMCTRL_INPUT_MAIN] = main;
    EXPECT_EQ(h->GraphicsMode.load(), 9);
    EXPECT_FALSE(log.contains("MSTCreate")) << log.text();
    EXPECT_EQ(h->hMSTDecoder, nullptr);
}

TEST_F(ConfigGraphics, NoGraphicsIsStoredAndFindsNothingToDelete) {
    ASSERT_EQ(Configure(PE_ISTREAMCTRL_STREAM_TYPE_BDROM), PE_SUCCESS);
    h->GraphicsMode = 2;  // as a BD-ROM title start would leave it
    TheJournal().Clear();
    for (int i = 0; i < 2; ++i) {
        LogCapture log;
        EXPECT_EQ(Send(3, 10), PE_SUCCESS);
        EXPECT_EQ(h->GraphicsMode.load(), 10);
        EXPECT_FALSE(log.contains("not built yet")) << log.text();
    }
    // Without a media-container subtitle decoder the main consumer is not told.
    EXPECT_TRUE(TheJournal().Matching("SetGraphicsDecoder").empty());
    EXPECT_EQ(h->hSPUDecoder.load(), nullptr);
    EXPECT_EQ(h->hPGDecoder, nullptr);
    EXPECT_EQ(h->pPGLayer, nullptr);
}

}  // namespace
}  // namespace ctrl2_test
