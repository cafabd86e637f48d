// The push playback device with the host's threads, its worker and the
// decoder's event context side by side (on the real clock under
// ThreadSanitizer): one thread pushes, one polls events, the time stamp and
// the ring, the test's own thread pauses and runs the play; and a close
// while the channel holds its buffers.
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "device_rig.h"
#include "fixtures/media_files.h"
#include "runtime/attached_thread.h"

namespace {

using device_rig::Chunks;
using device_rig::DeviceTest;

using DeviceThreads = DeviceTest;

std::vector<u8> ClipTs() {
    return media::ReadFile(std::string(METANAV_FIXTURES_DIR) + "/media/video/clip.ts");
}

TEST_F(DeviceThreads, HostThreadsTheWorkerAndTheDecoderMeet) {
    const std::vector<u8> ts = ClipTs();
    ASSERT_FALSE(ts.empty());
    MORV_PlaybackDevice d(nullptr);
    ASSERT_EQ(OpenTs(d), MORV_OK);
    Chunks chunks;  // made on the test's thread, before the pusher runs
    std::vector<std::pair<u8*, u32>> pieces;
    for (size_t at = 0; at < ts.size(); at += 7777) {
        const size_t n = std::min<size_t>(7777, ts.size() - at);
        pieces.push_back({chunks.make(ts.data() + at, n), static_cast<u32>(n)});
    }
    std::atomic<bool> pushed{false}, ended{false}, quit{false};
    std::atomic<int> badPushes{0}, positions{0};
    {
        AttachedThread pusher("pusher", [&] {
            for (const auto& [data, size] : pieces) {
                unsigned rc;
                while ((rc = d.feedData(data, size)) == MORV_RING_FULL) (void)OS_TaskDelayMsec(1);
                if (rc != MORV_OK) ++badPushes;
            }
            if (d.endOfStream() != MORV_OK) ++badPushes;
            pushed = true;
        });
        AttachedThread poller("poller", [&] {
            while (!quit) {
                MORV_PlaybackEventID id{};
                unsigned long long value = 0;
                while (d.getEvent(id, value) == MORV_OK) {
                    if (id == MORV_PlaybackEventPosition) ++positions;
                    if (id == MORV_PlaybackEventEndOfContent) ended = true;
                }
                unsigned long pts = 0;
                (void)d.getPts(pts);
                (void)d.getBuffersInUse();
                (void)MORV_PlaybackDevice::isPlaying();
                (void)OS_TaskDelayMsec(2);
            }
        });
        ASSERT_TRUE(WaitUntil([&] { return MORV_PlaybackDevice::isPlaying(); }));
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(d.setSpeed(1000), MORV_OK);
            (void)OS_TaskDelayMsec(5);
            EXPECT_EQ(d.setSpeed(0), MORV_OK);
        }
        EXPECT_EQ(d.setSpeed(1000), MORV_OK);
        EXPECT_TRUE(WaitUntil([&] { return pushed && ended; }, 30000)) << "no end of content";
        quit = true;
    }
    EXPECT_EQ(badPushes, 0);
    EXPECT_GT(positions, 0);
    d.close();
    EXPECT_TRUE(chunks.eachReleasedOnce());
}

// A held buffer keeps the output path waiting under the device lock; the
// close from another thread still ends, with the worker joined.
TEST_F(DeviceThreads, CloseWhileTheChannelHoldsItsBuffers) {
    const std::vector<u8> ts = ClipTs();
    MORV_PlaybackDevice d(nullptr);
    ASSERT_EQ(OpenTs(d, 49152), MORV_OK);
    Chunks chunks;
    ASSERT_EQ(d.feedData(chunks.make(ts.data(), 18800), 18800), MORV_OK);
    standin::decode::HoldBuffer(1, 1);
    for (size_t at = 18800; at + 18800 <= ts.size(); at += 18800)
        ASSERT_EQ(d.feedData(chunks.make(ts.data() + at, 18800), 18800), MORV_OK);
    ASSERT_EQ(d.setSpeed(1000), MORV_OK);
    ASSERT_TRUE(WaitUntil([&] { return standin::decode::Playback(1).submitted >= 1; }));
    (void)OS_TaskDelayMsec(200);
    std::atomic<bool> closed{false};
    {
        AttachedThread closer("closer", [&] {
            d.close();
            closed = true;
        });
        EXPECT_TRUE(WaitUntil([&] { return closed.load(); }, 5000)) << "the close hangs";
    }
    EXPECT_TRUE(chunks.eachReleasedOnce());
    standin::decode::HoldBuffer(1, 0);
}

}  // namespace
