// Real data: the DVD fixture's title played through the consumer's data path
// into the stand-in decoder, which decodes it and finishes the clip.
#include <gtest/gtest.h>

#include "consumer_fixture.h"

namespace pectest {

namespace {

using standin::decode::Decoder;

TEST_F(PeConsumerTest, DvdTitlePlaysThroughToDecodeDone) {
    Make({.payloads = 24});
    f->Attach();
    bdvd_decode* decoder = f->OpenDecoder(bdvd_decode_primary);
    const size_t payloads = PlayVob(*f, decoder);
    ASSERT_GT(payloads, 300u) << VobPath();
    ASSERT_TRUE(WaitFor(
        [&] {
            RelayToSorter(*f->consumer, f->decoderEvents);
            return !f->events.Of(PE_EVENT_DECODE_DONE).empty();
        },
        60000));

    // One begin and end of stream, one decode done; the video and the audio
    // start once each (the audio's is a repeat when the video came first).
    EXPECT_EQ(f->events.Of(PE_EVENT_BEG_OF_STREAM).size(), 1u);
    EXPECT_EQ(f->events.Of(PE_EVENT_END_OF_STREAM).size(), 1u);
    const size_t starts = f->events.Of(PE_EVENT_PRES_START).size();
    EXPECT_GE(starts, 1u);
    EXPECT_EQ(starts + f->events.Of(PE_EVENT_PRES_START_REPEAT).size(), 2u);
    EXPECT_EQ(f->events.Of(PE_EVENT_DECODE_DONE).size(), 1u);
    EXPECT_EQ(f->consumer->GetClipState(), CLIP_STATE_DONE);

    // Every payload went to the playback, never more than four at a time, and came back.
    const auto playback = f->PlaybackRecord();
    EXPECT_EQ(playback.submitted, payloads);
    EXPECT_EQ(playback.finished, payloads);
    EXPECT_LE(playback.most_in_flight, 4u);
    EXPECT_EQ(f->consumer->SendResults(), std::vector<u32>(payloads, PE_SUCCESS));
    ASSERT_TRUE(WaitFor([&] { return f->PayloadsInUse() == 0 && f->FreeSlots() == 4; }));

    // The decoder got the clip announced and closed, and decoded the pictures.
    const auto record = Decoder(1);
    ASSERT_EQ(record.clip_records.size(), 4u);
    EXPECT_EQ(record.clip_records[0].kind, bdvd_clip_info_video_pre);
    EXPECT_EQ(record.clip_records[2].kind, bdvd_clip_info_video_post);
    EXPECT_EQ(record.clip_records[2].connection, bdvd_decode_connection_break);
    EXPECT_GT(record.video_feed.units.size(), 20u);
    EXPECT_EQ(record.video_feed.presented.size(), record.video_feed.units.size());
    EXPECT_GT(record.audio_feed.units.size(), 0u);
    // The decode-done event carries the decoder's last presentation time.
    EXPECT_EQ(f->events.Of(PE_EVENT_DECODE_DONE)[0].value, record.video_feed.presented.back());
}

TEST_F(PeConsumerTest, FlushInTheMiddleOfATitleGivesEverythingBack) {
    Make({.payloads = 24});
    f->Attach();
    bdvd_decode* decoder = f->OpenDecoder(bdvd_decode_primary);
    const std::vector<u8> vob = ReadFileBytes(VobPath());
    ASSERT_GT(vob.size(), 200u * 2048);
    ArmDecoderEvents(decoder);
    _tagPE_ISTREAMCTRL_VIDEO_ATTRIBUTES video{};
    ASSERT_EQ(f->consumer->DemuxAddVideoPS(0xE0, 0, PE_ISTREAMCTRL_VIDEO_TYPE_MPEG2, decoder, 0, 0, &video),
              PE_SUCCESS);
    ASSERT_EQ(bdvd_decode_start(decoder, f->window), bdvd_ok);
    ASSERT_EQ(f->consumer->Run(), PE_SUCCESS);
    // Buffer 150 stalls the playback, so four buffers are in the platform when the flush comes.
    standin::decode::HoldBuffer(f->PlaybackIndex(), 150);
    for (size_t at = 0; at < 160 * 2048; at += 2048) {
        cPEStreamMessage m{};
        m.payload = f->MakePayload(std::span<const u8>(vob).subspan(at, 2048));
        f->Send(m);
    }
    ASSERT_TRUE(WaitFor([&] { return f->PlaybackRecord().in_flight == 4; }));
    const size_t decoded = Decoder(1).video_feed.units.size();
    EXPECT_GT(decoded, 0u);
    ASSERT_EQ(f->consumer->Flush(1), PE_SUCCESS);
    standin::decode::HoldBuffer(f->PlaybackIndex(), 0);
    EXPECT_EQ(f->consumer->m_ConsumerState.load(), 4);
    EXPECT_EQ(f->FreeSlots(), 4u);
    EXPECT_EQ(f->PlaybackRecord().in_flight, 0u);
    EXPECT_EQ(f->PlaybackRecord().flushed, 4u);
    const auto flushes = Decoder(1).flushes;
    ASSERT_FALSE(flushes.empty());
    EXPECT_EQ(flushes.back().target, bdvd_decode_flush_video);
    EXPECT_EQ(flushes.back().mode, bdvd_decode_flush_discard);
    // Whatever was still queued plays on after the flush; then the pool is full again.
    ASSERT_TRUE(WaitFor([&] { return f->input->NumFull() == 0 && f->PayloadsInUse() == 0; }, 60000));
    EXPECT_LE(f->PlaybackRecord().most_in_flight, 4u);
}

}  // namespace
}  // namespace pectest
