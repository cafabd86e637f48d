// The DVD-VR capture across its tasks: a command task opens and closes
// captures while the data task feeds the fixture's first picture through the
// demultiplexer to "PEVrVideoCaptureTask", which gathers, decodes and
// answers. The shared open flag, request and caller's buffer are handed over
// without a data race (a close waits for a decode under way), every answer
// names its own picture or none, and nothing is left at the end.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <string>
#include <vector>

#include "dvd_path_fixture.h"
#include "runtime/attached_thread.h"

namespace {

using CaptureThreads = dvdpath::PathTest<cPEConsumer_VRM>;
using pectest::WaitFor;

constexpr int kRounds = 40;
constexpr u32 kSector = 2048;

// The ntsc disc's first VOBU up to the end of its first reference picture.
std::vector<std::vector<u8>> FirstPictureSectors() {
    std::ifstream in(std::string(METANAV_FIXTURES_DIR) + "/dvdvr/ntsc/DVD_RTAV/VR_MOVIE.VRO",
                     std::ios::binary);
    std::vector<std::vector<u8>> sectors;
    for (int i = 0; i < 14 && in; ++i) {
        std::vector<u8> s(kSector);
        in.read(reinterpret_cast<char*>(s.data()), kSector);
        if (in.gcount() == kSector) sectors.push_back(std::move(s));
    }
    return sectors;
}

TEST_F(CaptureThreads, OpenAndCloseWhilePicturesFlow) {
    const auto sectors = FirstPictureSectors();
    ASSERT_EQ(sectors.size(), 14u) << "the DVD-VR fixture is built with the tests";
    Make();
    pDfb = bdvd_dfb_ext_open(256);
    ASSERT_NE(pDfb, nullptr);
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
            for (const auto& sector : sectors) {
                cPEStreamMessage data{};
                data.payload = r.f.MakePayload(sector);
                r.Send(data);
            }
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
        const bool answer =
            raised.event == PE_EVENT_THUMBNAIL_DONE || raised.event == PE_EVENT_THUMBNAIL_FAILED;
        if (!answer || !raised.context) continue;
        const auto* at = static_cast<const int*>(raised.context);
        EXPECT_TRUE(at >= contexts && at < contexts + kRounds) << "an answer names a round's own picture";
    }
    rig.reset();
    bdvd_dfb_ext_close();
    pDfb = nullptr;
}

}  // namespace
