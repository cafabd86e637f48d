// The main BD-ROM consumer's data task against a command task on the real
// clock: the clip plays while the command task switches the audio stream
// back and forth and finally removes it. No picture is lost to the
// switches, and the decoder ends on the empty audio PID.
#include "bdrom_clip.h"

namespace bdromrig {
namespace {

using standin::decode::Decoder;

// Stream control's command task, switching the primary audio of a running consumer.
struct AudioSwitcher {
    cPEConsumer_BDROM* consumer = nullptr;
    bdvd_decode* decoder = nullptr;
    std::atomic<u32> switches{0};
    std::atomic<u32> failures{0};
    std::atomic<bool> done{false};
    static u32 Run(void* self) {
        auto* me = static_cast<AudioSwitcher*>(self);
        for (int i = 0; i < 10; ++i) {
            OS_TaskDelayMsec(10);
            const int pid = i % 2 ? kEnglishPid : kFrenchPid;
            if (me->consumer->DemuxAddAudioTS(pid, PE_ISTREAMCTRL_AUDIO_TYPE_AC3, &kStereoAudio, me->decoder,
                                              0, 0) != PE_SUCCESS)
                me->failures.fetch_add(1);
            me->switches.fetch_add(1);
        }
        if (me->consumer->DemuxRemoveAudioTS() != PE_SUCCESS) me->failures.fetch_add(1);
        me->done = true;
        return 0;
    }
};

TEST_F(BdromClipTest, AudioSwitchesWhilePlayingLoseNoPicture) {
    Make({.payloads = 24});
    cPEConsumer_BDROM& c = rig->Consumer();
    bdvd_decode* decoder = rig->OpenDecoder(1);
    SelectVideoAndAudio(decoder);
    ASSERT_EQ(c.Run(), PE_SUCCESS);

    AudioSwitcher switcher{&c, decoder};
    const u32 task = OS_TaskSpawnParam("PECmds", 100, 65536, &AudioSwitcher::Run, &switcher);
    ASSERT_NE(task, 0u);
    Play();
    ASSERT_TRUE(rig->WaitFor([&] { return switcher.done.load(); }, 60000));
    OS_TaskJoin(task);
    OS_TaskDelete(task);

    EXPECT_EQ(switcher.switches.load(), 10u);
    EXPECT_EQ(switcher.failures.load(), 0u);
    const auto r = Decoder(1);
    EXPECT_EQ(r.video_feed.pes_pts, ProbePts(ClipPath(), kVideoPid));
    EXPECT_EQ(r.audio.pid, 0x181F);
    EXPECT_TRUE(r.audio_attached);
    EXPECT_EQ(c.m_hAudioDecoder.load(), nullptr);
}

}  // namespace
}  // namespace bdromrig
