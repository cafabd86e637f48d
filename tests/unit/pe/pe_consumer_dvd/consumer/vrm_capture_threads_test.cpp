// The DVD-VR capture across its tasks: a command task opens and closes
// captures while the data task feeds pictures through the demultiplexer to
// "PEVrVideoCaptureTask", which gathers them and answers. The shared open
// flag, request and buffer are handed over without a data race, every
// answer names its own picture or none, and nothing is left at the end.
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "dvd_path_fixture.h"
#include "runtime/attached_thread.h"

namespace {

using CaptureThreads = dvdpath::PathTest<cPEConsumer_VRM>;
using pectest::WaitFor;

constexpr int kRounds = 40;

TEST_F(CaptureThreads, OpenAndCloseWhilePicturesFlow) {
    Make();
    auto& r = *rig;
    cPEConsumer_VRM& vrm = *r.consumer;
    std::vector<u32> picture(64 * 36);
    _tagPE_ISTREAMCTRL_THUMBNAIL_IMAGE image{picture.data(), static_cast<u32>(picture.size() * 4), 64, 36};
    int contexts[kRounds] = {};
    std::atomic<int> opened{0};
    {
        AttachedThread commands("test PECmds", [&] {
            for (int i = 0; i < kRounds; ++i) {
                EXPECT_EQ(vrm.OpenCaptureVideoPS(0xE0, -1, 0, &image), PE_SUCCESS);
                opened = i + 1;
                OS_TaskDelayMsec(i % 3);
                EXPECT_EQ(vrm.CloseCaptureVideoPS(), PE_SUCCESS);
            }
        });
        for (int i = 0; i < kRounds; ++i) {
            cPEStreamMessage begin{};
            begin.beginOfStream = 1;
            begin.context = &contexts[i];
            r.Send(begin);
            cPEStreamMessage data{};
            data.payload = r.f.MakePayload(2048, static_cast<u8>(i));
            r.Send(data);
            cPEStreamMessage end{};
            end.endOfStream = 1;
            end.context = &contexts[i];
            r.Send(end);
        }
    }
    EXPECT_EQ(opened.load(), kRounds);
    EXPECT_EQ(vrm.m_bVideoCaptureOpen.load(), 0u);
    ASSERT_TRUE(WaitFor([&] { return r.Drained(); }));
    OS_TaskDelayMsec(100);
    for (const auto& raised : r.f.events.All()) {
        if (raised.event == PE_EVENT_THUMBNAIL_DONE) ADD_FAILURE() << "no picture of the rounds decodes";
        if (raised.event != PE_EVENT_THUMBNAIL_FAILED || !raised.context) continue;
        const auto* at = static_cast<const int*>(raised.context);
        EXPECT_TRUE(at >= contexts && at < contexts + kRounds) << "an answer names a round's own picture";
    }
}

}  // namespace
