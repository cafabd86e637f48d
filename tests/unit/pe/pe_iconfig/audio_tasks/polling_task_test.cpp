// The BDAV channel watch: every 333 ms, while stream control plays BDAV, the
// primary decoder's channel text is classified, and a move between 5.1 and
// the rest is passed to the BDAV application.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio_doubles.h"
#include "audio_tasks_support.h"
#include "pe/pe_iconfig/audio/pe_iconfig_audio_tasks.h"
#include "rigs/pe_config_env.h"

namespace {

using audio_tests::BdavEngine;

constexpr u32 kMono = 0, kDualMono = 1, kStereo = 2, k51 = 6, kNone = 11;

class PollingTaskTest : public PeConfigTest {
protected:
    PeConfigEnv::Options Options() override {
        PeConfigEnv::Options options;
        options.streamCtrl = true;
        return options;
    }
    void SetUp() override {
        audio_doubles::ClearBdavCalls();
        PEiConfigureSetBdavAudioListener(audio_doubles::RecordBdavLayout);
        PeConfigTest::SetUp();
    }
    void TearDown() override {
        PEiConfigureSetBdavAudioListener(nullptr);
        audio_doubles::DisarmStatus();
        PeConfigTest::TearDown();
    }

    static u32 Current() {
        u32 channels = 0xBAD;
        EXPECT_EQ(PEiConfigureGetCurrentBdavAudioChannels(&channels), PE_SUCCESS);
        return channels;
    }
    // The decoder reports `text` from now on; two polling rounds later the
    // task has seen it.
    static void Reports(const std::string& text) {
        audio_doubles::ArmChannelText(text);
        (void)OS_TaskDelayMsec(2 * kPeAudioPollingMsec);
    }
};

TEST_F(PollingTaskTest, OnlyAMoveBetweenFivePointOneAndTheRestIsPassedOn) {
    struct Step {
        const char* text;
        u32 channels;
        std::vector<u32> calls;  // all calls so far
    };
    const std::vector<Step> steps = {
        {"2/0.0", kStereo, {}},
        {"3/2.1", k51, {k51}},
        {"3/2.1", k51, {k51}},
        {"2/0.0", kStereo, {k51, kStereo}},
        {"1/0.0", kMono, {k51, kStereo}},
        {"1+1", kDualMono, {k51, kStereo}},
        {"undefined", kDualMono, {k51, kStereo}},
        {"3/2.1", k51, {k51, kStereo, k51}},
        // Anything else is stereo and keeps the class: no call back to 2.
        {"3/0.1", kStereo, {k51, kStereo, k51}},
        {"2/0.0", kStereo, {k51, kStereo, k51, kStereo}},
    };
    BdavEngine engine(pe());
    ASSERT_TRUE(engine.Play());
    for (const Step& s : steps) {
        SCOPED_TRACE(s.text);
        Reports(s.text);
        EXPECT_EQ(Current(), s.channels);
        EXPECT_EQ(audio_doubles::BdavCalls(), s.calls);
    }
}

TEST_F(PollingTaskTest, WithoutBdavPlaybackTheLayoutIsNoneAndFivePointOneIsAnnouncedAgain) {
    audio_doubles::ArmChannelText("3/2.1");
    (void)OS_TaskDelayMsec(2 * kPeAudioPollingMsec);
    EXPECT_EQ(Current(), kNone) << "stream control exists but plays nothing";
    EXPECT_TRUE(audio_doubles::BdavCalls().empty());

    BdavEngine engine(pe());
    ASSERT_TRUE(engine.Configure());
    (void)OS_TaskDelayMsec(2 * kPeAudioPollingMsec);
    EXPECT_EQ(Current(), kNone) << "configured for BDAV but not running";

    engine.Reset();
    ASSERT_TRUE(engine.Play());
    Reports("3/2.1");
    EXPECT_EQ(Current(), k51);
    EXPECT_EQ(audio_doubles::BdavCalls(), (std::vector<u32>{k51}));

    ASSERT_TRUE(engine.Stop());
    (void)OS_TaskDelayMsec(2 * kPeAudioPollingMsec);
    EXPECT_EQ(Current(), kNone);

    ASSERT_EQ(PEiStreamCtrlRun(pe()), 0);
    Reports("3/2.1");
    EXPECT_EQ(audio_doubles::BdavCalls(), (std::vector<u32>{k51, k51}));
}

TEST_F(PollingTaskTest, TheLastLayoutOutlivesTheConfiguration) {
    BdavEngine engine(pe());
    ASSERT_TRUE(engine.Play());
    Reports("1/0.0");
    EXPECT_EQ(Current(), kMono);
    // The configuration goes while BDAV still plays: nobody polls any more.
    ASSERT_EQ(PEDeleteiConfigure(pe()), PE_SUCCESS);
    (void)OS_TaskDelayMsec(2 * kPeAudioPollingMsec);
    EXPECT_EQ(Current(), kMono);
    EXPECT_EQ(PEiConfigureGetCurrentBdavAudioChannels(nullptr), PE_NULL_POINTER);
}

// On the virtual clock: a deletion that waited for the pause to run out
// would take the rest of it.
TEST_F(PollingTaskTest, TheDeletionEndsThePauseInsteadOfWaitingItOut) {
    (void)OS_TaskDelayMsec(kPeAudioPollingMsec / 3);
    const u32 before = OS_GetTicks();
    ASSERT_EQ(PEDeleteiConfigure(pe()), PE_SUCCESS);
    EXPECT_LT(OS_GetTicks() - before, kPeAudioPollingMsec * 1000u / 10);
}

}  // namespace
