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

#include "pe/pe_consumer_repackaged_pes/cPEConsumer_REPACKAGED_MEDIA.h"
#include "recorders/log_capture.h"
#include "unit/pe/pe_consumer/consumer/consumer_fixture.h"

namespace {

using pectest::ConsumerPlatform;
using pectest::WaitFor;
using Info = _tagPE_ICONFIGURE_MEDIA_STREAM_INFO;

constexpr u32 kPayloadBytes = 16384;  // holds a header message

// What the consumer raised, with the records it handed over.
struct Seen {
    u64 event;
    Info header{};  // PE_EVENT_MEDIA_HEADER
    tagPE_EVENT_STREAM_NOTICE notice{};
};

class MediaConsumerRig : public ConsumerPlatform {
public:
    static constexpr i32 kInputDepth = 16;

    explicit MediaConsumerRig(_tagPE_ISTREAMCTRL_INPUT inputNumber = PE_ISTREAMCTRL_INPUT_MAIN)
        : ConsumerPlatform(standin::decode::Pacing::Free, 16, kPayloadBytes), inputNumber_(inputNumber) {
        payloadComplete = OS_SemBCreateNamed(0, 0, "test payload done");
        eventQueue = OS_MsgQCreate(50, sizeof(tagPE_CONSUMER_BDVD_EVENT), 0);
        const bdvd_playback_open_settings s{{0, 0}, 32, bdvd_playback_stream_type_program};
        playback = bdvd_playback_open(static_cast<bdvd_playback_index>(inputNumber + 1), &s);
        bufferMemory_ = static_cast<u8*>(OS_MemAlloc(4 * sizeof(void*)));
        bufferStream = new cStream;
        EXPECT_EQ(bufferStream->Initialize(bufferMemory_, sizeof(void*), 4, "PE_BUFFERS"), 0);
        inputMemory_ = static_cast<u8*>(OS_MemAlloc(kInputDepth * kStreamMessageSize));
        input = new cStream;
        EXPECT_EQ(input->Initialize(inputMemory_, kStreamMessageSize, kInputDepth, "PE_INPUT"), 0);
        consumer = new cPEConsumer_REPACKAGED_MEDIA;
        config = {inputNumber, playback, mutex, bufferStream, bufferMemory_, eventQueue, payloadComplete};
    }
    ~MediaConsumerRig() {
        if (consumer->m_ConsumerState.load() != 0) consumer->Reset();
        delete consumer;
        if (playback) bdvd_playback_close(playback);
        StreamTearDown(input, inputMemory_);
        StreamTearDown(bufferStream, bufferMemory_);
        OS_MsgQDelete(eventQueue);
        OS_SemDelete(payloadComplete);
    }
    MediaConsumerRig(const MediaConsumerRig&) = delete;
    MediaConsumerRig& operator=(const MediaConsumerRig&) = delete;

    void Start() {
        ASSERT_EQ(consumer->Configure(&config), PE_SUCCESS);
        ASSERT_EQ(consumer->AttachEvent(&Hook, this), PE_SUCCESS);
        ASSERT_EQ(consumer->AttachInputStream(input, inputNumber_), PE_SUCCESS);
        ASSERT_EQ(consumer->Run(), PE_SUCCESS);
    }

    // Sends the message and waits until the data task has handed it back.
    void Send(cPEStreamMessage message, const std::vector<u8>& bytes = {}, bool withPayload = false) {
        if (withPayload || !bytes.empty()) message.payload = MakePayload(bytes);
        u8* slot = input->GetMsg(OS_WAIT_FOREVER);
        ASSERT_NE(slot, nullptr);
        std::memcpy(slot, &message, sizeof message);
        ASSERT_EQ(input->SendMsg(slot, OS_WAIT_FOREVER), 0);
        ASSERT_TRUE(WaitFor([&] { return input->NumFull() == 0 && PayloadsInUse() == 0; }));
        OS_TaskDelayMsec(50);  // the message's last steps after its payload returned
    }

    std::vector<Seen> Of(u64 event) const {
        std::lock_guard lock(m_);
        std::vector<Seen> out;
        for (const Seen& s : seen_)
            if (s.event == event) out.push_back(s);
        return out;
    }

    u32 payloadComplete = 0;
    u32 eventQueue = 0;
    bdvd_playback* playback = nullptr;
    cStream* bufferStream = nullptr;
    cStream* input = nullptr;
    cPEConsumer_REPACKAGED_MEDIA* consumer = nullptr;
    _tagPE_CONSUMER_CONFIG_INFO config{};

private:
    static u32 Hook(void* context, u64 event, void* data, _tagPE_ISTREAMCTRL_INPUT) {
        auto* self = static_cast<MediaConsumerRig*>(context);
        Seen s{event};
        if (event == PE_EVENT_MEDIA_HEADER && data) std::memcpy(&s.header, data, sizeof s.header);
        if (event == PE_EVENT_STREAM_NOTICE && data) s.notice = *static_cast<const tagPE_EVENT_STREAM_NOTICE*>(data);
        std::lock_guard lock(self->m_);
        self->seen_.push_back(s);
        return 0;
    }
    _tagPE_ISTREAMCTRL_INPUT inputNumber_;
    u8* bufferMemory_ = nullptr;
    u8* inputMemory_ = nullptr;
    mutable std::mutex m_;
    std::vector<Seen> seen_;
};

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

// A Matroska file with a video track and `subtitles` text tracks.
Info FileRecord(u32 subtitles) {
    Info i{};
    i.mediaFormat = ZEBU_REPACKAGED_MEDIA_MKV;
    i.streamType = PE_ISTREAMCTRL_STREAM_TYPE_MEDIA_PS;
    i.duration = 3000;
    auto& v = i.subStreams[i.subStreamCount++];
    v.pesId = 0xE0;
    v.kind = PE_MEDIA_SUB_STREAM_VIDEO;
    v.video.videoType = PE_ISTREAMCTRL_VIDEO_TYPE_AVC;
    v.video.frameRateCode = PE_VIDEO_FRAME_RATE_25;
    for (u32 n = 0; n < subtitles; ++n) {
        auto& s = i.subStreams[i.subStreamCount++];
        s.pesId = 0xBD + n;
        s.kind = PE_MEDIA_SUB_STREAM_SUBTITLE;
        s.subtitle.words[PE_MEDIA_SUBTITLE_WORD_TYPE] = 3;
    }
    return i;
}

// An info message's payload: code, byte count, a code word, then the data.
std::vector<u8> InfoRecord(u32 code, u32 count, const void* data = nullptr, u32 dataBytes = 0, u32 word2 = 0) {
    std::vector<u8> bytes(12 + dataBytes);
    std::memcpy(bytes.data(), &code, 4);
    std::memcpy(bytes.data() + 4, &count, 4);
    std::memcpy(bytes.data() + 8, &word2, 4);
    if (dataBytes) std::memcpy(bytes.data() + 12, data, dataBytes);
    return bytes;
}

std::vector<u8> HeaderMessage(const Info& record, u32 count = BDVD_REPACKAGE_HEADER_BYTES,
                              u32 bytes = BDVD_REPACKAGE_HEADER_BYTES) {
    bdvd_repackage_header header{};
    EXPECT_EQ(cPEConsumer_REPACKAGED_MEDIA::pe2bdvd_media_info(&record, &header), PE_SUCCESS);
    return InfoRecord(8, count, &header, bytes);
}

cPEStreamMessage Info_(u32 endOfStream = 1) {
    cPEStreamMessage m{};
    m.infoFlag = 1;
    m.endOfStream = endOfStream;
    return m;
}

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
        {"a count of 8472 over fewer bytes", HeaderMessage(FileRecord(1), BDVD_REPACKAGE_HEADER_BYTES, 4000), 1, false,
         "media header of 4012 bytes is short"},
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
    for (const Row r : {Row{"payload-less", false, false}, Row{"with data", true, false},
                        Row{"a header", true, true}}) {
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
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        rig.reset();
        rig = std::make_unique<MediaConsumerRig>();
        int manager = 0;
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
        // The manager refuses every track (it is not built): the start-up goes on.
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

}  // namespace
