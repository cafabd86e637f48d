// The push playback device's opens, closes and conversions, on the virtual
// clock: the buffer depths, the stream fields each kind of open gives the
// decoder, the refusals, a picture kept over a close, and the open whose
// media header record could not be allocated.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "device_rig.h"
#include "doubles/os_faults.h"
#include "doubles/os_faults_impl.h"
#include "recorders/log_capture.h"

namespace {

using device_rig::DeviceTest;
using device_rig::Releases;
using standin::decode::Decoder;
using standin::decode::Playback;

using OpenTest = DeviceTest;

// Opens with one depth after another and compares the depth in the log with the buffer count the
// channel got. The depth is in bytes and is divided by 49152 rounding down; a quotient of zero
// takes 64 buffers, and anything above 110 is cut to 110.
TEST_F(OpenTest, BufferDepthGivesThePlaybackBufferCount) {
    struct Row {
        unsigned depth;
        u32 buffers;
    };
    // The rows sit on the edges of that rule: 49151 is one byte short of a buffer, so it gives 64,
    // while 49152 gives 1. 111 * 49152 and the largest unsigned value both end at 110.
    const Row rows[] = {{0, 64},           {49151, 64},        {49152, 1},
                        {98304, 2},        {110 * 49152, 110}, {111 * 49152, 110},
                        {0xFFFFFFFFu, 110}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.depth);
        LogCapture log;
        {
            MORV_PlaybackDevice d(nullptr);
            ASSERT_EQ(OpenTs(d, r.depth), MORV_OK);
            // The log names the bytes used, not those asked for: a depth of 0 reports 64 * 49152 =
            // 3145728.
            EXPECT_TRUE(log.contains("open: Provided bufferDepth=" + std::to_string(r.depth) + " Used " +
                                     std::to_string(r.buffers * 49152)));
            device_rig::Chunks chunks;
            // The channel's settings are read after this chunk because the first chunk is what
            // starts playback.
            ASSERT_EQ(d.feedData(chunks.make(188), 188), MORV_OK);
            EXPECT_EQ(Playback(1).settings.buffer_count, r.buffers);
            // The close has to be explicit: chunks is declared after d and so is destroyed before
            // it, and the device must have given the memory back by then.
            d.close();
        }
    }
}

// Each kind of elementary open, as the decoder is given its streams.
TEST_F(OpenTest, ElementaryOpenMapsTheStreamsOfEachKind) {
    // The fields up to audioSub go into the open; the want fields and entry ids are what must come
    // out in the decoder and in the media header record.
    struct Row {
        const char* what;
        MORV_StreamType kind;
        u16 videoPid;
        u8 videoPes, videoSub;
        u16 audioPid;
        u8 audioPes, audioSub;
        bdvd_playback_stream_type_e channel;
        u16 wantVideoPid;
        u8 wantVideoStreamId;
        u16 wantAudioPid;
        u8 wantAudioStreamId, wantAudioSub;
        u32 videoEntryId, audioEntryId;  // the media header record's stream ids
        const char* logLine;
    };
    // For transport the entry ids are the PIDs themselves. For PES they join both ids, sub id in
    // the high byte: sub 1 with 0xE0 gives 0x1E0, and sub 0x80 with 0xBD gives 0x80BD. The log
    // line prints the stream id in decimal and the PES id in hex, so PID 0x1011 appears as 4113
    // and as 1011.
    const Row rows[] = {
        {"transport: the PIDs", 1, 0x1011, 0, 0, 0x1100, 0, 0, bdvd_playback_stream_type_transport, 0x1011, 0,
         0x1100, 0, 0, 0x1011, 0x1100, "open: video streamId=4113 PesId=1011"},
        {"PES: ids and sub ids", 2, 0, 0xE0, 1, 0, 0xBD, 0x80, bdvd_playback_stream_type_program, 0, 0xE0, 0,
         0xBD, 0x80, 0x1E0, 0x80BD, "open: video streamId=0 PesId=e0"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        LogCapture log;
        MORV_PlaybackDevice d(nullptr);
        auto v = Video(r.videoPid, r.videoPes, r.videoSub, 2);
        auto a = Audio(r.audioPid, r.audioPes, r.audioSub, 48000, 6, 5);
        ASSERT_EQ(d.open(r.kind, v, a, 0, Releases::Callback), MORV_OK);
        device_rig::Chunks chunks;
        ASSERT_EQ(d.feedData(chunks.make(188), 188), MORV_OK);
        EXPECT_EQ(d.state(), MORV_PlaybackPaused) << "the first chunk starts playback paused";
        // A copy of the decoder's record, taken after the first chunk so that the streams have
        // been handed over.
        const auto dec = Decoder(1);
        EXPECT_EQ(Playback(1).settings.stream_type, r.channel);
        EXPECT_EQ(dec.video.pid, r.wantVideoPid);
        EXPECT_EQ(dec.video.stream_id, r.wantVideoStreamId);
        EXPECT_EQ(dec.video.sub_stream_id, 0) << "the video's sub-stream id is not used";
        EXPECT_EQ(dec.video.codec, 2u);
        EXPECT_EQ(dec.audio.pid, r.wantAudioPid);
        EXPECT_EQ(dec.audio.stream_id, r.wantAudioStreamId);
        EXPECT_EQ(dec.audio.sub_stream_id, r.wantAudioSub);
        EXPECT_EQ(dec.audio.format, 17u) << "audio codec 5";
        EXPECT_EQ(dec.audio.sync, 3u) << "audio beside video";
        EXPECT_EQ(dec.audio.sampling_frequency, 48000u);
        EXPECT_EQ(dec.audio.channels, 6);
        EXPECT_TRUE(log.contains(r.logLine));
        const bdvd_repackage_header* h = d.mediaHeader();
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(h->stream_count, 2u);
        EXPECT_EQ(h->streams[0].kind, bdvd_repackage_stream_video);
        EXPECT_EQ(h->streams[0].stream_number, r.videoEntryId);
        // The record keeps the video's sub id for PES, here 1, although the decoder was given 0
        // for the same stream.
        EXPECT_EQ(h->streams[0].pes_sub_stream_id, r.kind == 2 ? r.videoSub : 0u);
        EXPECT_EQ(h->streams[1].kind, bdvd_repackage_stream_audio);
        EXPECT_EQ(h->streams[1].stream_number, r.audioEntryId);
        d.close();
    }
}

// With an empty video list, the audio step has to do what the video step otherwise would: select
// its stream and start the decoder. One clip record, the audio one, shows that the video step
// added none.
TEST_F(OpenTest, AudioOnlyRunsTheDecoderFromTheAudioStep) {
    LogCapture log;
    MORV_PlaybackDevice d(nullptr);
    std::vector<MORV_PlaybackVideoParams> none;
    auto a = Audio(0x101, 0, 0, 44100, 2, 1);
    ASSERT_EQ(d.open(1, none, a, 0, Releases::Callback), MORV_OK);
    EXPECT_TRUE(log.contains("open:") && log.contains("Video Params are Empty"));
    device_rig::Chunks chunks;
    ASSERT_EQ(d.feedData(chunks.make(188), 188), MORV_OK);
    const auto dec = Decoder(1);
    EXPECT_FALSE(dec.video_selected);
    EXPECT_TRUE(dec.audio_selected);
    EXPECT_TRUE(dec.started);
    EXPECT_EQ(dec.audio.sync, 2u) << "audio alone";
    // Audio codec 1 becomes format 3, as in the conversion table at the end of the file.
    EXPECT_EQ(dec.audio.format, 3u);
    ASSERT_EQ(dec.clip_records.size(), 1u);
    EXPECT_EQ(dec.clip_records[0].kind, bdvd_clip_info_audio_pre);
    EXPECT_TRUE(log.contains("play: No Video Stream!!!!"));
    const bdvd_repackage_header* h = d.mediaHeader();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->stream_count, 2u) << "two entries, the first of them all zero";
    // The comparison runs over the raw bytes of the entry, padding included, so the unused video
    // entry must be zero-filled memory and not just have its fields set to zero.
    const std::vector<u8> zero(sizeof h->streams[0], 0);
    EXPECT_EQ(std::memcmp(&h->streams[0], zero.data(), zero.size()), 0);
    d.close();
}

// The invalid opens come first, on a device that was never opened, and the good open after them
// shows that they left nothing behind.
TEST_F(OpenTest, RefusedOpensChangeNothing) {
    MORV_PlaybackDevice d(nullptr);
    std::vector<MORV_PlaybackVideoParams> noVideo;
    std::vector<MORV_PlaybackAudioParams> noAudio;
    auto v = Video(0x100, 0, 0, 2);
    auto a = Audio(0x101, 0, 0, 44100, 2, 3);
    // Both streams are good here, so the kind alone can cause the refusal; the next call has a
    // good kind and no streams.
    EXPECT_EQ(d.open(3, v, a, 0, Releases::Callback), MORV_INVALID) << "an unknown stream kind";
    EXPECT_EQ(d.open(1, noVideo, noAudio, 0, Releases::Callback), MORV_INVALID) << "no stream at all";
    ASSERT_EQ(OpenTs(d), MORV_OK);
    // Capture starts after the good open, so the count of two is one line from each form of the
    // refused second open.
    LogCapture log;
    EXPECT_EQ(OpenTs(d), MORV_NOT_NOW);
    EXPECT_EQ(d.open(0, Releases::Callback), MORV_NOT_NOW);
    EXPECT_EQ(log.count("playback device already opened!!"), 2u);
    device_rig::Chunks chunks;
    EXPECT_EQ(d.feedData(chunks.make(188), 188), MORV_OK) << "the first open stays as it was";
    d.close();
    EXPECT_EQ(OpenTs(d), MORV_OK) << "a closed device opens again";
    d.close();
}

// A media header record that cannot be allocated leaves no device lock
// behind: the next open is not taken for a second one.
TEST_F(OpenTest, FailedHeaderAllocationLeavesTheDeviceClosed) {
    // Both forms of open allocate the record, so each is made to fail once and then repeated on
    // the same device.
    for (const bool parse : {false, true}) {
        SCOPED_TRACE(parse ? "parse mode" : "elementary");
        MORV_PlaybackDevice d(nullptr);
        LogCapture log;
        // The fault carries the record's own size, which ties it to that allocation rather than to
        // another one the open makes.
        os_faults::Arm({os_faults::Call::MemAlloc, 1, BDVD_REPACKAGE_HEADER_BYTES});
        const unsigned rc = parse ? d.open(0, Releases::Callback) : OpenTs(d);
        // The fault has to be disarmed before the second open below, which needs the same
        // allocation to succeed.
        EXPECT_TRUE(os_faults::Disarm());
        EXPECT_EQ(rc, MORV_FAILED);
        EXPECT_TRUE(log.contains("open:") && log.contains("memory allocation failed!!"));
        device_rig::Chunks chunks;
        EXPECT_EQ(d.feedData(chunks.make(188), 188), MORV_NOT_OPEN);
        // A lock left by the failed open would turn this result into MORV_NOT_NOW.
        EXPECT_EQ(parse ? d.open(0, Releases::Callback) : OpenTs(d), MORV_OK);
        d.close();
    }
}

// A holding close keeps the decoder and its window with the picture; the
// close of the closed device then closes them.
TEST_F(OpenTest, HoldingCloseThenCloseReleasesThePicture) {
    LogCapture log;
    MORV_PlaybackDevice d(nullptr);
    ASSERT_EQ(OpenTs(d), MORV_OK);
    device_rig::Chunks chunks;
    ASSERT_EQ(d.feedData(chunks.make(188), 188), MORV_OK);
    // The argument asks for the picture to be held: the channel is closed, but the decoder, its
    // window and the global handles to both stay.
    d.close(true);
    EXPECT_NE(WexaDecode.load(), nullptr);
    EXPECT_NE(WexaDecodeWindow.load(), nullptr);
    EXPECT_TRUE(Decoder(1).open);
    EXPECT_TRUE(Decoder(1).hold_picture);
    EXPECT_EQ(standin::decode::Live().windows, 1u);
    d.close();
    // The second close takes the path of an already closed device and logs so, yet that path must
    // still release what the first one held.
    EXPECT_TRUE(log.contains("close:") && log.contains("Device Already Closed!!"));
    EXPECT_EQ(WexaDecode.load(), nullptr);
    EXPECT_EQ(WexaDecodeWindow.load(), nullptr);
    EXPECT_FALSE(Decoder(1).open);
    EXPECT_EQ(standin::decode::Live().windows, 0u);
    // Checked after both closes, so a second release of the same chunk by the later close would
    // fail here too.
    EXPECT_TRUE(chunks.eachReleasedOnce());
}

TEST_F(OpenTest, DestroyingANeverOpenedDeviceClosesNothing) {
    // The inner braces run the destructor while the log is captured. The fixture's own closes come
    // later, in TearDown, and so cannot appear in the call log read here.
    LogCapture log;
    { MORV_PlaybackDevice d(nullptr); }
    EXPECT_TRUE(log.contains("Device Already Closed!!"));
    for (const std::string& call : standin::decode::CallLog())
        EXPECT_EQ(call.find("_close"), std::string::npos) << call;
}

TEST_F(OpenTest, CodecListsAreConstant) {
    MORV_PlaybackDevice d(nullptr);
    unsigned n = 0;
    // The count is an output, checked before the list is read so that the loop stays inside it.
    // Video codecs come in numeric order; the audio list holds 1 to 25 once each, in a fixed order
    // of its own.
    const MORV_VideoCodec* v = d.getVideoCodecs(n);
    ASSERT_EQ(n, 7u);
    for (u32 i = 0; i < 7; ++i) EXPECT_EQ(v[i], i + 1);
    const MORV_AudioCodec* a = d.getAudioCodecs(n);
    ASSERT_EQ(n, 25u);
    const u32 order[25] = {23, 1,  2,  3,  24, 4,  6,  5,  8,  7,  9,  10, 11,
                           20, 14, 13, 16, 17, 12, 21, 15, 18, 22, 19, 25};
    for (u32 i = 0; i < 25; ++i) EXPECT_EQ(a[i], order[i]);
}

// A plain TEST without the fixture, as these functions need no device and no platform.
TEST(PlaybackDeviceConversions, CodecsRatesAndThreadAttributes) {
    struct VideoRow {
        MORV_VideoCodec in;
        u32 out;
    };
    // The last two rows are just outside the range 1 to 7 and fall back to 2, the result for codec
    // 2.
    for (const VideoRow r :
         {VideoRow{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 27}, {6, 234}, {7, 235}, {0, 2}, {8, 2}})
        EXPECT_EQ(MORV_PlaybackDevice::convertVideoCodec(r.in), r.out) << r.in;
    // Indexed by codec number: codec 5 gives 17. Codecs 4 and 6 share 15, so the mapping cannot be
    // reversed. Codec 26, just past the table, gives 0.
    const u32 audio[26] = {0,   3,   1,   4,   15,  17,  15,  19,  18,  129, 6,   7,  130,
                           131, 132, 133, 134, 135, 136, 137, 138, 139, 25,  144, 32, 8};
    for (u32 c = 0; c < 26; ++c) EXPECT_EQ(MORV_PlaybackDevice::convertAudioCodec(c), audio[c]) << c;
    EXPECT_EQ(MORV_PlaybackDevice::convertAudioCodec(26), 0u);
    EXPECT_EQ(MORV_PlaybackDevice::convertStreamType(1), 8u);
    EXPECT_EQ(MORV_PlaybackDevice::convertStreamType(2), 7u);
    EXPECT_EQ(MORV_PlaybackDevice::convertStreamType(3), 0u);

    struct RateRow {
        u32 rate, code;
    };
    // The rows stand on both sides of each band's edge. 24000 and 30000 have codes of their own:
    // 29999 gives 4, 30000 gives 5 and 30001 gives 6. Zero and anything from 60002 up give 0.
    for (const RateRow r :
         {RateRow{0, 0}, {1, 10},    {10000, 10}, {10001, 9}, {16000, 9}, {16001, 1}, {23999, 1},
          {24000, 2},    {24001, 3}, {28000, 3},  {28001, 4}, {29999, 4}, {30000, 5}, {30001, 6},
          {55000, 6},    {55001, 7}, {59999, 7},  {60000, 8}, {60001, 8}, {60002, 0}})
        EXPECT_EQ(MORV_PlaybackDevice::frameRateCode(r.rate), r.code) << r.rate;

    pthread_attr_t attr;
    ASSERT_EQ(pthread_attr_init(&attr), 0);
    // Starts at a value that is no policy, so the check below cannot pass on a variable that was
    // never written.
    int policy = -1;
    EXPECT_EQ(MORV_setThreadAttrPriority(&attr, 192), 0);
    EXPECT_EQ(pthread_attr_getschedpolicy(&attr, &policy), 0);
    EXPECT_EQ(policy, SCHED_OTHER) << "no real-time scheduling: the attributes stay as they were";
    (void)pthread_attr_destroy(&attr);
    EXPECT_FALSE(MORV_isBdvdRtEnabled());
}

}  // namespace
