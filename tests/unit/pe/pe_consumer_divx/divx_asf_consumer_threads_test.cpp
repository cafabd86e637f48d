// The DivX and ASF consumers across tasks, on the real clock: the subtitle
// commands change the selected stream and the decoder on one thread while
// the data task reads them for each record, and the ASF playback task is
// started and ended by Configure and Reset while data goes through.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "dst_calls.h"
#include "pe/pe_consumer_asf/cPEConsumer_ASF.h"
#include "pe/pe_consumer_divx/cPEConsumer_DIVX.h"
#include "recorders/log_capture.h"
#include "rigs/media_consumer_rig.h"

namespace {

using mediatest::Info_;
using mediatest::InfoRecord;

u32 Tasks() {
    OS_ACCOUNTING a{};
    OS_GetAccounting(&a);
    return a.tasks;
}

TEST(DivxConsumerThreads, TheCommandsChangeTheChoiceWhileRecordsArrive) {
    LogCapture log;
    dstcalls::Clear();
    mediatest::ConsumerRigOf<cPEConsumer_DIVX> rig;
    rig.Start();
    divx_subtitle_open_settings settings{};
    ASSERT_EQ(rig.consumer->OpenSubtitleDecoder(dstcalls::kFakeDst, &settings), PE_SUCCESS);
    std::atomic<bool> done{false};
    std::thread commands([&] {
        for (u32 i = 0; !done.load(); ++i) {
            (void)rig.consumer->SetDivxSubtitleCntl(i % 2 ? 3 : 4, 1);
            divx_vids_bitmapinfo info{};
            (void)rig.consumer->SetDivxSubtitle(3, &info);
            if (i % 16 == 0) (void)rig.consumer->OpenSubtitleDecoder(dstcalls::kFakeDst, &settings);
        }
    });
    std::vector<u8> record = InfoRecord(7, 4);
    record.push_back(3);
    record.insert(record.end(), {1, 2, 3, 4});
    for (int i = 0; i < 200; ++i) rig.Post(Info_(0), record);
    ASSERT_TRUE(mediatest::WaitFor([&] { return rig.input->NumFull() == 0 && rig.PayloadsInUse() == 0; }));
    done = true;
    commands.join();
    // Each packet that reached the decoder is whole.
    for (const dstcalls::Call& c : dstcalls::Of("add")) EXPECT_EQ(c.bytes, (std::vector<u8>{1, 2, 3, 4}));
    EXPECT_LE(dstcalls::Of("add").size(), 200u);
}

TEST(AsfConsumerThreads, ResetEndsThePlaybackTaskEveryTimeWhileDataGoesThrough) {
    LogCapture log;
    const u32 before = Tasks();
    for (int cycle = 0; cycle < 10; ++cycle) {
        SCOPED_TRACE(cycle);
        mediatest::ConsumerRigOf<cPEConsumer_ASF> rig;
        rig.Start();
        // Reset comes while the data task still has some of these.
        cPEStreamMessage data{};
        for (int i = 0; i < 8; ++i) rig.Post(data, std::vector<u8>(188, static_cast<u8>(i)));
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(rig.consumer->Reset(), PE_SUCCESS);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
        EXPECT_EQ(rig.consumer->PlaybackTaskHandle(), 0u);
    }
    EXPECT_EQ(Tasks(), before);
    EXPECT_EQ(log.count(">>>> PlaybackTask TERMINATION MESSAGE <<<<"), 10u);
}

}  // namespace
