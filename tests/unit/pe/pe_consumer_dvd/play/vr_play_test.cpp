// DVD-VR end to end on the virtual clock with the stand-in decoder paced:
// the DVD-VR-style fixture stream fed through both inputs plays through the
// two cPEConsumer_VRM (video selected on input 0, audio on input 1): each RDI
// pack reaches the listener when its pictures are presented, the begin and
// end markers become post-clip records around the clip, the last one behind
// its last data, and the decoders' reports are split between the inputs.
#include <gtest/gtest.h>

#include <algorithm>

#include "pe/pe_consumer_vrm/cPEConsumer_VRM.h"
#include "rigs/vr_play_rig.h"

namespace {

using namespace vrplay;
namespace sd = standin::decode;

// Picture time at 29.97 fps, and one look of the presentation wait (90 kHz).
constexpr u32 kPicture = 3003;
constexpr u32 kLook = 20 * 90;

// Whether any packet of the stream's pack `p` is MPEG video (stream 0xE0).
bool PackHoldsVideo(const std::vector<u8>& stream, std::size_t p) {
    const u8* pack = stream.data() + p * rdistream::kPackBytes;
    for (std::size_t at = 14 + (pack[13] & 0x07); at + 6 <= rdistream::kPackBytes;
         at += 6 + (pack[at + 4] << 8 | pack[at + 5])) {
        if (pack[at] != 0 || pack[at + 1] != 0 || pack[at + 2] != 1) break;
        if (pack[at + 3] == 0xE0) return true;
    }
    return false;
}

// The largest payload, in whole packs, whose cut of the stream leaves
// pictures in the last payload: the encoder's audio runs past its last
// picture, and a cut whose last payload is only that tail would leave the
// end marker nothing to wait behind. 0 when no payload size does.
u32 PayloadEndingInPictures(const std::vector<u8>& stream) {
    const std::size_t packs = stream.size() / rdistream::kPackBytes;
    for (std::size_t k = PE_PAYLOAD_SIZE / rdistream::kPackBytes; k > 1; --k) {
        const std::size_t last = (packs - 1) / k * k;
        for (std::size_t p = last; p < packs; ++p)
            if (PackHoldsVideo(stream, p)) return static_cast<u32>(k * rdistream::kPackBytes);
    }
    return 0;
}

// Each input's ids start at its own base (0 on input 0, the top half on
// input 1); the base itself names the data before the first clip record.
bool IsRealClip(u32 clipId) { return (clipId & ~cPEConsumer_VRM::kSecondInputClipIds) != 0; }

bool IsVideo(const bdvd_clip_info& r) {
    return r.kind == bdvd_clip_info_video_pre || r.kind == bdvd_clip_info_video_post;
}

// The clip records of one kind (video or audio), in the order given.
std::vector<bdvd_clip_info> ClipRecords(const sd::DecoderRecord& d, bool video) {
    std::vector<bdvd_clip_info> out;
    for (const bdvd_clip_info& r : d.clip_records)
        if (IsVideo(r) == video) out.push_back(r);
    return out;
}

class VrPlay : public ::testing::Test {
protected:
    void SetUp() override {
        stream_ = rdistream::ReadStream();
        packs_ = rdistream::ReadRdiPacks(stream_);
        ASSERT_EQ(packs_.size(), 8u);
        for (const rdistream::RdiPack& p : packs_) pictures_ += (p.endTime - p.startTime) / kPicture;
    }

    // Both inputs fed at once, each by its own task.
    void StartFeeding(Engine& e) {
        for (u32 i = 0; i < 2; ++i) {
            feeders_[i].stream = e.inputs_[i];
            feeders_[i].chunk = chunk_;
            feeders_[i].bytes = &stream_;
            feeders_[i].clipStart = packs_.front().startTime / 2;
            feeders_[i].clipEnd = packs_.back().endTime / 2;
            feeders_[i].context = &contexts_[i];
            tasks_[i] = OS_TaskSpawnParam(i == 0 ? "vrFeed0" : "vrFeed1", 150, 0, &Feeder::Run, &feeders_[i]);
            ASSERT_NE(tasks_[i], 0xFFFFFFFFu);
        }
    }
    // Until the decoder has reached the end of the clip on both streams and
    // every RDI pack is out; the feeders are done then.
    void WaitForTheEnd(Engine& e) {
        EXPECT_TRUE(WaitUntil(
            [&] {
                u32 ends = 0;
                for (const sd::EventRecord& ev : sd::Decoder(1).events)
                    if (ev.event == bdvd_decode_event_clip_complete && IsRealClip(ev.data2)) ++ends;
                return ends == 2 && e.listener_.Count(PE_EVENT_RDI_PACK, 0) == packs_.size() &&
                       e.listener_.Count(PE_EVENT_RDI_PACK, 1) == packs_.size();
            },
            20000));
        for (u32 t : tasks_) {
            OS_TaskJoin(t);
            OS_TaskDelete(t);
        }
        EXPECT_TRUE(feeders_[0].done && feeders_[1].done);
    }
    // Input 0 closes the video clip, input 1 the audio clip: the begin
    // marker's post-clip record (seamless: the listener asked for no hold),
    // the clip record's pre-clip record with its times and context, the end
    // marker's post-clip record (a break). The last came behind the last
    // data: every picture was presented, none dropped, and the clip ended at
    // the last one.
    void ExpectTheClipClosedBehindItsData(const sd::DecoderRecord& d) const {
        for (const bool video : {true, false}) {
            SCOPED_TRACE(video ? "video" : "audio");
            const std::vector<bdvd_clip_info> r = ClipRecords(d, video);
            ASSERT_EQ(r.size(), 3u);
            EXPECT_EQ(r[0].kind, video ? bdvd_clip_info_video_post : bdvd_clip_info_audio_post);
            EXPECT_EQ(r[0].connection, bdvd_decode_connection_seamless);
            EXPECT_EQ(r[1].kind, video ? bdvd_clip_info_video_pre : bdvd_clip_info_audio_pre);
            EXPECT_EQ(r[1].start, packs_.front().startTime / 2);
            EXPECT_EQ(r[1].stop, packs_.back().endTime / 2);
            EXPECT_EQ(r[1].context, &contexts_[video ? 0 : 1]);
            EXPECT_EQ(r[2].kind, video ? bdvd_clip_info_video_post : bdvd_clip_info_audio_post);
            EXPECT_EQ(r[2].connection, bdvd_decode_connection_break);
        }
        ASSERT_EQ(d.video_feed.presented.size(), pictures_);
        EXPECT_EQ(d.video_feed.dropped, 0u);
        const u32 lastPicture =
            *std::max_element(d.video_feed.presented.begin(), d.video_feed.presented.end());
        u32 clipEnd = 0;
        for (const sd::EventRecord& ev : d.events)
            if (ev.event == bdvd_decode_event_clip_complete && IsRealClip(ev.data2))
                clipEnd = std::max(clipEnd, ev.data1);
        EXPECT_EQ(clipEnd, lastPicture);
    }

    static void TakeDown(Engine& e) {
        ASSERT_EQ(PEiStreamCtrlStop(e.pe_, 0), 0);
        EXPECT_EQ(globalPayloadManager->GetPayloadStatus(), 0u);
        ASSERT_EQ(PEiStreamCtrlReset(e.pe_), 0);
        e.Destroy();
        e.ExpectNothingLeft();
    }

    std::vector<u8> stream_;
    std::vector<rdistream::RdiPack> packs_;
    u32 pictures_ = 0;
    int contexts_[2] = {0, 1};
    u32 chunk_ = 8 * rdistream::kPackBytes;
    Feeder feeders_[2];
    u32 tasks_[2] = {0, 0};
};

TEST_F(VrPlay, BothInputsPlayTheStreamWithEveryRdiPackInStepAndTheClipClosedBehindItsData) {
    Engine e(sd::Pacing::Paced);
    ASSERT_TRUE(e.Create());
    ASSERT_TRUE(e.Start());
    StartFeeding(e);
    WaitForTheEnd(e);

    // Every RDI pack on both inputs, whole and in order; after the first,
    // which comes at once, each when the decoder presents its sync time,
    // within one look of the wait (and the picture shown then).
    for (u32 input = 0; input < 2; ++input) {
        SCOPED_TRACE(input);
        const std::vector<Seen> rdi = e.listener_.Of(PE_EVENT_RDI_PACK, input);
        ASSERT_EQ(rdi.size(), packs_.size());
        for (std::size_t k = 0; k < packs_.size(); ++k) {
            EXPECT_EQ(rdi[k].rdi, packs_[k].packet) << "RDI pack " << k;
            if (k == 0) continue;
            EXPECT_GE(rdi[k].videoClock, packs_[k].syncTime) << "RDI pack " << k;
            EXPECT_LT(rdi[k].videoClock, packs_[k].syncTime + kLook + kPicture) << "RDI pack " << k;
        }
        EXPECT_EQ(sd::Playback(input + 1).bytes, stream_.size()) << "every byte to the input's playback";
    }

    const sd::DecoderRecord d = sd::Decoder(1);
    ExpectTheClipClosedBehindItsData(d);
    // Each input then reports its clip's end to the listener.
    for (u32 input = 0; input < 2; ++input) {
        const std::vector<u64> order = e.listener_.Order(input);
        const auto end = std::find(order.begin(), order.end(), PE_EVENT_END_OF_STREAM);
        EXPECT_NE(std::find(end, order.end(), PE_EVENT_DECODE_DONE), order.end()) << "input " << input;
    }

    // The split of the decoders' reports: one presentation start on each
    // input, both of them the video's (input 1 takes it as its audio's) and
    // neither a repeat: input 0 drops the audio's, input 1 drops it too.
    u32 videoStart = 0;
    for (const sd::EventRecord& ev : d.events)
        if (ev.event == bdvd_decode_event_video_presentation_start) videoStart = ev.data1;
    for (u32 input = 0; input < 2; ++input) {
        SCOPED_TRACE(input);
        const std::vector<Seen> starts = e.listener_.Of(PE_EVENT_PRES_START, input);
        ASSERT_EQ(starts.size(), 1u);
        EXPECT_EQ(starts[0].value, videoStart);
        EXPECT_EQ(e.listener_.Count(PE_EVENT_PRES_START_REPEAT, input), 0u);
    }

    TakeDown(e);
}

// The end of stream reaches the data task while the platform has not yet
// taken the clip's last data (a buffer near the end is held): the end
// marker waits behind those data in the demultiplexer's path, so the clip
// still closes behind its last picture once the platform goes on. A first
// play tells how many buffers the consumer makes of the stream.
TEST_F(VrPlay, TheEndMarkerWaitsBehindDataThePlatformHasNotTaken) {
    // Large payloads, so that the last, still on its way, holds pictures;
    // where they cut the stream depends on how many packs the encoder made.
    chunk_ = PayloadEndingInPictures(stream_);
    ASSERT_GT(chunk_, 8 * rdistream::kPackBytes) << "no large payload leaves pictures in the last";
    ASSERT_LE(chunk_, u32{PE_PAYLOAD_SIZE});
    u64 buffers = 0;
    {
        Engine e(sd::Pacing::Paced);
        ASSERT_TRUE(e.Create());
        ASSERT_TRUE(e.Start());
        StartFeeding(e);
        WaitForTheEnd(e);
        buffers = sd::Playback(1).submitted;
        TakeDown(e);
    }
    ASSERT_GT(buffers, 4u);
    Engine e(sd::Pacing::Paced);
    ASSERT_TRUE(e.Create());
    ASSERT_TRUE(e.Start());
    sd::HoldBuffer(1, buffers - 4);
    StartFeeding(e);
    ASSERT_TRUE(WaitUntil([&] { return e.listener_.Count(PE_EVENT_END_OF_STREAM, 0) == 1; }));
    EXPECT_LT(sd::Playback(1).submitted, buffers) << "the last data are still on their way";
    sd::HoldBuffer(1, 0);
    WaitForTheEnd(e);
    ExpectTheClipClosedBehindItsData(sd::Decoder(1));
    TakeDown(e);
}

}  // namespace
