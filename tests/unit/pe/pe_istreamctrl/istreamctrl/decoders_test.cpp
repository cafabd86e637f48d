// The platform decoders stream control owns: the primary decoder opened with
// the handle, the secondary decoder opened on demand, and the video decode
// memory modes (command 69) with their payload-pool rebuild.
#include <bitset>

#include "config_fixture.h"
#include "config_journal.h"

namespace ctrl2_test {
namespace {

using standin::decode::Decoder;

u32 Closes() {
    u32 n = 0;
    for (const auto& line : standin::decode::CallLog())
        if (line.rfind("bdvd_decode_close", 0) == 0) ++n;
    return n;
}

class Decoders : public StrmFixture {
protected:
    u32 OpenSecondary(_tagPE_ISTREAMCTRL_STREAM_TYPE type) {
        OS_SemTakeTrack(mutex, OS_WAIT_FOREVER, __FILE__, __LINE__);
        const u32 result = peiStrmConfigSecondaryDecoder(h, type);
        OS_SemGive(mutex);
        return result;
    }
    u32 CloseSecondary() {
        OS_SemTakeTrack(mutex, OS_WAIT_FOREVER, __FILE__, __LINE__);
        const u32 result = peiStrmCloseSecondaryDecoder(false);
        OS_SemGive(mutex);
        return result;
    }
    // Command 69 on the primary decoder.
    u32 MemMode(i32 mode) { return Send(69, 1, static_cast<uintptr_t>(static_cast<u32>(mode))); }
};

TEST_F(Decoders, PrimaryDecoderComesWithTheHandle) {
    ASSERT_NE(WexaDecode.load(), nullptr);
    ASSERT_NE(WexaDecodeWindow.load(), nullptr);
    EXPECT_TRUE(Decoder(1).open);
    EXPECT_TRUE(standin::display::Window(1).open);
    EXPECT_EQ(standin::display::Window(1).settings.layer, 0u);
    const auto audio = standin::audio::DecoderAudio(WexaDecode);
    ASSERT_TRUE(audio.has_value());
    EXPECT_EQ(audio->output_switch, 1u);
    EXPECT_EQ(audio->output_mode, 6u);
}

TEST_F(Decoders, SecondaryDecoderSharesPrimaryAudioAndSelectsANeutralStream) {
    struct Row {
        i32 type;
        u16 pid;
        u8 streamId;
        bool event11;
    };
    for (const Row row : {Row{4, 0x1FFF, 0, true}, Row{17, 0, 0xFF, true}, Row{5, 0, 0xFF, false}}) {
        SCOPED_TRACE(row.type);
        bdvd_decode_audio_settings primary{};
        ASSERT_EQ(bdvd_decode_audio_get(WexaDecode, &primary), bdvd_ok);
        primary.drc_enable_mode = 2;
        primary.drc_switch = 1;
        primary.drc_bytes[0] = 7;
        primary.drc_bytes[1] = 9;
        primary.drc_op_mode = 1;
        primary.karaoke_mode = 3;  // not shared
        ASSERT_EQ(bdvd_decode_audio_set(WexaDecode, &primary), bdvd_ok);

        ASSERT_EQ(OpenSecondary(row.type), PE_SUCCESS);
        ASSERT_NE(WexaDecodeScnd.load(), nullptr);
        const auto d = Decoder(2);
        u32 armed = 1u << 6 | 1u << 5 | 1u << 3 | 1u << 2 | 1u << 8 | 1u << 7;
        if (row.event11) armed |= 1u << 11;
        EXPECT_EQ(std::bitset<16>(d.armed), std::bitset<16>(armed));
        EXPECT_TRUE(d.video_selected);
        EXPECT_EQ(d.video.pid, row.pid);
        EXPECT_EQ(d.video.stream_id, row.streamId);
        EXPECT_EQ(d.video.sub_stream_id, 0u);
        EXPECT_EQ(static_cast<u32>(d.video.codec), 2u);
        EXPECT_EQ(d.video.playback_index, 2u);
        EXPECT_EQ(d.video.sync, 1u);
        EXPECT_EQ(static_cast<u32>(d.video.timestamp_mode), 0u);
        const auto shared = standin::audio::DecoderAudio(WexaDecodeScnd);
        ASSERT_TRUE(shared.has_value());
        EXPECT_EQ(shared->drc_enable_mode, 2u);
        EXPECT_EQ(shared->drc_switch, 1u);
        EXPECT_EQ(shared->drc_bytes[0], 7u);
        EXPECT_EQ(shared->drc_bytes[1], 9u);
        EXPECT_EQ(shared->drc_op_mode, 1u);
        EXPECT_EQ(shared->output_switch, 1u);
        EXPECT_EQ(shared->output_mode, 6u);
        EXPECT_NE(shared->karaoke_mode, 3u);

        LogCapture log;
        EXPECT_EQ(OpenSecondary(row.type), PE_FAILURE);
        EXPECT_TRUE(log.contains("Secondary decoder already created!"));
        ASSERT_EQ(CloseSecondary(), PE_SUCCESS);
        EXPECT_EQ(WexaDecodeScnd.load(), nullptr);
    }
}

TEST_F(Decoders, SecondaryWindowKeepsItsStillOnlyOutsidePipModesTwoAndThree) {
    ASSERT_EQ(Configure(PE_ISTREAMCTRL_STREAM_TYPE_BDROM), PE_SUCCESS);
    for (u32 mode : {0u, 1u, 2u, 3u, 5u}) {
        SCOPED_TRACE(mode);
        h->PipMode = mode;
        ASSERT_EQ(OpenSecondary(PE_ISTREAMCTRL_STREAM_TYPE_BDROM), PE_SUCCESS);
        EXPECT_EQ(standin::display::Window(2).still_mode, mode != 2 && mode != 3);
        OS_SemTakeTrack(mutex, OS_WAIT_FOREVER, __FILE__, __LINE__);
        (void)peiStrmCloseSecondaryDecoder(false);
        OS_SemGive(mutex);
    }
}

// Memory-mode changes through command 69.
TEST_F(Decoders, SameModeChangesNothingExceptModeZero) {
    standin::decode::SetVideoMemMode(3);
    const u32 before = Closes();
    EXPECT_EQ(MemMode(3), PE_SUCCESS);
    EXPECT_EQ(Closes(), before);

    standin::decode::SetVideoMemMode(0);
    bdvd_decode* old = WexaDecode;
    EXPECT_EQ(MemMode(0), PE_SUCCESS);
    EXPECT_EQ(Closes(), before + 1);  // closed and opened again
    EXPECT_NE(WexaDecode.load(), nullptr);
    EXPECT_TRUE(Decoder(1).open);
    (void)old;
}

TEST_F(Decoders, ModeChangeRefusals) {
    standin::decode::SetVideoMemModeSupport(4, false, 0);
    {
        LogCapture log;
        EXPECT_EQ(MemMode(4), PE_INVALID_PARAM);
        EXPECT_TRUE(log.contains("Video Decoder memory mode (4) is not supported!"));
    }
    ASSERT_EQ(OpenSecondary(PE_ISTREAMCTRL_STREAM_TYPE_BDROM), PE_SUCCESS);
    const u32 before = Closes();
    {
        LogCapture log;
        EXPECT_EQ(MemMode(3), PE_INVALID_STATE);
        EXPECT_TRUE(
            log.contains("Secondary decoder is still open. Cannot configure primary video decoder memory!"));
    }
    EXPECT_EQ(Closes(), before);
    EXPECT_TRUE(Decoder(1).open);
    EXPECT_EQ(standin::decode::Global().mem_mode, 0u);
    ASSERT_EQ(CloseSecondary(), PE_SUCCESS);
}

TEST_F(Decoders, UnknownModeCountsAsModeZero) {
    standin::decode::SetVideoMemMode(3);
    LogCapture log;
    EXPECT_EQ(MemMode(6), PE_SUCCESS);
    EXPECT_TRUE(log.contains("unsupported PE decode mem mode '6'"));
    EXPECT_EQ(standin::decode::Global().mem_mode, 0u);
}

TEST_F(Decoders, ModeChangeKeepsThePrimaryAudioSettings) {
    bdvd_decode_audio_settings audio{};
    ASSERT_EQ(bdvd_decode_audio_get(WexaDecode, &audio), bdvd_ok);
    audio.dual_mono_mode = 2;
    audio.downmix_mode = 1;
    ASSERT_EQ(bdvd_decode_audio_set(WexaDecode, &audio), bdvd_ok);
    const u32 before = Closes();
    EXPECT_EQ(MemMode(5), PE_SUCCESS);
    EXPECT_EQ(Closes(), before + 1);
    EXPECT_EQ(standin::decode::Global().mem_mode, 5u);
    const auto now = standin::audio::DecoderAudio(WexaDecode);
    ASSERT_TRUE(now.has_value());
    EXPECT_EQ(now->dual_mono_mode, 2u);
    EXPECT_EQ(now->downmix_mode, 1u);
    EXPECT_EQ(now->output_mode, 6u);
}

TEST_F(Decoders, Avc51WithoutExtraMemoryNeedsNoSurfaceNorPoolRebuild) {
    standin::decode::SetVideoMemModeSupport(1, true, 0);
    const cPayloadManager* pool = globalPayloadManager;
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(MemMode(1), PE_SUCCESS);
    EXPECT_EQ(standin::decode::Global().mem_mode, 1u);
    EXPECT_EQ(h->pAVC51Surface, nullptr);
    EXPECT_EQ(globalPayloadManager, pool);
    EXPECT_TRUE(Decoder(1).open);
}

TEST_F(Decoders, FailedAvc51AllocationLeavesModeAndPool) {
    // The platform wants 16 MiB of lent memory for the mode; the graphics
    // memory cannot give it.
    standin::decode::SetVideoMemModeSupport(1, true, 16u << 20);
    const cPayloadManager* pool = globalPayloadManager;
    LogCapture log;
    config_journal::RefuseGraphicsMemory(true);
    EXPECT_EQ(MemMode(1), PE_FAILURE);
    config_journal::RefuseGraphicsMemory(false);
    EXPECT_TRUE(log.contains("bytes of gfx memory for AVC 5.1 video decoder"));
    EXPECT_EQ(standin::decode::Global().mem_mode, 0u);
    EXPECT_EQ(globalPayloadManager, pool);
    EXPECT_EQ(h->pAVC51Surface, nullptr);
    EXPECT_TRUE(Decoder(1).open);  // reopened whatever failed
}

// The payload pool is rebuilt for the AVC 5.1 mode; while the reader holds a
// payload that would pull its buffer away, so the change is refused before
// anything is touched.
TEST_F(Decoders, PoolRebuildRefusedWhileAPayloadIsHeld) {
    ASSERT_NE(globalPayloadManager, nullptr);
    OS_TaskLock();
    cPayload* held = globalPayloadManager->GetPayload();
    OS_TaskUnlock();
    ASSERT_NE(held, nullptr);
    standin::decode::SetVideoMemModeSupport(1, true, 16u << 20);
    const u32 before = Closes();
    {
        LogCapture log;
        EXPECT_EQ(MemMode(1), PE_INVALID_STATE);
        EXPECT_TRUE(log.contains("Payloads are still in use"));
    }
    EXPECT_EQ(Closes(), before);

    // Leaving the mode with memory lent rebuilds the pool too.
    int lent = 0;
    h->pAVC51Surface = &lent;
    {
        LogCapture log;
        EXPECT_EQ(MemMode(0), PE_INVALID_STATE);
        EXPECT_TRUE(log.contains("Payloads are still in use"));
    }
    EXPECT_EQ(Closes(), before);
    EXPECT_EQ(h->pAVC51Surface, &lent);
    h->pAVC51Surface = nullptr;

    // Changes that keep the pool go ahead.
    EXPECT_EQ(MemMode(3), PE_SUCCESS);
    OS_TaskLock();
    globalPayloadManager->ReleasePayload(held);
    OS_TaskUnlock();
}

TEST_F(Decoders, Avc51MemoryBookkeeping) {
    {
        LogCapture log;
        EXPECT_EQ(peiStrmReleaseAVC51DecoderMem(h), PE_INVALID_STATE);
        EXPECT_TRUE(log.contains("AVC 5.1 Decoder Memory surface has not been allocated!"));
    }
    int lent = 0;
    h->pAVC51Surface = &lent;
    u32 size = 1000;
    LogCapture log;
    EXPECT_EQ(peiStrmAllocateAVC51DecoderMem(h, &size), nullptr);
    EXPECT_EQ(size, 0u);
    EXPECT_TRUE(log.contains("AVC 5.1 Decoder Memory surface already allocated!"));
    EXPECT_EQ(h->pAVC51Surface, &lent);
    h->pAVC51Surface = nullptr;
}

}  // namespace
}  // namespace ctrl2_test
