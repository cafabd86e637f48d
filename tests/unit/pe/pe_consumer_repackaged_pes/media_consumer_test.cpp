// The repackaged-media consumer on the stand-in platform, its stream fed
// directly as the reader would: header messages of every shape, the single
// end of stream, the stream notice, the subtitle channels' start-up, and the
// selections and rate rules of the main input.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "recorders/log_capture.h"
#include "rigs/media_consumer_rig.h"

namespace {

using namespace mediatest;

class MediaConsumer : public ::testing::Test {
protected:
    void TearDown() override {
        rig.reset();
        leaks.expectNothingLeft();
    }
    cTimingProfiling* profiler_ = cTimingProfiling::Instance();
    OsLeakCheck leaks;
    std::unique_ptr<MediaConsumerRig> rig = std::make_unique<MediaConsumerRig>();
};

TEST_F(MediaConsumer, HeaderMessages) {
    struct Row {
        const char* name;
        std::vector<u8> payload;
        u32 endOfStream;
        bool converted;
        const char* line;  // logged, or null
    };
    bdvd_repackage_header badHeader{};
    badHeader.media_type = bdvd_repackage_media_mkv;  // no stream type the engine knows
    const Row rows[] = {
        {"a whole header", HeaderMessage(FileRecord(1)), 1, true, nullptr},
        {"a count other than the header's size", HeaderMessage(FileRecord(1), 8000), 1, false, nullptr},
        {"a count of 8472 over fewer bytes", HeaderMessage(FileRecord(1), BDVD_REPACKAGE_HEADER_BYTES, 4000),
         1, false, "media header of 4012 bytes is short"},
        {"only the record", InfoRecord(8, BDVD_REPACKAGE_HEADER_BYTES), 1, false, "is short"},
        {"a header the engine cannot convert", InfoRecord(8, 8472, &badHeader, sizeof badHeader), 1, false,
         "Invalid header format"},
    };
    rig->Start();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        LogCapture log;
        const size_t before = rig->Of(PE_EVENT_MEDIA_HEADER).size();
        rig->Send(Info_(r.endOfStream), r.payload);
        const auto headers = rig->Of(PE_EVENT_MEDIA_HEADER);
        ASSERT_EQ(headers.size(), before + 1);
        const Info& got = headers.back().header;
        if (r.converted) {
            EXPECT_EQ(got.mediaFormat, ZEBU_REPACKAGED_MEDIA_MKV);
            EXPECT_EQ(got.streamType, PE_ISTREAMCTRL_STREAM_TYPE_MEDIA_PS);
            EXPECT_EQ(got.subStreamCount, 2u);
            EXPECT_EQ(got.duration, 3000u);
        } else {
            Info invalid{};
            invalid.streamType = PE_ISTREAMCTRL_STREAM_TYPE_NONE;
            EXPECT_EQ(std::memcmp(&got, &invalid, sizeof got), 0);
        }
        EXPECT_EQ(std::memcmp(&got, &rig->consumer->m_MediaInfo, sizeof got), 0);
        if (r.line) {
            EXPECT_TRUE(log.contains(r.line)) << log.text();
        }
    }
    // Without the end-of-stream flag the info is kept and nothing is announced.
    const size_t before = rig->Of(PE_EVENT_MEDIA_HEADER).size();
    rig->Send(Info_(0), HeaderMessage(FileRecord(2)));
    EXPECT_EQ(rig->Of(PE_EVENT_MEDIA_HEADER).size(), before);
    EXPECT_EQ(rig->consumer->m_MediaInfo.subStreamCount, 3u);
}

TEST_F(MediaConsumer, EachMessageEndsItsStreamOnce) {
    rig->Start();
    struct Row {
        const char* name;
        bool payload;
        bool info;
    };
    for (const Row r :
         {Row{"payload-less", false, false}, Row{"with data", true, false}, Row{"a header", true, true}}) {
        SCOPED_TRACE(r.name);
        const size_t before = rig->Of(PE_EVENT_END_OF_STREAM).size();
        cPEStreamMessage m{};
        m.endOfStream = 1;
        m.infoFlag = r.info ? 1 : 0;
        rig->Send(m, r.info ? HeaderMessage(FileRecord(0)) : std::vector<u8>(r.payload ? 188 : 0), r.payload);
        EXPECT_EQ(rig->Of(PE_EVENT_END_OF_STREAM).size(), before + 1);
    }
}

TEST_F(MediaConsumer, InfoCodesBesideTheHeader) {
    rig->Start();
    int context = 0;
    cPEStreamMessage notice = Info_(0);
    notice.context = &context;
    rig->Send(notice, InfoRecord(9, 0));
    const auto notices = rig->Of(PE_EVENT_STREAM_NOTICE);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].notice.code, 2u);
    EXPECT_EQ(notices[0].notice.context, &context);

    LogCapture log;
    rig->Send(Info_(0), InfoRecord(5, 0));
    EXPECT_TRUE(log.contains("processInfo: Unsupported command =5")) << log.text();
    log.clear();
    rig->Send(Info_(0), std::vector<u8>{8, 0});
    EXPECT_TRUE(log.contains("info record of 2 bytes dropped")) << log.text();
    log.clear();
    rig->Send(Info_(0), InfoRecord(2, 4));  // a clip start without its stop time
    EXPECT_TRUE(log.contains("info record of 12 bytes dropped")) << log.text();
    // A message without payload is no record at all.
    log.clear();
    rig->Send(Info_(0));
    EXPECT_FALSE(log.contains("processInfo")) << log.text();
}

TEST_F(MediaConsumer, SubtitleChannelsOpenOnceAfterTheFirstHeader) {
    struct Row {
        const char* name;
        u32 subtitles;
        bool manager;
        bool firstConverts;
        std::vector<u8> bindings;  // PES ids bound
        bool started;
    };
    const Row rows[] = {
        {"no subtitle track", 0, true, true, {}, true},
        {"two tracks", 2, true, true, {0xBD, 0xBE}, true},
        {"no manager", 2, false, true, {}, false},
        {"a first header that cannot be converted", 2, true, false, {}, true},
    };
    // A word the manager's entry points take for a manager never created; it
    // outlives every rig, whose reset stops what it was handed.
    static u32 manager = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        rig.reset();
        rig = std::make_unique<MediaConsumerRig>();
        if (r.manager) {
            ASSERT_EQ(rig->consumer->SetGraphicsDecoder(&manager, 9), PE_SUCCESS);
        }
        rig->Start();
        LogCapture log;
        rig->Send(Info_(), r.firstConverts ? HeaderMessage(FileRecord(r.subtitles)) : InfoRecord(8, 1));
        rig->Send(Info_(), HeaderMessage(FileRecord(r.subtitles)));  // a second header opens nothing again
        const auto packets = standin::decode::Packets();
        ASSERT_EQ(packets.size(), 1u);
        std::vector<u8> bound;
        for (const auto& b : packets[0].bindings) bound.push_back(b.stream_id);
        EXPECT_EQ(bound, r.bindings);
        EXPECT_TRUE(packets[0].divx);
        EXPECT_EQ(packets[0].started, r.started);
        EXPECT_EQ(rig->consumer->m_bSubtitlesStarted.load(), r.started ? 1u : 0u);
        // The word handed over is no manager: every track is refused as a
        // bad handle, and the start-up goes on.
        EXPECT_EQ(log.count("MSTChannelOpen FAILED!"), r.bindings.size()) << log.text();
    }
}

TEST_F(MediaConsumer, SelectionsAndRates) {
    _tagPE_ISTREAMCTRL_VIDEO_ATTRIBUTES video{};
    _tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES audio{};
    EXPECT_EQ(rig->consumer->DemuxAddVideoTS(0xE0, 1, nullptr, 0, 0, &video), PE_INVALID_STATE);
    rig.reset();  // one platform at a time
    struct Row {
        _tagPE_ISTREAMCTRL_INPUT input;
        u32 video;
        u32 audio;
    };
    for (const Row r : {Row{PE_ISTREAMCTRL_INPUT_PG, PE_FAILURE, PE_NULL_POINTER},
                        Row{PE_ISTREAMCTRL_INPUT_IG, PE_FAILURE, PE_INVALID_PARAM},
                        Row{PE_ISTREAMCTRL_INPUT_TS, PE_FAILURE, PE_INVALID_PARAM}}) {
        SCOPED_TRACE(r.input);
        MediaConsumerRig other(r.input);
        other.Start();
        // A null decoder: refused before any platform call.
        EXPECT_EQ(other.consumer->DemuxAddVideoTS(0xE0, 1, nullptr, 0, 0, &video), r.video);
        EXPECT_EQ(other.consumer->DemuxAddAudioTS(0xC0, 18, &audio, nullptr, 0, 0), r.audio);
    }
    rig = std::make_unique<MediaConsumerRig>();
    rig->Start();
    _tagPE_ISTREAMCTRL_PLAYRATE step{};
    step.rate = 1;
    step.direction = 1;
    auto current = rig->consumer->PlayRate();
    current.rate = 1;
    rig->consumer->SetPlayRate(current);
    EXPECT_EQ(rig->consumer->SetVideoDecodeRate(&step), PE_SUCCESS);  // nothing to do, no decoder asked
    LogCapture log;
    EXPECT_EQ(rig->consumer->SetVideoDecodeRate(nullptr), PE_FAILURE);
    EXPECT_TRUE(log.contains("No play rate provided!")) << log.text();
}

// While playing, a new audio track takes the output off the decoder and puts
// it back around the selection, also when the decoder refuses the track; a
// decoder without an output cannot switch and is forgotten.
TEST_F(MediaConsumer, AudioSwitchWhilePlaying) {
    struct Row {
        const char* name;
        bool refuse;
        bool output;
        u32 result;
        std::vector<std::string> calls;
    };
    const Row rows[] = {
        {"accepted",
         false,
         true,
         PE_SUCCESS,
         {"bdvd_decode_detach_audio", "bdvd_decode_select_audio_stream", "bdvd_decode_attach_audio"}},
        {"refused",
         true,
         true,
         PE_FAILURE,
         {"bdvd_decode_detach_audio", "bdvd_decode_select_audio_stream", "bdvd_decode_attach_audio"}},
        {"no output", false, false, PE_FAILURE, {"bdvd_decode_detach_audio"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        rig.reset();
        rig = std::make_unique<MediaConsumerRig>();
        pectest::DecoderEvents events;
        bdvd_decode* decoder =
            bdvd_decode_open(bdvd_decode_primary, &pectest::DecoderEvents::Callback, &events);
        ASSERT_NE(decoder, nullptr);
        rig->Start();
        // The primary decoder opens with the first audio output.
        if (!r.output) (void)bdvd_decode_detach_audio(decoder);
        standin::decode::RefuseStreams(bdvd_decode_primary, false, r.refuse);
        const size_t before = standin::decode::CallLog().size();
        _tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES audio{};
        audio.samplingFrequency = PE_ISTREAMCTRL_AUDIO_FS_48000;
        audio.channels = PE_ISTREAMCTRL_AUDIO_CHANNELS_STEREO;
        EXPECT_EQ(rig->consumer->DemuxAddAudioTS(0xC0, PE_ISTREAMCTRL_AUDIO_TYPE_AAC, &audio, decoder, 0, 0),
                  r.result);
        std::vector<std::string> calls;
        const auto log = standin::decode::CallLog();
        for (size_t i = before; i < log.size(); ++i) calls.push_back(log[i].substr(0, log[i].find('(')));
        EXPECT_EQ(calls, r.calls);
        EXPECT_EQ(standin::decode::Decoder(bdvd_decode_primary).audio_attached, r.output);
        EXPECT_EQ(rig->consumer->m_hAudioDecoder.load(), r.output ? decoder : nullptr);
        EXPECT_EQ(rig->consumer->m_AudioParams.format, bdvd_audio_format_aac);
        rig->consumer->Reset();
        bdvd_decode_close(decoder);
    }
}

}  // namespace
