// The BD-ROM consumer's data messages and life cycle: payloads to the
// playback unless their clip was reported complete, the plunge byte, the
// text-subtitle input preloading a real stream into the text-subtitle decoder
// and following the play rate by its own rules, the graphics restart of a
// flush, and the reset that gives everything back.

#include "bdrom_consumer_rig.h"
#include "pe/pe_istreamctrl/pe_istreamctrl.h"
#include "fixtures/textst_stream.h"

namespace bdromrig {
namespace {

using standin::decode::Decoder;

// Source packets of a null PID: data the decoders take and ignore.
std::vector<u8> NullPackets(u32 count) {
    std::vector<u8> bytes(count * kSourcePacket, 0xFF);
    for (u32 i = 0; i < count; ++i) {
        u8* p = bytes.data() + i * kSourcePacket;
        p[0] = p[1] = p[2] = p[3] = 0;
        p[4] = 0x47;
        p[5] = 0x1F;
        p[6] = 0xFF;
        p[7] = 0x10;
    }
    return bytes;
}

_tagPE_ISTREAMCTRL_PLAYRATE Rate(u32 rate, u32 direction = 0) {
    _tagPE_ISTREAMCTRL_PLAYRATE r{};
    r.direction = direction;
    r.rate = rate;
    return r;
}

// Called as the data task would call it, on a consumer whose data task is idle.
u32 Process(cPEConsumer_BDROM& c, BdromConsumerRig& rig, std::span<const u8> bytes, u32 plungeByte = 0) {
    cPEStreamMessage m{};
    m.pictureKind = plungeByte;
    m.payload = rig.MakePayload(bytes);
    const u32 result = c.processData(&m);
    OS_TaskLock();
    globalPayloadManager->ReleasePayload(m.payload);
    OS_TaskUnlock();
    return result;
}

// Data reaches the playback only while its clip is not reported complete;
// the plunge byte plunges the video decoders either way.
TEST_F(BdromConsumerTest, DataOfACompletedClipIsDroppedButStillPlunges) {
    Make();
    cPEConsumer_BDROM& c = rig->Consumer();
    bdvd_decode* decoder = rig->OpenDecoder(1);
    ASSERT_EQ(c.DemuxAddVideoTS(0x1011, PE_ISTREAMCTRL_VIDEO_TYPE_AVC, decoder, 0, 0, &kVideoAttributes),
              PE_SUCCESS);
    const std::vector<u8> unit = NullPackets(32);
    struct Row {
        u32 clip, completed, plunge;
        bool sent, plunged;
    };
    const Row rows[] = {
        {5, 4, 0, true, false}, {5, 4, 1, true, true},  {5, 5, 0, false, false},
        {5, 5, 1, false, true}, {5, 4, 2, true, false},  // only 1 plunges
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.clip << "/" << row.completed << " plunge " << row.plunge);
        c.m_ClipId = row.clip;
        c.m_CompletedClipId = row.completed;
        const u64 before = rig->PlaybackRecord().submitted;
        const size_t flushes = Decoder(1).flushes.size();
        EXPECT_EQ(Process(c, *rig, unit, row.plunge), PE_SUCCESS);
        if (row.sent) {
            EXPECT_TRUE(rig->WaitFor([&] { return rig->PlaybackRecord().submitted > before; }));
        } else {
            EXPECT_EQ(rig->PlaybackRecord().submitted, before);
        }
        EXPECT_EQ(Decoder(1).flushes.size() > flushes, row.plunged);
    }
    EXPECT_TRUE(rig->WaitFor([&] { return rig->PayloadsInUse() == 0; }));
}

// A message without payload is done with at once, on every input.
TEST_F(BdromConsumerTest, MessageWithoutPayloadDoesNothing) {
    Make({.inputs = 0x9});
    for (u32 input : {0u, 3u}) {
        cPEStreamMessage m{};
        m.pictureKind = 1;
        EXPECT_EQ(rig->Consumer(input).processData(&m), PE_SUCCESS);
    }
    EXPECT_TRUE(Decoder(1).flushes.empty());
    EXPECT_EQ(rig->PlaybackRecord().submitted, 0u);
}

// Input 3 hands every payload to the text-subtitle decoder and nothing to a
// playback; a payload that is not whole source packets, or with no decoder
// selected, fails.
TEST_F(BdromConsumerTest, TextSubtitleInputPreloadsOnlyWholeSourcePackets) {
    Make({.inputs = 0xC});
    cPEConsumer_BDROM& text = rig->Consumer(3);
    const std::vector<u8> unit = NullPackets(4);
    EXPECT_EQ(Process(text, *rig, unit), PE_FAILURE);  // no decoder yet
    text.m_hTextSTDecoder = rig->TextST();
    EXPECT_EQ(Process(text, *rig, unit), PE_SUCCESS);
    EXPECT_EQ(Process(text, *rig, std::span<const u8>(unit).first(100)), PE_FAILURE);
    EXPECT_EQ(rig->PlaybackRecord(2).submitted, 0u);
}

// The whole stream of a text-subtitle clip goes through input 3 into the
// decoder, which then loads it; the input's play rate then starts and
// stops it by the consumer's rules, the flush restarts it and the reset
// stops it and forgets it.
TEST_F(BdromConsumerTest, TextSubtitleStreamPreloadsAndFollowsTheRate) {
    Make({.inputs = 0xC});
    cPEConsumer_BDROM& text = rig->Consumer(3);
    void* decoder = rig->TextST();
    text.m_hTextSTDecoder = decoder;
    const std::vector<u8> stream = textst_fixture::ReadFile(textst_fixture::Dir() + "/styles.m2ts");
    ASSERT_EQ(stream.size() % kSourcePacket, 0u);
    int prefill = 0;
    // Stream control preloads while stopped: the input takes data while prefilling.
    ASSERT_EQ(text.Prefill(0, &prefill), PE_SUCCESS);
    rig->SendStream(3, stream);
    ASSERT_TRUE(rig->WaitFor([&] { return rig->InputDrained(3) && rig->PayloadsInUse() == 0; }));
    ASSERT_EQ(TextSTLoad(decoder), 0);
    ASSERT_EQ(TextSTGetState(decoder), TEXTST_STATE_STOPPED);

    const u32 initialRate = text.PlayRate().rate;
    auto rate = Rate(1000);
    // Attached but never run: normal play does not start it yet.
    EXPECT_EQ(text.SetRate(&rate), PE_SUCCESS);
    EXPECT_EQ(TextSTGetState(decoder), TEXTST_STATE_STOPPED);
    EXPECT_EQ(text.Run(), PE_SUCCESS);
    EXPECT_EQ(TextSTGetState(decoder), TEXTST_STATE_RUNNING);

    struct Row {
        u32 rate, direction, expected;
    };
    const Row rows[] = {
        {2000, 0, TEXTST_STATE_STOPPED}, {0, 0, TEXTST_STATE_STOPPED},   {1000, 0, TEXTST_STATE_RUNNING},
        {1, 0, TEXTST_STATE_RUNNING},    {0, 0, TEXTST_STATE_RUNNING},   {1000, 1, TEXTST_STATE_STOPPED},
        {1000, 0, TEXTST_STATE_RUNNING}, {500, 0, TEXTST_STATE_STOPPED}, {1000, 0, TEXTST_STATE_RUNNING},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "rate " << row.rate << " direction " << row.direction);
        rate = Rate(row.rate, row.direction);
        EXPECT_EQ(text.SetRate(&rate), PE_SUCCESS);
        EXPECT_EQ(TextSTGetState(decoder), row.expected);
        // The rate of input 3 is never stored.
        EXPECT_EQ(text.PlayRate().rate, initialRate);
    }

    EXPECT_EQ(text.Flush_Graphics(0), PE_SUCCESS);
    EXPECT_EQ(TextSTGetState(decoder), TEXTST_STATE_RUNNING);
    EXPECT_EQ(text.Reset(), PE_SUCCESS);
    EXPECT_EQ(TextSTGetState(decoder), TEXTST_STATE_STOPPED);
    EXPECT_EQ(text.m_hTextSTDecoder.load(), nullptr);
    EXPECT_EQ(text.m_TextSTPid, -1);
}

// Inputs 0 and 1 take the rate as the base does.
TEST_F(BdromConsumerTest, OtherInputsStoreTheRate) {
    Make({.inputs = 0x3});
    for (u32 input : {0u, 1u}) {
        auto rate = Rate(2000);
        EXPECT_EQ(rig->Consumer(input).SetRate(&rate), PE_SUCCESS);
        EXPECT_EQ(rig->Consumer(input).PlayRate().rate, 2000u);
    }
}

// Reset removes the selected streams (the decoder is left pointing at empty
// PIDs) unless stream deselection is enabled, stops the event and data
// tasks, closes the packet channels without stopping them and forgets
// every graphics handle.
TEST_F(BdromConsumerTest, ResetRemovesStreamsAndClosesChannels) {
    for (const bool keepSelected : {false, true}) {
        SCOPED_TRACE(keepSelected ? "enable_deselect_streams" : "default");
        Make();
        cPEConsumer_BDROM& c = rig->Consumer();
        bdvd_decode* decoder = rig->OpenDecoder(1);
        ASSERT_EQ(c.DemuxAddVideoTS(0x1011, PE_ISTREAMCTRL_VIDEO_TYPE_AVC, decoder, 0, 0, &kVideoAttributes),
                  PE_SUCCESS);
        ASSERT_EQ(c.DemuxAddAudioTS(0x1100, PE_ISTREAMCTRL_AUDIO_TYPE_AC3, &kStereoAudio, decoder, 0, 0),
                  PE_SUCCESS);
        bdvd_packet_settings settings{};
        settings.buffer_size = 0x80000;
        bdvd_packet* pg = bdvd_packet_open(1, &settings);
        bdvd_packet* ig = bdvd_packet_open(1, &settings);
        ASSERT_NE(pg, nullptr);
        ASSERT_NE(ig, nullptr);
        c.m_pPGPacket = pg;
        c.m_pIGDependentPacket = ig;
        c.m_PGPid = 0x1200;
        c.m_IGPid = 0x1400;
        ASSERT_EQ(standin::decode::Live().packets, 2u);

        fEnableStreamDeselect = keepSelected ? 1 : 0;
        EXPECT_EQ(c.Reset(), PE_SUCCESS);
        fEnableStreamDeselect = 0;
        const auto r = Decoder(1);
        EXPECT_EQ(r.video.pid, keepSelected ? 0x1011 : 0x1FFF);
        EXPECT_EQ(r.audio.pid, keepSelected ? 0x1100 : 0x181F);
        EXPECT_EQ(c.m_ConsumerState.load(), 0);
        EXPECT_EQ(standin::decode::Live().packets, 0u);
        EXPECT_EQ(c.m_pPGPacket.load(), nullptr);
        EXPECT_EQ(c.m_pIGDependentPacket.load(), nullptr);
        EXPECT_EQ(c.m_PGPid, -1);
        EXPECT_EQ(c.m_IGPid, -1);
        EXPECT_EQ(c.Reset(), PE_INVALID_STATE);
        rig.reset();
    }
}

// Configure starts from no graphics handle and no channel, whatever an
// earlier life of the object left.
TEST_F(BdromConsumerTest, ConfigureClearsGraphicsHandles) {
    Make({.inputs = 0x1, .attachInputs = false});
    cPEConsumer_BDROM& c = rig->Consumer();
    int stale = 0;
    c.m_hTextSTDecoder = &stale;
    c.m_hPGDecoder = reinterpret_cast<tag_PGInfo*>(&stale);
    c.m_pIGPacket = reinterpret_cast<bdvd_packet*>(&stale);
    rig->Attach(0);
    EXPECT_EQ(c.m_hTextSTDecoder.load(), nullptr);
    EXPECT_EQ(c.m_hPGDecoder.load(), nullptr);
    EXPECT_EQ(c.m_pIGPacket.load(), nullptr);
    EXPECT_EQ(c.m_ConsumerState.load(), 2);
}

}  // namespace
}  // namespace bdromrig
