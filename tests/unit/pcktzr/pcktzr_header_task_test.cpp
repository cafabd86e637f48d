// The header task: the one media-header event of the data flagged for the
// parser, the one-second send of a buffer left alone, and the delete of a
// task that still waits for data. On the virtual clock.
#include <gtest/gtest.h>

#include "os/os.h"
#include "recorders/log_capture.h"
#include "recorders/os_leak_check.h"
#include "rigs/pcktzr_rig.h"
#include "runtime/wait_until.h"
#include "unit/pcktzr/pcktzr_media.h"

namespace {

constexpr u32 kPush = 4096;

// The elementary stream in pushes of kPush bytes, the first with a stamp.
void PushAll(PcktzrRig& rig, const std::vector<u8>& es, int toParser, int endOfStream) {
    for (size_t at = 0; at < es.size(); at += kPush) {
        const u32 n = static_cast<u32>(std::min<size_t>(kPush, es.size() - at));
        const bool last = at + n == es.size();
        ASSERT_EQ(PCKTZRPushPacket(rig.handle, 0xE0, at == 0 ? 90000 : 0, const_cast<u8*>(es.data() + at), n,
                                   toParser, last ? endOfStream : 0),
                  0);
    }
}

TEST(PcktzrHeaderTask, OneHeaderEventWhoseStreamAgreesWithFfprobe) {
    OsLeakCheck leaks;
    {
        LogCapture log;
        PcktzrRig rig;
        ASSERT_EQ(rig.Create(), 0);
        const std::vector<u8> es = pcktzr_media::VideoEs();
        PushAll(rig, es, 1, 1);
        ASSERT_TRUE(WaitUntil([&] { return rig.HeaderEvents() > 0; })) << log.text();
        const auto taken = rig.Drain();
        ASSERT_FALSE(taken.empty());
        EXPECT_EQ(taken.back().message.endOfStream, 1u);

        const std::string path = pcktzr_media::Written(PcktzrRig::Joined(taken), "header.mpg");
        const auto streams = ffmedia::ProbeStreams(path);
        ASSERT_EQ(streams.size(), 1u);
        const auto info = rig.LastHeader();
        EXPECT_EQ(info.streamType, PE_ISTREAMCTRL_STREAM_TYPE_MEDIA_PS);
        ASSERT_EQ(info.subStreamCount, 1u);
        const auto& v = info.subStreams[0];
        EXPECT_EQ(v.kind, PE_MEDIA_SUB_STREAM_VIDEO);
        EXPECT_EQ(streams[0].at("codec_name"), "mpeg2video");
        EXPECT_EQ(v.video.videoType, PE_ISTREAMCTRL_VIDEO_TYPE_MPEG2);
        EXPECT_EQ(v.video.videoValueA, std::stoul(streams[0].at("width")));
        EXPECT_EQ(v.video.videoValueB, std::stoul(streams[0].at("height")));
        EXPECT_EQ(v.pesId, 0xE0u + 1) << "the repackager's id of the first stream";

        // Later data goes to the stream only: no second event.
        std::vector<u8> more(1000, 0);
        ASSERT_EQ(PCKTZRPushPacket(rig.handle, 0xE0, 0, more.data(), 1000, 1, 1), 0);
        (void)OS_TaskDelayMsec(3000);
        EXPECT_EQ(rig.HeaderEvents(), 1u);
        (void)rig.Drain();
        rig.Delete();
        EXPECT_EQ(rig.BuffersInUse(), 0u) << "the parser's references went back";
    }
    leaks.expectNothingLeft();
}

TEST(PcktzrHeaderTask, DataNotFlaggedForTheParserNeverReachesIt) {
    PcktzrRig rig;
    ASSERT_EQ(rig.Create(), 0);
    PushAll(rig, pcktzr_media::VideoEs(), 0, 1);
    (void)OS_TaskDelayMsec(5000);
    EXPECT_EQ(rig.HeaderEvents(), 0u);
    EXPECT_EQ(rig.BuffersInUse(), rig.stream->NumFull()) << "the parser holds no buffer";
}

// After the header, a partly filled buffer is sent by the task's check once
// it has been the current one at two time-outs a second apart.
TEST(PcktzrHeaderTask, ABufferLeftAloneIsSentWithinTwoSeconds) {
    PcktzrRig rig;
    ASSERT_EQ(rig.Create(), 0);
    PushAll(rig, pcktzr_media::VideoEs(), 1, 1);
    ASSERT_TRUE(WaitUntil([&] { return rig.HeaderEvents() > 0; }));
    (void)rig.Drain();
    std::vector<u8> data(1000, 0x44);
    ASSERT_EQ(PCKTZRPushPacket(rig.handle, 0xE0, 0, data.data(), 1000, 0, 0), 0);
    const u64 pushed = OS_GetTicks64();
    ASSERT_TRUE(WaitUntil([&] { return rig.stream->NumFull() == 1; }, 3000));
    const u64 waited = OS_GetTicks64() - pushed;
    EXPECT_GE(waited, 1000000u);
    EXPECT_LE(waited, 2010000u);
    const auto taken = rig.Drain();
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].bytes.size(), 1000u + 9);
}

TEST(PcktzrHeaderTask, DeleteWhileTheParserWaitsForData) {
    OsLeakCheck leaks;
    {
        LogCapture log;
        PcktzrRig rig;
        ASSERT_EQ(rig.Create(), 0);
        std::vector<u8> es = pcktzr_media::VideoEs();
        es.resize(60000);  // one buffer sent, one being filled
        PushAll(rig, es, 1, 0);
        ASSERT_EQ(rig.stream->NumFull(), 1u);
        (void)OS_TaskDelayMsec(500);
        EXPECT_EQ(rig.HeaderEvents(), 0u) << "too little to parse";
        const u64 before = OS_GetTicks64();
        rig.Delete();
        EXPECT_LE(OS_GetTicks64() - before, 100000u);
        EXPECT_EQ(rig.HeaderEvents(), 0u);
        EXPECT_TRUE(log.contains("stream level on destroy: 1\n"));
        EXPECT_TRUE(log.contains("payload level on destroy")) << "the queued buffer is still out";
        (void)rig.Drain();
        EXPECT_EQ(rig.BuffersInUse(), 0u);
    }
    leaks.expectNothingLeft();
}

// A consumer that never takes a message: the pushing thread waits for room,
// and a delete from another thread still ends it and itself.
TEST(PcktzrHeaderTask, DeleteEndsAPushWaitingForRoom) {
    LogCapture log;
    PcktzrRig::Options o;
    o.depth = 2;
    PcktzrRig rig(o);
    ASSERT_EQ(rig.Create(), 0);
    struct Push {
        PCKTZR_HANDLE h;
        std::atomic<int> result{1};
    } push{rig.handle};
    const u32 task = OS_TaskSpawnParam(
        "pusher", 100, 0,
        [](void* a) -> u32 {
            auto* p = static_cast<Push*>(a);
            std::vector<u8> data(4 * 49138, 0x55);
            p->result = PCKTZRPushPacket(p->h, 0xE0, 0, data.data(), static_cast<u32>(data.size()), 0, 0);
            return 0;
        },
        &push, 0);
    ASSERT_TRUE(WaitUntil([&] { return log.contains("pcktzrSendStream: system out of messages"); }));
    const u64 before = OS_GetTicks64();
    rig.Delete();
    EXPECT_LE(OS_GetTicks64() - before, 200000u);
    ASSERT_EQ(OS_TaskJoin(task), 0);
    (void)OS_TaskDelete(task);
    EXPECT_EQ(push.result.load(), -1);
}

}  // namespace
