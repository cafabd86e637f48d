// The consumer factory: which consumers and per-input resources each stream
// type gets, what the platform decoder is asked for, the release of
// everything after a failure at any step, and the reset.
#include <bitset>

#include "config_fixture.h"
#include "pe/pe_consumer_bdav/cPEConsumer_BDAV.h"
#include "pe/pe_consumer_bdrom/cPEConsumer_BDROM.h"
#include "pe/pe_consumer_dvd/cPEConsumer_DVD.h"
#include "pe/pe_consumer_repackaged_pes/cPEConsumer_REPACKAGED_MEDIA.h"
#include "pe/pe_consumer_vrm/cPEConsumer_VRM.h"

namespace ctrl2_test {
namespace {

using standin::decode::Decoder;
using standin::decode::Playback;

// No consumer may be deleted while the playback it fed is still open (the
// playback calls back into it); and none is deleted twice or forgotten.
void ExpectDeletedAfterTheirPlaybacks(size_t consumers) {
    const auto deleted = TheJournal().Matching("Deleted");
    EXPECT_EQ(deleted.size(), consumers);
    for (const auto& line : deleted) EXPECT_EQ(line.find("(open)"), std::string::npos) << line;
}

// Inputs that get a consumer (bit n: input n), the platform playback stream
// type and the inputs with a playback of their own.
struct TypeRow {
    i32 type;
    u32 consumers;
    u32 playbackType;
    u32 ownPlaybacks;
    bool pts;      // decoder event 4 requested
    bool event11;  // video decode error requested
    bool event12;  // media notice requested
};

constexpr TypeRow kTypes[] = {
    {0, 0x1, 3, 0x1, false, false, false},  {1, 0x1, 4, 0x1, false, false, false},
    {2, 0x1, 5, 0x1, false, false, false},  {4, 0xF, 1, 0x7, true, true, false},
    {5, 0x1, 3, 0x1, false, false, false},  {6, 0x3, 3, 0x3, true, false, false},
    {10, 0x1, 3, 0x1, true, false, true},   {11, 0x1, 5, 0x1, true, false, true},
    {12, 0x1, 2, 0x1, true, false, true},   {13, 0x1, 1, 0x1, true, false, false},
    {14, 0x1, 3, 0x1, true, false, false},  {15, 0x1, 3, 0x1, true, false, false},
    {16, 0x1, 5, 0x1, false, false, false}, {17, 0x3, 1, 0x3, true, true, false},
};

class ConfigTypes : public StrmFixture, public ::testing::WithParamInterface<TypeRow> {};

TEST_P(ConfigTypes, BuildsTheInputsOfTheTypeAndResetTakesThemDown) {
    const TypeRow row = GetParam();
    ASSERT_EQ(Configure(row.type), PE_SUCCESS);
    EXPECT_EQ(h->EngineState.load(), PE_ENGINE_STATE_CONFIGURED);
    EXPECT_EQ(h->StreamType.load(), row.type);

    for (u32 input = 0; input < PE_ISTREAMCTRL_INPUT_COUNT; ++input) {
        SCOPED_TRACE("input " + std::to_string(input));
        TestConsumer* c = Consumer(input);
        if (!(row.consumers & (1u << input))) {
            EXPECT_EQ(c, nullptr);
            EXPECT_EQ(h->hEventQueue[input], 0u);
            EXPECT_EQ(h->hPlayback[input], nullptr);
            continue;
        }
        ASSERT_NE(c, nullptr);
        // The consumer was configured with exactly the handle's resources.
        EXPECT_EQ(c->lastConfig.input, static_cast<i32>(input));
        EXPECT_EQ(c->lastConfig.playback, h->hPlayback[input]);
        EXPECT_EQ(c->lastConfig.bdvdMutex, mutex);
        EXPECT_EQ(c->lastConfig.bufferStream, h->pBufferStream[input]);
        EXPECT_EQ(c->lastConfig.bufferStreamMemory, h->pBufferStreamMemory[input]);
        EXPECT_EQ(c->lastConfig.eventQueue, h->hEventQueue[input]);
        EXPECT_EQ(c->lastConfig.semPayloadComplete, h->semPayloadComplete[input]);
        EXPECT_NE(h->hEventQueue[input], 0u);
        EXPECT_EQ(c->m_pfnEventCallback, &peiStrmConsumerEvent_cb);
        EXPECT_EQ(c->m_pEventContext, pe_);
        EXPECT_EQ(c->m_ConsumerState.load(), 1);
        if (row.ownPlaybacks & (1u << input)) {
            ASSERT_NE(h->hPlayback[input], nullptr);
            const auto p = Playback(input + 1);
            EXPECT_TRUE(p.open);
            EXPECT_EQ(static_cast<u32>(p.settings.stream_type), row.playbackType);
            EXPECT_EQ(p.settings.buffer_count, 32u);
            EXPECT_NE(h->pBufferStream[input], nullptr);
            EXPECT_NE(h->semPayloadComplete[input], 0u);
        }
    }
    if (row.type == PE_ISTREAMCTRL_STREAM_TYPE_BDROM) {
        // "ts" rides on "ig"'s playback but has its own event queue.
        EXPECT_EQ(h->hPlayback[3], h->hPlayback[2]);
        EXPECT_EQ(h->pBufferStream[3], h->pBufferStream[2]);
        EXPECT_EQ(h->semPayloadComplete[3], h->semPayloadComplete[2]);
        EXPECT_NE(h->hEventQueue[3], h->hEventQueue[2]);
        EXPECT_FALSE(Playback(4).open);
    }

    u32 expected = 1u << 6 | 1u << 5 | 1u << 3 | 1u << 2 | 1u << 8 | 1u << 7 | 1u << 9 | 1u << 10;
    if (row.pts) expected |= 1u << 4;
    if (row.event11) expected |= 1u << 11;
    if (row.event12) expected |= 1u << 12;
    EXPECT_EQ(std::bitset<16>(Decoder(1).armed), std::bitset<16>(expected));

    ASSERT_EQ(Send(2, 0), PE_SUCCESS);
    EXPECT_EQ(h->EngineState.load(), PE_ENGINE_STATE_NOT_CONFIGURED);
    EXPECT_EQ(h->StreamType.load(), PE_ISTREAMCTRL_STREAM_TYPE_NONE);
    // The reset cancels everything but the rate reset (9), which stays armed.
    EXPECT_EQ(std::bitset<16>(Decoder(1).armed), std::bitset<16>(1u << 9));
    for (u32 input = 0; input < PE_ISTREAMCTRL_INPUT_COUNT; ++input) {
        EXPECT_EQ(h->consumer[input], nullptr);
        EXPECT_EQ(h->hPlayback[input], nullptr);
        EXPECT_EQ(h->pBufferStream[input], nullptr);
        EXPECT_EQ(h->hEventQueue[input], 0u);
        EXPECT_EQ(h->semPayloadComplete[input], 0u);
    }
    EXPECT_EQ(standin::decode::Live().playbacks, 0u);
    EXPECT_EQ(TheJournal().Matching("Reset").size(),
              static_cast<size_t>(std::bitset<4>(row.consumers).count()));
    ExpectDeletedAfterTheirPlaybacks(std::bitset<4>(row.consumers).count());
}

INSTANTIATE_TEST_SUITE_P(Types, ConfigTypes, ::testing::ValuesIn(kTypes),
                         [](const auto& info) { return "type" + std::to_string(info.param.type); });

using ConfigFactory = StrmFixture;

TEST_F(ConfigFactory, TypesWithoutConsumersAreRefusedAndLeaveNothing) {
    for (i32 type : {3, 8, 9, 18, 40}) {
        SCOPED_TRACE(type);
        LogCapture log;
        EXPECT_EQ(Configure(type), 0x80000003u);
        EXPECT_TRUE(log.contains("Invalid stream type " + std::to_string(type) + "!"));
        EXPECT_EQ(h->EngineState.load(), PE_ENGINE_STATE_NOT_CONFIGURED);
        for (cPEConsumer* c : h->consumer) EXPECT_EQ(c, nullptr);
    }
    EXPECT_EQ(Made(), 0);
    EXPECT_EQ(standin::decode::Live().playbacks, 0u);
}

// Types without a class take no maker; a null maker is refused.
TEST_F(ConfigFactory, MakersAreTakenOnlyForTypesWithAClass) {
    EXPECT_EQ(peiStrmSetConsumerMaker(3, MakeTestConsumer), nullptr);
    EXPECT_EQ(peiStrmConsumerMakerFor(7), nullptr);
    EXPECT_EQ(peiStrmSetConsumerMaker(5, nullptr), nullptr);
    EXPECT_EQ(peiStrmConsumerMakerFor(5), MakeTestConsumer);
}

// Type 17 builds BDAV consumers on inputs 0 and 1, each configured with its
// capture buffer and no PG stream or capture channel; the reset takes them
// down with their buffers.
TEST_F(ConfigFactory, BdavTypeBuildsTwoConsumersWithTheirCaptureBuffers) {
    ASSERT_EQ(
        peiStrmSetConsumerMaker(PE_ISTREAMCTRL_STREAM_TYPE_BDAV, RealMaker(PE_ISTREAMCTRL_STREAM_TYPE_BDAV)),
        MakeTestConsumer);
    ASSERT_EQ(Configure(PE_ISTREAMCTRL_STREAM_TYPE_BDAV), PE_SUCCESS);
    for (u32 input = 0; input < PE_ISTREAMCTRL_INPUT_COUNT; ++input) {
        SCOPED_TRACE(input);
        if (input > 1) {
            EXPECT_EQ(h->consumer[input], nullptr);
            continue;
        }
        auto* c = dynamic_cast<cPEConsumer_BDAV*>(h->consumer[input]);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->m_ConsumerState.load(), 1);
        EXPECT_EQ(c->m_Input, static_cast<i32>(input));
        EXPECT_NE(c->m_pCaptureBuffer, nullptr);
        EXPECT_EQ(c->m_CaptureBufferSize, 0x400000u);
        EXPECT_EQ(c->m_pPGPacket.load(), nullptr);
        EXPECT_EQ(c->m_pCapturePacket.load(), nullptr);
    }
    ASSERT_EQ(Send(2, 0), PE_SUCCESS);
    for (cPEConsumer* c : h->consumer) EXPECT_EQ(c, nullptr);
    (void)peiStrmSetConsumerMaker(PE_ISTREAMCTRL_STREAM_TYPE_BDAV, MakeTestConsumer);
    EXPECT_EQ(standin::decode::Live().playbacks, 0u);
}

// Commands 64 and 65 of a BDAV engine reach its main consumer: the capture
// channel of the PID opens on the main input's playback and closes again.
TEST_F(ConfigFactory, BdavCaptureCommandsReachTheMainConsumer) {
    ASSERT_EQ(
        peiStrmSetConsumerMaker(PE_ISTREAMCTRL_STREAM_TYPE_BDAV, RealMaker(PE_ISTREAMCTRL_STREAM_TYPE_BDAV)),
        MakeTestConsumer);
    Ready(PE_ISTREAMCTRL_STREAM_TYPE_BDAV);
    auto* main = dynamic_cast<cPEConsumer_BDAV*>(h->consumer[0]);
    ASSERT_NE(main, nullptr);
    std::vector<u32> picture(16 * 9);
    _tagPE_ISTREAMCTRL_THUMBNAIL_IMAGE image{picture.data(), static_cast<u32>(picture.size() * 4), 16, 9};
    EXPECT_EQ(Send(64, 0x1011, 0, PE_ISTREAMCTRL_VIDEO_TYPE_MPEG2, reinterpret_cast<uintptr_t>(&image)),
              PE_SUCCESS);
    EXPECT_EQ(main->m_bCaptureMode.load(), 1);
    ASSERT_NE(main->m_pCapturePacket.load(), nullptr);
    EXPECT_EQ(main->m_CaptureRequest.buffer, picture.data());
    const auto open = [] {
        u32 n = 0;
        for (const auto& p : standin::decode::Packets()) n += p.open && p.index == 1 ? 1 : 0;
        return n;
    };
    EXPECT_EQ(open(), 1u);
    EXPECT_EQ(Send(65), PE_SUCCESS);
    EXPECT_EQ(main->m_bCaptureMode.load(), 0);
    EXPECT_EQ(open(), 0u);
    ASSERT_EQ(Send(2, 0), PE_SUCCESS);
    (void)peiStrmSetConsumerMaker(PE_ISTREAMCTRL_STREAM_TYPE_BDAV, MakeTestConsumer);
}

// Types 5 and 6 build the DVD-family classes: one DVD consumer on input 0,
// DVD-VR consumers on inputs 0 and 1, each configured with its own tasks and
// taken down whole by the reset.
TEST_F(ConfigFactory, DvdFamilyTypesBuildTheirClasses) {
    struct Row {
        i32 type;
        u32 inputs;
        bool vrm;
    };
    for (const Row row : {Row{5, 0x1, false}, Row{6, 0x3, true}}) {
        SCOPED_TRACE(row.type);
        ASSERT_EQ(peiStrmSetConsumerMaker(row.type, RealMaker(row.type)), MakeTestConsumer);
        ASSERT_EQ(Configure(row.type), PE_SUCCESS);
        for (u32 input = 0; input < PE_ISTREAMCTRL_INPUT_COUNT; ++input) {
            SCOPED_TRACE(input);
            cPEConsumer* c = h->consumer[input];
            if (!(row.inputs & 1u << input)) {
                EXPECT_EQ(c, nullptr);
                continue;
            }
            ASSERT_NE(c, nullptr);
            EXPECT_EQ(c->m_ConsumerState.load(), 1);
            EXPECT_EQ(c->m_Input, static_cast<i32>(input));
            if (row.vrm) {
                auto* vrm = dynamic_cast<cPEConsumer_VRM*>(c);
                ASSERT_NE(vrm, nullptr);
                EXPECT_NE(vrm->m_hRdiPackTask, 0u);
                EXPECT_NE(vrm->m_pVideoCaptureBuffer, nullptr);
                EXPECT_EQ(vrm->m_SubpicStreamId, -1);
            } else {
                auto* dvd = dynamic_cast<cPEConsumer_DVD*>(c);
                ASSERT_NE(dvd, nullptr);
                EXPECT_NE(dvd->m_hNavPackTask, 0u);
                EXPECT_EQ(dvd->m_bNewSegment.load(), 1u);
                EXPECT_EQ(dvd->m_SubpicSubStreamId, -1);
            }
        }
        ASSERT_EQ(Send(2, 0), PE_SUCCESS);
        for (cPEConsumer* c : h->consumer) EXPECT_EQ(c, nullptr);
        (void)peiStrmSetConsumerMaker(row.type, MakeTestConsumer);
    }
    EXPECT_EQ(standin::decode::Live().playbacks, 0u);
}

// Type 4 builds four BD-ROM consumers, one per input, each configured with
// no graphics decoder or packet channel, and the reset takes them down.
TEST_F(ConfigFactory, BdromTypeBuildsAConsumerPerInput) {
    ASSERT_EQ(peiStrmSetConsumerMaker(PE_ISTREAMCTRL_STREAM_TYPE_BDROM,
                                      RealMaker(PE_ISTREAMCTRL_STREAM_TYPE_BDROM)),
              MakeTestConsumer);
    ASSERT_EQ(Configure(PE_ISTREAMCTRL_STREAM_TYPE_BDROM), PE_SUCCESS);
    for (u32 input = 0; input < PE_ISTREAMCTRL_INPUT_COUNT; ++input) {
        SCOPED_TRACE(input);
        auto* c = dynamic_cast<cPEConsumer_BDROM*>(h->consumer[input]);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->m_ConsumerState.load(), 1);
        EXPECT_EQ(c->m_Input, static_cast<i32>(input));
        EXPECT_EQ(c->m_hPGDecoder.load(), nullptr);
        EXPECT_EQ(c->m_pIGPacket.load(), nullptr);
    }
    ASSERT_EQ(Send(2, 0), PE_SUCCESS);
    for (cPEConsumer* c : h->consumer) EXPECT_EQ(c, nullptr);
    (void)peiStrmSetConsumerMaker(PE_ISTREAMCTRL_STREAM_TYPE_BDROM, MakeTestConsumer);
    EXPECT_EQ(standin::decode::Live().playbacks, 0u);
}

// Media files: one consumer on the main input, with its packet channel for
// the container's subtitles; the reset closes the channel.
TEST_F(ConfigFactory, MediaFileTypesBuildTheRepackagedMediaConsumer) {
    for (i32 type = PE_ISTREAMCTRL_STREAM_TYPE_MEDIA_PS; type <= PE_ISTREAMCTRL_STREAM_TYPE_MEDIA_SP;
         ++type) {
        SCOPED_TRACE(type);
        ASSERT_EQ(peiStrmSetConsumerMaker(type, RealMaker(type)), MakeTestConsumer);
        ASSERT_EQ(Configure(type), PE_SUCCESS);
        auto* c = dynamic_cast<cPEConsumer_REPACKAGED_MEDIA*>(h->consumer[0]);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->m_ConsumerState.load(), 1);
        EXPECT_NE(c->m_hPacketDemux.load(), nullptr);
        for (u32 input = 1; input < PE_ISTREAMCTRL_INPUT_COUNT; ++input)
            EXPECT_EQ(h->consumer[input], nullptr);
        ASSERT_EQ(Send(2, 0), PE_SUCCESS);
        EXPECT_EQ(h->consumer[0], nullptr);
        (void)peiStrmSetConsumerMaker(type, MakeTestConsumer);
    }
    EXPECT_EQ(standin::decode::Live().playbacks, 0u);
}

TEST_F(ConfigFactory, RefusedInAConfiguredStateAndChangesNothing) {
    ASSERT_EQ(Configure(PE_ISTREAMCTRL_STREAM_TYPE_DVD), PE_SUCCESS);
    cPEConsumer* main = h->consumer[0];
    LogCapture log;
    EXPECT_EQ(Configure(PE_ISTREAMCTRL_STREAM_TYPE_BDROM), PE_INVALID_STATE);
    EXPECT_TRUE(log.contains("Invalid state!"));
    EXPECT_EQ(h->consumer[0], main);
    EXPECT_EQ(h->consumer[1], nullptr);
    EXPECT_EQ(h->StreamType.load(), PE_ISTREAMCTRL_STREAM_TYPE_DVD);
    EXPECT_EQ(Made(), 1);
}

TEST_F(ConfigFactory, ReconfigureTypeReusesTheMainConsumer) {
    LogCapture log;
    EXPECT_EQ(Configure(PE_ISTREAMCTRL_STREAM_TYPE_RECONFIGURE), PE_OBJECT_MISSING);
    EXPECT_TRUE(log.contains("Failed to create consumer for input 0!"));

    // A main consumer left on an unconfigured handle is configured again with
    // type 7; no object is made.
    h->consumer[0] = new TestConsumer(PE_ISTREAMCTRL_STREAM_TYPE_DVD, 0);
    ASSERT_EQ(Configure(PE_ISTREAMCTRL_STREAM_TYPE_RECONFIGURE), PE_SUCCESS);
    EXPECT_EQ(Made(), 0);
    EXPECT_TRUE(TheJournal().Has("0:Configure(5)"));
    EXPECT_EQ(static_cast<u32>(Playback(1).settings.stream_type), 3u);
}

// A failure at any step of a BD-ROM configuration (four inputs) leaves no
// consumer and no per-input resource behind, and a later configuration works.
struct FailureRow {
    const char* name;
    u32 expected;
    const char* log;
    int refuseMakeAt;       // maker yields null for this input
    int preOpenPlayback;    // playback index opened by the test beforehand
    const char* answer;     // "<input>:Configure" refused
    bool preOpenPipWindow;  // the picture-in-picture window is taken
};

constexpr FailureRow kFailures[] = {
    {"make0", PE_OBJECT_MISSING, "Failed to create consumer for input 0!", 0, 0, nullptr, false},
    {"make2", PE_OBJECT_MISSING, "Failed to create consumer for input 2!", 2, 0, nullptr, false},
    {"make3", PE_OBJECT_MISSING, "Failed to create consumer for input 3!", 3, 0, nullptr, false},
    {"playback1", PE_FAILURE, "Failed to initialize consumer for input 0!", -1, 1, nullptr, false},
    {"playback3", PE_FAILURE, "Failed to initialize consumer for input 2!", -1, 3, nullptr, false},
    {"configure1", PE_FAILURE, "Consumer Configure Failed!", -1, 0, "1:Configure", false},
    {"configure3", PE_FAILURE, "Failed to initialize consumer for input 3!", -1, 0, "3:Configure", false},
    {"pipWindow", 0x80000005u, "Invalid handle!", -1, 0, nullptr, true},
};

class ConfigFailures : public StrmFixture, public ::testing::WithParamInterface<FailureRow> {};

TEST_P(ConfigFailures, ReleaseEveryInput) {
    const FailureRow row = GetParam();
    RefuseMakeAt() = row.refuseMakeAt;
    if (row.answer) Answers()[row.answer] = PE_FAILURE;
    bdvd_playback* taken = nullptr;
    if (row.preOpenPlayback) {
        bdvd_playback_open_settings settings{};
        settings.buffer_count = 1;
        settings.stream_type = bdvd_playback_stream_type_elementary;
        taken = bdvd_playback_open(row.preOpenPlayback, &settings);
        ASSERT_NE(taken, nullptr);
    }
    bdvd_decode_window* pip = nullptr;
    if (row.preOpenPipWindow) {
        // Stream control closes its own picture-in-picture window first.
        (void)peiStrmCloseSecondaryDecoder(true);
        pip = bdvd_decode_window_open(bdvd_decode_window_pip, WexaDisplay);
        ASSERT_NE(pip, nullptr);
    }
    {
        LogCapture log;
        EXPECT_EQ(Configure(PE_ISTREAMCTRL_STREAM_TYPE_BDROM), row.expected);
        EXPECT_TRUE(log.contains(row.log)) << log.text();
    }
    EXPECT_EQ(h->EngineState.load(), PE_ENGINE_STATE_NOT_CONFIGURED);
    for (u32 input = 0; input < PE_ISTREAMCTRL_INPUT_COUNT; ++input) {
        EXPECT_EQ(h->consumer[input], nullptr);
        EXPECT_EQ(h->hPlayback[input], nullptr);
        EXPECT_EQ(h->pBufferStream[input], nullptr);
        EXPECT_EQ(h->pBufferStreamMemory[input], nullptr);
        EXPECT_EQ(h->hEventQueue[input], 0u);
        EXPECT_EQ(h->semPayloadComplete[input], 0u);
    }
    // Every consumer that was made was reset and deleted.
    EXPECT_EQ(TheJournal().Matching("Reset").size(), static_cast<size_t>(Made()));
    ExpectDeletedAfterTheirPlaybacks(static_cast<size_t>(Made()));
    EXPECT_EQ(standin::decode::Live().playbacks, taken ? 1u : 0u);

    if (taken) {
        EXPECT_EQ(bdvd_playback_close(taken), bdvd_ok);
    }
    if (pip) {
        EXPECT_EQ(bdvd_decode_window_close(pip), bdvd_ok);
    }
    RefuseMakeAt() = -1;
    Answers().clear();
    EXPECT_EQ(Configure(PE_ISTREAMCTRL_STREAM_TYPE_BDROM), PE_SUCCESS);
}

INSTANTIATE_TEST_SUITE_P(Steps, ConfigFailures, ::testing::ValuesIn(kFailures),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ctrl2_test
