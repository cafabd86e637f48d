// Stereoscopic mode: switching it resets the planes' 3D settings and display
// 0's view-order byte, is refused while playing, and switching it off puts
// the source format back to 2D.
#include <gtest/gtest.h>

#include "video_fixture.h"

namespace {

class SSModeTest : public VideoConfigTest {
protected:
    void SetUp() override {
        VideoConfigTest::SetUp();
        StreamCtrl();
        bdvd_display_settings d = Display0();
        d.stereo_aux = 1;
        d.stereo_view_inverse = 1;
        d.stereo_plane0 = 1;
        SetDisplay0(d);
        // Planes as a 2D title left them.
        for (u32 p = 0; p < PE_PRESENTATION_PLANE_COUNT; ++p) {
            h_->ssConfig[p] = tag_PE_SS_CONFIG{2, 1, 1, 7};
            h_->ssPlaneForce2D[p] = 0;
            h_->metadataOffsetId[p] = static_cast<u8>(p + 3);
        }
    }
    size_t DisplaySetCount() const { return standin::display::DisplaySets().size(); }
};

TEST_F(SSModeTest, NeedsAllThreeHandles) {
    LogCapture log;
    EXPECT_EQ(PEiConfigureSetSSMode(nullptr, 1, 0), PE_INVALID_HANDLE);
    Pe()->hIStreamCtrl = nullptr;
    EXPECT_EQ(PEiConfigureSetSSMode(pe_, 1, 0), PE_INVALID_HANDLE);
    Pe()->hIStreamCtrl = strm_.get();
    Pe()->hIConfigure = nullptr;
    EXPECT_EQ(PEiConfigureSetSSMode(pe_, 1, 0), PE_INVALID_HANDLE);
    Pe()->hIConfigure = h_;
    EXPECT_TRUE(log.contains("PEiConfigureSetSSMode(): Invalid handle"));
    EXPECT_EQ(h_->ssMode, 0);
}

TEST_F(SSModeTest, TurningOnResetsThePlanesAndTheDisplayBytes) {
    ASSERT_EQ(PEiConfigureSetSSMode(pe_, 1, 1), PE_SUCCESS);
    EXPECT_EQ(h_->ssMode, 1);
    EXPECT_EQ(h_->ssDisplayFlag, 1);
    for (u32 p = 0; p < PE_PRESENTATION_PLANE_COUNT; ++p) {
        EXPECT_EQ(h_->ssConfig[p].presentationType, 1u) << p;
        EXPECT_EQ(h_->ssConfig[p].offsetGiven, 0) << p;
        EXPECT_EQ(h_->ssConfig[p].offsetDirection, 0) << p;
        EXPECT_EQ(h_->ssConfig[p].offsetValue, 0u) << p;
        EXPECT_EQ(h_->ssPlaneForce2D[p], 1) << p;
        EXPECT_EQ(h_->metadataOffsetId[p], 0xFF) << p;
    }
    const bdvd_display_settings d = Display0();
    EXPECT_EQ(d.stereo_view_inverse, 0);  // the inverse of the flag
    EXPECT_EQ(d.stereo_aux, 0);
    EXPECT_EQ(d.stereo_plane0, 1);  // not this setting's
    EXPECT_EQ(h_->srcVideoFormat, PE_ICONFIGURE_VIDEO_FORMAT_1080P_23_976);
}

TEST_F(SSModeTest, TheSameModeOnlyUpdatesTheViewOrderFlag) {
    h_->ssMode = 1;
    const size_t before = DisplaySetCount();
    ASSERT_EQ(PEiConfigureSetSSMode(pe_, 1, 0), PE_SUCCESS);  // flag already 0
    EXPECT_EQ(DisplaySetCount(), before);

    // Allowed while playing: the mode does not change.
    StreamCtrl().EngineState.store(PE_ENGINE_STATE_RUNNING);
    ASSERT_EQ(PEiConfigureSetSSMode(pe_, 1, 1), PE_SUCCESS);
    EXPECT_EQ(h_->ssDisplayFlag, 1);
    bdvd_display_settings d = Display0();
    EXPECT_EQ(d.stereo_view_inverse, 0);
    EXPECT_EQ(d.stereo_aux, 1);  // left as it was
    EXPECT_EQ(h_->ssConfig[1].presentationType, 2u);

    ASSERT_EQ(PEiConfigureSetSSMode(pe_, 1, 0), PE_SUCCESS);
    EXPECT_EQ(Display0().stereo_view_inverse, 1);
}

TEST_F(SSModeTest, AChangeIsRefusedWhilePlaying) {
    StreamCtrl().EngineState.store(PE_ENGINE_STATE_RUNNING);
    LogCapture log;
    const size_t before = DisplaySetCount();
    EXPECT_EQ(PEiConfigureSetSSMode(pe_, 1, 1), PE_INVALID_STATE);
    EXPECT_TRUE(log.contains("PEiConfigureSetSSMode(): Invalid state - must be stopped"));
    EXPECT_EQ(h_->ssMode, 0);
    EXPECT_EQ(h_->ssDisplayFlag, 0);
    EXPECT_EQ(h_->ssConfig[0].presentationType, 2u);
    EXPECT_EQ(DisplaySetCount(), before);
}

TEST_F(SSModeTest, TurningOffPutsTheSourceFormatBackTo2D) {
    h_->ssMode = 1;
    h_->srcIs3D = 1;
    h_->srcVideoFormat = PE_ICONFIGURE_VIDEO_FORMAT_1080P_24;
    LogCapture log;
    ASSERT_EQ(PEiConfigureSetSSMode(pe_, 0, 0), PE_SUCCESS);
    EXPECT_EQ(h_->ssMode, 0);
    EXPECT_TRUE(log.contains("PEiConfigureSetSSMode: 3D mode is being turned off, set source format back to 2D"));
    EXPECT_EQ(h_->srcVideoFormat, PE_ICONFIGURE_VIDEO_FORMAT_1080P_23_976);
    EXPECT_EQ(h_->srcIs3D, 0u);
    // The planes keep what they were given.
    EXPECT_EQ(h_->ssConfig[2].presentationType, 2u);
    EXPECT_EQ(h_->metadataOffsetId[2], 5);
}

TEST_F(SSModeTest, ModeQuery) {
    h_->ssMode = 1;
    u8 mode = 0;
    EXPECT_EQ(PEiConfigureGetSSMode(pe_, &mode), PE_SUCCESS);
    EXPECT_EQ(mode, 1);
    LogCapture log;
    EXPECT_EQ(PEiConfigureGetSSMode(pe_, nullptr), PE_NULL_POINTER);
    EXPECT_TRUE(log.contains("PEiConfigureGetSSMode(): NULL pointer"));
    EXPECT_EQ(PEiConfigureGetSSMode(nullptr, &mode), PE_INVALID_HANDLE);
    Pe()->hIConfigure = nullptr;
    EXPECT_EQ(PEiConfigureGetSSMode(pe_, &mode), PE_INVALID_HANDLE);
    Pe()->hIConfigure = h_;
    EXPECT_TRUE(log.contains("PEiConfigureGetSSMode(): Invalid handle"));
}

}  // namespace
