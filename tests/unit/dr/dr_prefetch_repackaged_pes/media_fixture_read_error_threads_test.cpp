// A real play on the real clock (and under ThreadSanitizer) with a range of
// the file the file source cannot read: the reader, the stand-in repackager's
// task, the relay and the engine's tasks around a damaged range.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "rigs/media_play_rig.h"
#include "runtime/wait_until.h"

namespace {

namespace sd = standin::decode;
using mediarig::Info;
using mediarig::Media;
using mediarig::MediaEngineRig;
using mediarig::Passed;

// A range of the file the file source cannot read (the layer's damaged
// content) in the middle of the play: the reader raises DR_EVENT_ERROR with
// -8 once, steps over the range, and the play goes on to the last picture
// and its one end with every payload back. The range lies in the second
// half of the clean play, at an offset where no read of the header pass
// starts.
TEST(MediaFixtureReadError, ADamagedPieceIsReportedAndSteppedOver) {
    const std::string path = Media("video/clip.mkv");
    u64 damagedAt = 0;
    u64 cleanBytes = 0;
    u64 cleanLastPts = 0;
    {
        MediaEngineRig rig;
        ASSERT_TRUE(rig.up());
        Info header{};
        ASSERT_TRUE(rig.Header(path, &header)) << rig.why();
        ASSERT_TRUE(rig.Play()) << rig.why();
        cleanBytes = sd::Decoder(1).video_feed.bytes + sd::Decoder(1).audio_feed.bytes;
        ASSERT_FALSE(sd::Decoder(1).video_feed.pes_pts.empty());
        cleanLastPts = sd::Decoder(1).video_feed.pes_pts.back();
        const auto all = rig.source()->allReads();
        const auto play = rig.source()->dataReads();
        ASSERT_GE(play.size(), 3u);
        std::set<u64> headerReads;
        for (const auto& r : all)
            if (r.file != play.front().file) headerReads.insert(r.offset);
        for (size_t k = play.size() / 2; k + 1 < play.size() && damagedAt == 0; ++k)
            if (!headerReads.count(play[k].offset)) damagedAt = play[k].offset;
        ASSERT_NE(damagedAt, 0u) << "every range of the play was read by the header pass too";
    }
    MediaEngineRig rig;
    ASSERT_TRUE(rig.up());
    rig.source()->fault(damagedAt, mediarig::Fault::Damaged);
    Info header{};
    ASSERT_TRUE(rig.Header(path, &header)) << rig.why();
    ASSERT_TRUE(rig.Play()) << rig.why();
    u32 errors = 0;
    for (const auto& ev : rig.readerEvents().all()) {
        if (ev.code != DR_EVENT_ERROR) continue;
        ++errors;
        EXPECT_EQ(ev.data, -8);
    }
    EXPECT_EQ(errors, 1u) << "the damaged range is reported once and not read again";
    u32 ends = 0;
    for (const Passed& p : rig.passed()) ends += p.endOfStream;
    EXPECT_EQ(ends, 1u);
    EXPECT_EQ(rig.listener().Count(PE_EVENT_END_OF_STREAM), 1u);
    const u64 bytes = sd::Decoder(1).video_feed.bytes + sd::Decoder(1).audio_feed.bytes;
    EXPECT_GT(bytes, cleanBytes / 2);
    ASSERT_FALSE(sd::Decoder(1).video_feed.pes_pts.empty());
    EXPECT_EQ(sd::Decoder(1).video_feed.pes_pts.back(), cleanLastPts)
        << "the play went on to the last picture";
    EXPECT_TRUE(WaitUntil([&] { return rig.PoolFull(); }, 5000)) << "payloads not returned";
}

}  // namespace
