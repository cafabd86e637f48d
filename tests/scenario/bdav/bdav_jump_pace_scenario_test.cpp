// A jump while the auxiliary audio plays: the pictures go on from the target
// at their own pace. The sub path's audio runs on its clip's own stamps,
// behind the main path's, and must not set the decoder's shared clock back.
#include "bdav_nav_rig.h"
#include "os/os.h"

namespace {

constexpr unsigned int kAuxRunning = 67500;  // 1.5 s: the sub path began at 0.5 s
constexpr unsigned int kTarget = 90000;      // 2 s
constexpr unsigned int kHalfSecond = 22500;

// Paced on the virtual clock: half a second of pictures takes half a second.
class BdavJumpPace : public bdavnav::BdavNavRig {
protected:
    standin::decode::Pacing DecoderPacing() const override { return standin::decode::Pacing::Paced; }
};

TEST_F(BdavJumpPace, AfterAJumpTheMediaTimeRunsOnFromTheTargetAtThePicturesPace) {
    ASSERT_EQ(StartPlaylist(0, "00002.vpls"), 0);
    ASSERT_TRUE(WaitForMediaTimePast(kAuxRunning));
    ASSERT_NE(manager_->GetStateManager()->GetAuxiliaryAudioRunning(), 0) << "the sub path plays";

    ASSERT_EQ(Host(ZEBU_COMMAND_GOTO_TIME, kTarget), 0);
    ASSERT_TRUE(WaitForMediaTimePast(kTarget - 1)) << "the jump never presented";
    const u64 presented = OS_GetTicks64();
    ASSERT_TRUE(WaitForMediaTimePast(kTarget + kHalfSecond));
    const u64 took = OS_GetTicks64() - presented;
    // A picture or two of slack; set back by the sub path's stamps, it was
    // held for most of a second more.
    EXPECT_LT(took, 700000u) << "microseconds for half a second of pictures";
}

}  // namespace
