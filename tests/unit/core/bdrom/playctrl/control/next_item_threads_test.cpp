// The engine's next-item check through the BD-ROM prefetcher on a generated
// disc, on the real clock: a clip still being downloaded is asked for every
// 250 ms while playback can wait for it and read once the BD virtual file
// system enables it; otherwise the item is skipped, and without a seamless
// connection the clip-unavailable completion is posted to the engine.
//
// The engine is stood in for by its record with a queue and no task, so
// that the test reads what the check posts.
#include <gtest/gtest.h>

#include <string>

#include "core/bdrom/playctrl/api/playctrl_events.h"
#include "rigs/bdrom_engine_record_rig.h"

namespace {

using bdromtest::Message;

std::string Stream(u32 clip) { return "/mnt/cdrom/BDMV/STREAM/" + bdromtest::ClipName(clip) + ".m2ts"; }

struct NextItem {
    const char* name;
    u32 clip;
    u16 playItem;
    u32 connection;
    bool restarting;   // abortPending
    unsigned held;     // IsEnabledClip answers false this often (~0u: until the end)
    unsigned queries;  // what the check asks
    bool read;         // the reader plays the item
    bool skipped;      // the context's flag afterwards
    bool completion;   // the clip-unavailable completion is posted
};

class PrefetcherNextItem : public bdromtest::BdromEngineRecordTest,
                           public ::testing::WithParamInterface<NextItem> {};

TEST_P(PrefetcherNextItem, WaitsForTheClipOrSkipsTheItem) {
    const NextItem& c = GetParam();
    standin::vfs::HoldClip(Stream(c.clip), c.held);
    (*handle_)->abortPending = c.restarting ? 1 : 0;
    tagPBC_STREAM_CONTEXT context{};
    context.subPath = 0;
    context.playItem = c.playItem;
    context.connection = c.connection;
    context.startTime = 0x1234;

    const u64 start = OS_GetTicks64();
    const std::vector<Message> all =
        PlayToEnd({.clip = c.clip, .connection = c.connection}, reinterpret_cast<uintptr_t>(&context));
    const u64 took = OS_GetTicks64() - start;

    EXPECT_EQ(standin::vfs::ClipQueries(Stream(c.clip)), c.queries);
    EXPECT_EQ(log_.count("PbcEngineDRCallback: clip not ready, try again after 250ms"), c.queries - 1);
    EXPECT_GE(took, u64{c.queries - 1} * 250 * 1000) << "one ask every 250 ms";
    EXPECT_EQ(context.skipped.load(), c.skipped ? 1u : 0u);
    if (c.read) {
        EXPECT_FALSE(bdromtest::DataOf(all).empty());
    } else {
        EXPECT_EQ(bdromtest::Shape(all), "BE");
        EXPECT_TRUE(log_.contains("PbcEngineDRCallback: DR_EVENT_COMMAND_ERROR, DR_PLAY_BDROM"));
    }
    if (c.restarting) {
        EXPECT_TRUE(log_.contains("PbcEngineDRCallback: ABORTED "));
    }

    tagPBCENGINE_MSG posted{};
    if (!c.completion) {
        EXPECT_NE(OS_MsgQReceive(engine_.queue, &posted, sizeof posted, OS_NO_WAIT), 0) << "nothing posted";
        return;
    }
    ASSERT_EQ(OS_MsgQReceive(engine_.queue, &posted, sizeof posted, OS_NO_WAIT), 0);
    EXPECT_EQ(posted.type, PBCENGINE_MSGTYPE_PLAYLIST_COMPLETE);
    EXPECT_EQ(posted.handle, &**handle_);
    EXPECT_EQ(posted.code, uintptr_t{PLAYCTRL_EVENT_CLIP_UNAVAILABLE});
    EXPECT_EQ(posted.p1, PbcParam{c.playItem});
    EXPECT_EQ(posted.p2, PbcParam{0x1234});
    EXPECT_EQ(posted.replySemaphore, 0u) << "posted without waiting";
}

INSTANTIATE_TEST_SUITE_P(
    Clips, PrefetcherNextItem,
    ::testing::Values(
        // Play item 1 of playlist 1 is clip 00032, item 2 clip 00033.
        NextItem{"enabled", 32, 1, 1, false, 0, 1, true, false, false},
        NextItem{"downloaded_after_three_asks", 32, 1, 1, false, 3, 4, true, false, false},
        NextItem{"connection_0_skips_and_completes", 33, 2, 0, false, ~0u, 1, false, false, true},
        NextItem{"restart_skips_a_connected_item", 33, 2, 1, true, ~0u, 1, false, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
