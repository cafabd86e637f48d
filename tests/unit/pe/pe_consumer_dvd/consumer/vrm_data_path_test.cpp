// The DVD-VR consumer's data path: begin and end of stream become markers
// behind the clip's data that the playback task turns into post-clip
// records, clip records set the timestamp mode, and a video capture
// suspends records and stream events; on the virtual clock.
#include <gtest/gtest.h>

#include "dvd_path_fixture.h"

namespace {

using dvdpath::PathTest;
using pectest::WaitFor;

using VrmPathTest = PathTest<cPEConsumer_VRM>;

constexpr auto kPost = bdvd_clip_info_video_post;

std::vector<bdvd_clip_info> PostClips(const std::vector<bdvd_clip_info>& all) {
    std::vector<bdvd_clip_info> out;
    for (const auto& c : all)
        if (c.kind == kPost) out.push_back(c);
    return out;
}

// The end-of-stream listener's answer decides: bit 0x8 closes the clip, and
// only once every byte before the end went to the platform.
TEST_F(VrmPathTest, EndMarkerClosesTheClipBehindItsLastData) {
    Make();
    auto& r = *rig;
    r.f.events.SetResult(PE_EVENT_END_OF_STREAM, PE_STREAM_SEND_POSTCLIP);
    r.Close();
    r.Send(r.Data());
    cPEStreamMessage end{};
    end.endOfStream = 1;
    r.Send(end);
    ASSERT_TRUE(WaitFor([&] { return r.f.events.Of(PE_EVENT_END_OF_STREAM).size() == 1; }));
    OS_TaskDelayMsec(500);
    EXPECT_TRUE(PostClips(r.Clips()).empty()) << "the post-clip record overtook the data";
    r.Open();
    ASSERT_TRUE(WaitFor([&] { return PostClips(r.Clips()).size() == 1; }));
    EXPECT_EQ(PostClips(r.Clips())[0].connection, bdvd_decode_connection_break);
    EXPECT_EQ(r.consumer->Marks().at(0).submitted, 1u);
}

// Begin and end of stream by listener answer: which post-clip record goes out
// and which holds are set. Data that carry the flags close no clip of their own.
TEST_F(VrmPathTest, ListenerAnswersPickTheMarkers) {
    struct Case {
        const char* what;
        bool begin;
        bool withData;
        u32 answer;
        std::vector<bdvd_decode_connection_e> posts;
        u32 holdInput, holdAfterBos;
        bool plunges;
    };
    const Case cases[] = {
        {"begin, no answer", true, false, 0, {}, 0, 0, false},
        {"begin 0x8", true, false, 0x8, {bdvd_decode_connection_seamless}, 0, 0, false},
        {"begin 0x4|0x8", true, false, 0xC, {bdvd_decode_connection_break}, 0, 1, false},
        {"begin 0x1|0x8", true, false, 0x9, {bdvd_decode_connection_break}, 1, 0, false},
        {"end, no answer", false, false, 0, {}, 0, 0, false},
        {"end 0x8", false, false, 0x8, {bdvd_decode_connection_break}, 0, 0, false},
        {"end 0x1|0x2", false, false, 0x3, {}, 1, 0, true},
        {"end on data, no answer", false, true, 0, {}, 0, 0, false},
        {"begin on data 0x8", true, true, 0x8, {bdvd_decode_connection_seamless}, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Make();
        auto& r = *rig;
        const u64 event = c.begin ? PE_EVENT_BEG_OF_STREAM : PE_EVENT_END_OF_STREAM;
        r.f.events.SetResult(event, c.answer);
        cPEStreamMessage m = c.withData ? r.Data(false) : cPEStreamMessage{};
        (c.begin ? m.beginOfStream : m.endOfStream) = 1;
        r.Send(m);
        r.Send(r.Data());  // its marker shows that everything before it was handled
        ASSERT_TRUE(WaitFor([&] { return r.f.events.Of(event).size() == 1; }));
        EXPECT_EQ(r.consumer->m_bHoldInput.load(), c.holdInput);
        EXPECT_EQ(r.consumer->m_bHoldAfterBOS.load(), c.holdAfterBos);
        r.consumer->m_bHoldInput = 0;
        r.consumer->m_bHoldAfterBOS = 0;
        ASSERT_TRUE(WaitFor([&] { return !r.consumer->Marks().empty() && r.Drained(); }));
        OS_TaskDelayMsec(50);
        const auto posts = PostClips(r.Clips());
        ASSERT_EQ(posts.size(), c.posts.size());
        for (size_t i = 0; i < posts.size(); ++i) EXPECT_EQ(posts[i].connection, c.posts[i]);
        EXPECT_EQ(r.consumer->Marks().size(), c.plunges ? 2u : 1u);
        rig.reset();
    }
}

// A clip is closed once: after the end marker closed it, a begin marker with
// nothing between them sends no second post-clip record (the decoder would
// report the empty clip under the same id complete at once); data between
// them open a clip the begin marker closes.
TEST_F(VrmPathTest, AClipIsClosedOnce) {
    enum Step { kBegin, kEnd, kData };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        std::vector<bdvd_decode_connection_e> posts;
    };
    const Case cases[] = {
        {"end, begin", {kData, kEnd, kBegin}, {bdvd_decode_connection_break}},
        {"end, data, begin", {kData, kEnd, kData, kBegin}, {bdvd_decode_connection_break, bdvd_decode_connection_seamless}},
        {"begin, begin", {kData, kBegin, kBegin}, {bdvd_decode_connection_seamless}},
        {"end, end", {kData, kEnd, kEnd}, {bdvd_decode_connection_break}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Make();
        auto& r = *rig;
        r.f.events.SetResult(PE_EVENT_BEG_OF_STREAM, PE_STREAM_SEND_POSTCLIP);
        r.f.events.SetResult(PE_EVENT_END_OF_STREAM, PE_STREAM_SEND_POSTCLIP);
        size_t markers = 0;
        for (const Step step : c.steps) {
            cPEStreamMessage m = step == kData ? r.Data(false) : cPEStreamMessage{};
            if (step == kBegin) m.beginOfStream = 1;
            if (step == kEnd) m.endOfStream = 1;
            markers += step != kData;
            r.Send(m);
        }
        r.Send(r.Data());  // its marker shows that everything before it was handled
        ASSERT_TRUE(WaitFor([&] {
            return r.f.events.Of(PE_EVENT_BEG_OF_STREAM).size() + r.f.events.Of(PE_EVENT_END_OF_STREAM).size() ==
                       markers &&
                   !r.consumer->Marks().empty() && r.Drained();
        }));
        OS_TaskDelayMsec(50);
        const auto posts = PostClips(r.Clips());
        ASSERT_EQ(posts.size(), c.posts.size());
        for (size_t i = 0; i < posts.size(); ++i) EXPECT_EQ(posts[i].connection, c.posts[i]);
        rig.reset();
    }
}

// The clip record's disc marker picks the main decoder's timestamp mode.
TEST_F(VrmPathTest, ClipRecordSetsTheTimestampMode) {
    Make();
    auto& r = *rig;
    const size_t before = standin::decode::Decoder(bdvd_decode_primary).tsm_calls.size();
    for (u8 marker : {1, 2, 3}) {
        r.Send(r.Clip(marker, 0));
        r.Send(r.Data());
    }
    ASSERT_TRUE(r.Settle([&] { return r.consumer->Marks().size() == 3; }));
    const auto calls = standin::decode::Decoder(bdvd_decode_primary).tsm_calls;
    ASSERT_EQ(calls.size(), before + 2);
    for (size_t i = 0; i < 2; ++i) {
        const auto& call = calls[before + i];
        EXPECT_TRUE(call.enable);
        EXPECT_TRUE(call.flag);
        EXPECT_EQ(call.discontinuity_mode, i + 1);
        EXPECT_EQ(call.value, 1u);
    }
    size_t pre = 0;
    for (const auto& c : r.Clips()) pre += c.kind == bdvd_clip_info_video_pre;
    EXPECT_EQ(pre, 3u);
}

// While a capture is open no record reaches the decoders and neither stream
// boundary is reported; the data still play.
TEST_F(VrmPathTest, CaptureSuspendsRecordsAndStreamEvents) {
    Make();
    auto& r = *rig;
    r.consumer->m_bVideoCaptureOpen = 1;
    r.f.events.SetResult(PE_EVENT_END_OF_STREAM, PE_STREAM_SEND_POSTCLIP);
    cPEStreamMessage begin{};
    begin.beginOfStream = 1;
    r.Send(begin);
    r.Send(r.Clip(1, 0));
    r.Send(r.Data());
    cPEStreamMessage end{};
    end.endOfStream = 1;
    r.Send(end);
    r.Send(r.Data());
    ASSERT_TRUE(WaitFor([&] { return r.consumer->Marks().size() == 2 && r.Drained(); }));
    EXPECT_TRUE(r.f.events.Of(PE_EVENT_BEG_OF_STREAM).empty());
    EXPECT_TRUE(r.f.events.Of(PE_EVENT_END_OF_STREAM).empty());
    for (const auto& c : r.Clips()) EXPECT_NE(c.kind, bdvd_clip_info_video_pre);
    EXPECT_EQ(r.Submitted(), 2u);
    r.consumer->m_bVideoCaptureOpen = 0;
}

}  // namespace
