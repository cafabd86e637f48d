// The pop-up menu of stereo/'s playlist 2 in stereoscopic output: its play
// item asks for a fixed offset while a pop-up is shown, so the menu adds
// B-B requester 1 (the base view to both eyes on the video and PG planes)
// and closing it takes the request away again.
#include "pe/pe_iconfig/windows/pe_iconfig_planes.h"
#include "pe/pe_iconfig/display/pe_iconfig_video.h"
#include "unit/core/bdrom/playctrl/playlist/playlist_rig.h"

namespace pbcplay {
namespace {

constexpr u32 kPsrStereoStatus = 22;
constexpr u32 kPsrDisplayCapability = 23;
constexpr u8 kPopupRequester = 1;

class StereoPopup : public PlaylistTest {
protected:
    std::string Tree() const override { return TreePath("stereo"); }
    static u8 Requesters() { return PbcGetHandle()->videoBBFlags.load(); }
    // The video plane's stereoscopic configuration: B-B shows one view with a
    // given offset (presentation type 0), else the two views.
    tag_PE_SS_CONFIG VideoPlane() const {
        tag_PE_SS_CONFIG config{};
        EXPECT_EQ(PEiConfigureGetSSConfiguration(pe_, 0, &config), 0u);
        return config;
    }
};

TEST_F(StereoPopup, TheMenuShowsTheBaseViewToBothEyesWhileItIsUp) {
    // 3D asked for, on a display that shows it.
    ASSERT_EQ(PbcRegSetPSR(kPsrStereoStatus, 1), 0);
    ASSERT_EQ(PbcRegSetPSR(kPsrDisplayCapability, 1), 0);
    ASSERT_EQ(PlayCtrlPlayPLPlayItem(2, 0), 0);
    ASSERT_TRUE(WaitForPlayCtrl(PLAYCTRL_EVENT_PRESENTATION_START)) << Story();
    ASSERT_EQ(PlayCtrlGetOutputMode(), 1u) << Story();
    u8 ssMode = 0;
    ASSERT_EQ(PEiConfigureGetSSMode(pe_, &ssMode), 0u);
    ASSERT_NE(ssMode, 0);
    ASSERT_TRUE(
        WaitUntil([&] { return !reports_.Of(Report::Pe, PE_EVENT_IG_PAGE_ACTIVATED).empty(); }, 60000))
        << "the preloaded menu\n"
        << Story();
    EXPECT_EQ(Requesters(), 0);
    const u32 twoViews = VideoPlane().presentationType;
    EXPECT_NE(twoViews, 0u);

    ASSERT_EQ(PlayCtrlPopUpOn(), 0);
    EXPECT_EQ(Requesters(), kPopupRequester);
    EXPECT_EQ(VideoPlane().presentationType, 0u);
    EXPECT_TRUE(WaitUntil([] { return PlayCtrlIsPopupOn() == 1; })) << Story();

    ASSERT_EQ(PlayCtrlPopUpOff(), 0);
    // The requester leaves the set before the planes get their two views
    // back, so the plane is waited for too.
    EXPECT_TRUE(WaitUntil([] { return Requesters() == 0; })) << Story();
    EXPECT_TRUE(WaitUntil([&] { return VideoPlane().presentationType == twoViews; })) << Story();
    EXPECT_TRUE(WaitUntil([] { return PlayCtrlIsPopupOn() == 0; })) << Story();
}

}  // namespace
}  // namespace pbcplay
