// Graphics planes: display-layer reconfiguration, the stereoscopic plane
// settings (with the graphics configuration of stream control replaced by a
// recorder in this binary), the 3D offset ids of the main window, the
// capture buffers and the primary-display query.
#include <directfb.h>

#include <vector>

#include "pe/pe_iconfig/windows/pe_iconfig_planes.h"
#include "windows_fixture.h"

// Stream control's graphics configuration, interposed for this test binary:
// records every call and answers what the test asks.
namespace {
// One recorded call. The configuration is held by value, so it can be checked after the caller's
// object is gone or changed.
struct GraphicsCall {
    void* pe;
    tag_PE_PRESENTATION_PLANE plane;
    bool recreate, stereo;
    tag_PE_SS_CONFIG config;
    u8 offsetId;
};
// Shared by the replacement function below and the tests: the function appends here and answers
// with g_graphicsResult, which a test sets beforehand to play a refusal.
std::vector<GraphicsCall> g_graphicsCalls;
u32 g_graphicsResult = PE_SUCCESS;
}  // namespace

// Defined outside the unnamed namespace because the code under test must link to it by its
// external name. A null config is recorded as an all-zero one instead of being dereferenced.
u32 peConfigGraphics(void* pe, tag_PE_PRESENTATION_PLANE plane, bool recreate, bool stereo,
                     tag_PE_SS_CONFIG* config, unsigned char offsetId) {
    // The call is recorded before the result is returned, so refused calls count in
    // g_graphicsCalls too.
    g_graphicsCalls.push_back({pe, plane, recreate, stereo, config ? *config : tag_PE_SS_CONFIG{}, offsetId});
    return g_graphicsResult;
}

namespace {

class PlanesTest : public WindowsTest {
protected:
    // The recorder is global and outlives a test, so calls and a refusal left by one test are
    // cleared before the next.
    void SetUp() override {
        WindowsTest::SetUp();
        g_graphicsCalls.clear();
        g_graphicsResult = PE_SUCCESS;
    }
    // Compares field by field, so differences in padding bytes do not matter.
    static bool SameConfig(const tag_PE_SS_CONFIG& a, const tag_PE_SS_CONFIG& b) {
        return a.presentationType == b.presentationType && a.offsetGiven == b.offsetGiven &&
               a.offsetDirection == b.offsetDirection && a.offsetValue == b.offsetValue;
    }
    // Returns a copy of the settings as they are now, so it has to be called again after each
    // change.
    static bdvd_decode_window_settings MainWindow() {
        return standin::display::Window(bdvd_decode_window_main).settings;
    }
};

// ---- display-layer reconfiguration ------------------------------------------------

TEST_F(PlanesTest, PlaneConfigurationReachesTheLayerUnderItsMutex) {
    bdvd_dfb_ext_layer_info info{};
    // The DirectFB layer is reached through the id of the subpicture layer, which is why the
    // record read further down is the subpicture one.
    ASSERT_EQ(bdvd_dfb_ext_layer_get(peh_->pSPULayer, &info), bdvd_ok);
    IDirectFBDisplayLayer* layer = nullptr;
    ASSERT_EQ(pDfb->GetDisplayLayer(pDfb, info.layer_id, &layer), DFB_OK);
    // DirectFB accepts a new layer configuration only from a holder of exclusive or administrative
    // access.
    ASSERT_EQ(layer->SetCooperativeLevel(layer, DLSCL_ADMINISTRATIVE), DFB_OK);

    DFBDisplayLayerConfig c{};
    // The flags tell DirectFB which members of the structure are valid; a member without its flag
    // is ignored.
    c.flags = static_cast<DFBDisplayLayerConfigFlags>(DLCONF_WIDTH | DLCONF_HEIGHT | DLCONF_PIXELFORMAT |
                                                      DLCONF_BUFFERMODE);
    c.width = 720;
    c.height = 480;
    c.pixelformat = DSPF_ARGB;
    c.buffermode = DLBM_BACKVIDEO;
    const u32 before = standin::graphics::Layer(bdvd_dfb_ext_layer_subpicture).configurations;
    ASSERT_EQ(PEiConfigureSetPlaneConfiguration(pe_, layer, &c), PE_SUCCESS);
    const auto rec = standin::graphics::Layer(bdvd_dfb_ext_layer_subpicture);
    EXPECT_EQ(rec.configurations, before + 1);
    EXPECT_EQ(rec.width, 720u);
    EXPECT_EQ(rec.height, 480u);

    // A negative width makes the layer refuse the configuration, which drives the call down its
    // failure path after the arguments have passed.
    c.width = -1;
    {
        LogCapture cap;
        EXPECT_EQ(PEiConfigureSetPlaneConfiguration(pe_, layer, &c), PE_FAILURE);
        EXPECT_TRUE(cap.contains("PEiConfigureSetPlaneConfiguration: Failed to SetConfiguration"))
            << cap.text();
    }
    // Given back on both paths.
    EXPECT_EQ(OS_SemTakeMsec(config_->planeConfigMutex, 0), 0);
    OS_SemGive(config_->planeConfigMutex);

    {
        LogCapture cap;
        EXPECT_EQ(PEiConfigureSetPlaneConfiguration(pe_, nullptr, &c), PE_INVALID_PARAM);
        EXPECT_EQ(PEiConfigureSetPlaneConfiguration(pe_, layer, nullptr), PE_INVALID_PARAM);
        EXPECT_TRUE(cap.contains("PEiConfigureSetPlaneConfiguration(): Invalid parameter!"));
    }
    peh_->hIStreamCtrl = nullptr;
    EXPECT_EQ(PEiConfigureSetPlaneConfiguration(pe_, layer, &c), PE_INVALID_HANDLE);
    peh_->hIStreamCtrl = strm_;
    EXPECT_EQ(PEiConfigureSetPlaneConfiguration(nullptr, layer, &c), PE_INVALID_HANDLE);
    // GetDisplayLayer handed out a reference, and this gives it back.
    layer->Release(layer);
}

// ---- stereoscopic plane configuration ---------------------------------------------

TEST_F(PlanesTest, StereoConfigurationNeedsStereoModeAndAValidPlane) {
    // The first value is the presentation type and the last the offset value, as the checks on the
    // recorded calls show.
    const tag_PE_SS_CONFIG ss{2, 1, 0, 8};
    struct Case {
        u8 ssMode;
        tag_PE_PRESENTATION_PLANE plane;
        u32 result;
        const char* log;
    };
    // The stereo mode has to be on for the video plane 0 as well as for plane 1. Planes run from 0
    // to 2, so 3 is the first one past the end, and 0xFFFFFFFF would pass as -1 in a signed
    // upper-bound check.
    const Case cases[] = {
        {0, 1, PE_INVALID_STATE, "Invalid SS mode - must be in 3D mode"},
        {0, 0, PE_INVALID_STATE, "Invalid SS mode - must be in 3D mode"},
        {1, 3, PE_INVALID_PARAM, "Invalid plane specified"},
        {1, 0xFFFFFFFF, PE_INVALID_PARAM, "Invalid plane specified"},
    };
    for (const Case& c : cases) {
        config_->ssMode = c.ssMode;
        LogCapture cap;
        EXPECT_EQ(PEiConfigureSetSSConfiguration(pe_, c.plane, &ss), c.result);
        EXPECT_TRUE(cap.contains(c.log)) << cap.text();
    }
    // 1 is the start value of every slot, while ss carries 2, so a refused request that was stored
    // anyway would show here.
    for (const tag_PE_SS_CONFIG& stored : config_->ssConfig) EXPECT_EQ(stored.presentationType, 1u);
    EXPECT_TRUE(g_graphicsCalls.empty());

    config_->ssMode = 1;
    EXPECT_EQ(PEiConfigureSetSSConfiguration(pe_, 1, nullptr), PE_NULL_POINTER);
    EXPECT_EQ(PEiConfigureSetSSConfiguration(nullptr, 1, &ss), PE_INVALID_HANDLE);
    peh_->hIStreamCtrl = nullptr;
    EXPECT_EQ(PEiConfigureSetSSConfiguration(pe_, 1, &ss), PE_INVALID_HANDLE);
    peh_->hIStreamCtrl = strm_;
}

TEST_F(PlanesTest, GraphicsPlanesGoToTheGraphicsConfiguration) {
    config_->ssMode = 1;
    strm_->GraphicsMode = 1;
    // Different ids for the two planes, 4 and 6, reveal a lookup with the wrong plane number.
    config_->metadataOffsetId[1] = 4;
    config_->metadataOffsetId[2] = 6;
    // Plane 1 is forced flat and plane 2 is not, so the same request must reach the graphics
    // configuration with type 0 for the first and type 2 for the second.
    config_->ssPlaneForce2D[1] = 1;
    config_->ssPlaneForce2D[2] = 0;
    const tag_PE_SS_CONFIG ss{2, 1, 1, 8};

    ASSERT_EQ(PEiConfigureSetSSConfiguration(pe_, 1, &ss), PE_SUCCESS);
    ASSERT_EQ(g_graphicsCalls.size(), 1u);
    // This reference points into the vector and may dangle once another call is recorded, so all
    // its uses come before the next request.
    const GraphicsCall& pg = g_graphicsCalls[0];
    EXPECT_EQ(pg.pe, pe_);
    EXPECT_EQ(pg.plane, 1u);
    EXPECT_FALSE(pg.recreate);
    EXPECT_TRUE(pg.stereo);
    EXPECT_EQ(pg.config.presentationType, 0u) << "a plane added as 2D stays flat";
    EXPECT_EQ(pg.config.offsetValue, 8u);
    EXPECT_EQ(pg.offsetId, 4);
    // The flattening applies only to the copy passed on: the stored type is still 2 although 0 was
    // sent.
    EXPECT_TRUE(SameConfig(config_->ssConfig[1], ss)) << "the caller's configuration is kept";

    // Mode 2 passes the request on just as mode 1 does.
    strm_->GraphicsMode = 2;
    ASSERT_EQ(PEiConfigureSetSSConfiguration(pe_, 2, &ss), PE_SUCCESS);
    ASSERT_EQ(g_graphicsCalls.size(), 2u);
    EXPECT_EQ(g_graphicsCalls[1].config.presentationType, 2u);
    EXPECT_EQ(g_graphicsCalls[1].offsetId, 6);

    // A refusal of the graphics configuration is passed on; nothing stored.
    g_graphicsResult = PE_INVALID_STATE;
    const tag_PE_SS_CONFIG other{3, 0, 0, 0};
    EXPECT_EQ(PEiConfigureSetSSConfiguration(pe_, 2, &other), PE_INVALID_STATE);
    // The slot still holds ss from the successful request, because storing depends on the graphics
    // configuration's success.
    EXPECT_TRUE(SameConfig(config_->ssConfig[2], ss));

    // Other graphics modes apply nothing but remember the request.
    strm_->GraphicsMode = 10;
    ASSERT_EQ(PEiConfigureSetSSConfiguration(pe_, 2, &other), PE_SUCCESS);
    // The three calls are the two accepted ones and the refused one; the request in mode 10 added
    // none.
    EXPECT_EQ(g_graphicsCalls.size(), 3u);
    EXPECT_TRUE(SameConfig(config_->ssConfig[2], other));

    tag_PE_SS_CONFIG out{};
    ASSERT_EQ(PEiConfigureGetSSConfiguration(pe_, 2, &out), PE_SUCCESS);
    EXPECT_TRUE(SameConfig(out, other));
}

TEST_F(PlanesTest, VideoPlaneSetsTheDisplayFlag) {
    config_->ssMode = 1;
    // Only type 1 clears the flag. The order 2, 1, 0 makes the flag go 1, 0, 1, so each step has
    // to write it and cannot pass on the value left by the step before.
    for (const auto& [type, flag] : {std::pair{2u, 1}, std::pair{1u, 0}, std::pair{0u, 1}}) {
        const tag_PE_SS_CONFIG ss{type, 0, 0, 0};
        ASSERT_EQ(PEiConfigureSetSSConfiguration(pe_, 0, &ss), PE_SUCCESS);
        EXPECT_EQ(standin::display::Display(bdvd_display_primary).settings.stereo_plane0, flag) << type;
        EXPECT_EQ(config_->ssConfig[0].presentationType, type);
    }
    // Plane 0 is handled through the display settings alone and does not go through
    // peConfigGraphics.
    EXPECT_TRUE(g_graphicsCalls.empty());
    EXPECT_EQ(OS_SemTakeMsec(peh_->semBdvdMutex, 0), 0) << "the platform mutex is given back";
    OS_SemGive(peh_->semBdvdMutex);
}

TEST_F(PlanesTest, GetStereoConfigurationChecks) {
    tag_PE_SS_CONFIG out{};
    ASSERT_EQ(PEiConfigureGetSSConfiguration(pe_, 1, &out), PE_SUCCESS);
    EXPECT_EQ(out.presentationType, 1u) << "the start value; no stereo mode needed";
    LogCapture cap;
    EXPECT_EQ(PEiConfigureGetSSConfiguration(pe_, 1, nullptr), PE_NULL_POINTER);
    EXPECT_TRUE(cap.contains("PEiConfigureGetSSConfiguration(): NULL pointer"));
    EXPECT_EQ(PEiConfigureGetSSConfiguration(pe_, 3, &out), PE_INVALID_PARAM);
    EXPECT_EQ(PEiConfigureGetSSConfiguration(nullptr, 1, &out), PE_INVALID_HANDLE);
}

// ---- 3D offset ids ------------------------------------------------------------------

TEST_F(PlanesTest, OffsetIdsReachTheMainWindowUnlessLocked) {
    // Plane 1 feeds pg_offset_id and plane 2 feeds ig_offset_id; the ids 7 and 3 differ so that a
    // swap would show.
    ASSERT_EQ(PEiConfigureSetMetadataOffsetId(pe_, 1, 7), PE_SUCCESS);
    ASSERT_EQ(PEiConfigureSetMetadataOffsetId(pe_, 2, 3), PE_SUCCESS);
    EXPECT_EQ(MainWindow().pg_offset_id, 7);
    EXPECT_EQ(MainWindow().ig_offset_id, 3);
    u8 id = 0;
    ASSERT_EQ(PEiConfigureGetMetadataOffsetId(1, &id), PE_SUCCESS);
    EXPECT_EQ(id, 7);
    ASSERT_EQ(PEiConfigureGetMetadataOffsetId(2, &id), PE_SUCCESS);
    EXPECT_EQ(id, 3);
    // Nothing was set for plane 0, so its slot still holds 0xFF, the value for no offset.
    ASSERT_EQ(PEiConfigureGetMetadataOffsetId(0, &id), PE_SUCCESS);
    EXPECT_EQ(id, 0xFF);

    // While locked a request is remembered and both planes stay without offset.
    ASSERT_EQ(PEiConfigureLockMetadataOffsetId(pe_), PE_SUCCESS);
    ASSERT_EQ(PEiConfigureSetMetadataOffsetId(pe_, 2, 5), PE_SUCCESS);
    // The slot for plane 1 takes 0xFF here and 9 just below. Unlocking then applies 9, so the last
    // request made under the lock wins.
    ASSERT_EQ(PEiConfigureSetMetadataOffsetId(pe_, 1, 0xFF), PE_SUCCESS);
    EXPECT_EQ(MainWindow().ig_offset_id, 0xFF);
    EXPECT_EQ(MainWindow().pg_offset_id, 0xFF);
    ASSERT_EQ(PEiConfigureSetMetadataOffsetId(pe_, 1, 9), PE_SUCCESS);
    EXPECT_EQ(MainWindow().pg_offset_id, 0xFF);

    // Unlocking writes the remembered ids to the window by itself; no further set call is needed.
    ASSERT_EQ(PEiConfigureUnlockMetadataOffsetId(pe_), PE_SUCCESS);
    EXPECT_EQ(MainWindow().ig_offset_id, 5);
    EXPECT_EQ(MainWindow().pg_offset_id, 9);
    EXPECT_EQ(config_->metadataOffsetIdLocked, 0);

    EXPECT_EQ(PEiConfigureGetMetadataOffsetId(1, nullptr), PE_NULL_POINTER);
}

TEST_F(PlanesTest, OtherPlanesClearBothIdsAndIndexNothing) {
    ASSERT_EQ(PEiConfigureSetMetadataOffsetId(pe_, 1, 7), PE_SUCCESS);
    ASSERT_EQ(PEiConfigureSetMetadataOffsetId(pe_, 2, 3), PE_SUCCESS);
    ASSERT_EQ(PEiConfigureLockMetadataOffsetId(pe_), PE_SUCCESS);
    // Counted after the lock was taken, so the writes made by the set calls above and by the lock
    // itself are left out.
    const auto setsBefore = standin::display::Window(bdvd_decode_window_main).sets;

    // The byte after the three slots is the lock flag: an unchecked plane 3 would clear it.
    for (tag_PE_PRESENTATION_PLANE plane : {3u, 4u, 0xFFFFFFFFu}) {
        ASSERT_EQ(PEiConfigureSetMetadataOffsetId(pe_, plane, 0), PE_SUCCESS);
        EXPECT_EQ(config_->metadataOffsetIdLocked, 1) << plane;
    }
    // The stored ids survive: the other planes clear what the window shows, not what was
    // remembered for planes 1 and 2.
    EXPECT_EQ(config_->metadataOffsetId[0], 0xFF);
    EXPECT_EQ(config_->metadataOffsetId[1], 7);
    EXPECT_EQ(config_->metadataOffsetId[2], 3);
    EXPECT_EQ(MainWindow().pg_offset_id, 0xFF);
    EXPECT_EQ(MainWindow().ig_offset_id, 0xFF);
    // Under the lock both ids read 0xFF whatever is requested, so only the growing number of
    // writes shows that these calls reached the window.
    EXPECT_GT(standin::display::Window(bdvd_decode_window_main).sets, setsBefore);

    // Plane 0 does have a slot, and its id is stored even while the lock is on.
    ASSERT_EQ(PEiConfigureSetMetadataOffsetId(pe_, 0, 0x12), PE_SUCCESS);
    EXPECT_EQ(config_->metadataOffsetId[0], 0x12);

    // Without a configuration nothing is touched and the answer is still 0.
    peh_->hIConfigure = nullptr;
    EXPECT_EQ(PEiConfigureSetMetadataOffsetId(pe_, 1, 1), PE_SUCCESS);
    EXPECT_EQ(PEiConfigureLockMetadataOffsetId(pe_), PE_SUCCESS);
    EXPECT_EQ(PEiConfigureUnlockMetadataOffsetId(pe_), PE_SUCCESS);
    peh_->hIConfigure = config_;
    // Slot 1 still remembers 7, so an unlock that had taken effect would have brought 7 back to
    // the window.
    EXPECT_EQ(MainWindow().pg_offset_id, 0xFF);
}

TEST_F(PlanesTest, OffsetIdsKeepTheRestOfTheWindow) {
    // Starts from the current settings and changes two fields the offset ids have nothing to do
    // with. A setter that wrote a fresh record instead of reading the window first would lose
    // them.
    bdvd_decode_window_settings s{};
    ASSERT_EQ(bdvd_decode_window_get(WexaDecodeWindow, &s), bdvd_ok);
    s.position = {100, 100, 640, 360};
    s.contrast = 17;
    ASSERT_EQ(bdvd_decode_window_set(WexaDecodeWindow, &s), bdvd_ok);
    ASSERT_EQ(PEiConfigureSetMetadataOffsetId(pe_, 2, 1), PE_SUCCESS);
    EXPECT_EQ(MainWindow().position, (bdvd_rect{100, 100, 640, 360}));
    EXPECT_EQ(MainWindow().contrast, 17);
}

// ---- capture buffers --------------------------------------------------------------

TEST_F(PlanesTest, CaptureBuffersOfTheMainWindow) {
    bdvd_capture_buffer* buffer = nullptr;
    ASSERT_EQ(PEiConfigureCaptureBufferAcquire(pe_, 1, 2, 3, &buffer), PE_SUCCESS);
    ASSERT_NE(buffer, nullptr);
    // The live count goes to 1 and back to 0, so the release returns the buffer to the window it
    // came from.
    EXPECT_EQ(standin::display::Window(bdvd_decode_window_main).captures_live, 1u);
    EXPECT_EQ(PEiConfigureCaptureBufferConvertToCVF(pe_, buffer, 0), PE_SUCCESS);
    ASSERT_EQ(PEiConfigureCaptureBufferRelease(pe_, buffer), PE_SUCCESS);
    EXPECT_EQ(standin::display::Window(bdvd_decode_window_main).captures_live, 0u);

    EXPECT_EQ(PEiConfigureCaptureBufferRelease(pe_, nullptr), PE_FAILURE);
    EXPECT_EQ(PEiConfigureCaptureBufferConvertToCVF(pe_, nullptr, 0), PE_FAILURE);
    // buffer still holds the pointer released above, so the null handle has to be refused before
    // the buffer is touched.
    EXPECT_EQ(PEiConfigureCaptureBufferAcquire(nullptr, 1, 2, 3, &buffer), PE_INVALID_HANDLE);
    EXPECT_EQ(PEiConfigureCaptureBufferRelease(nullptr, buffer), PE_INVALID_HANDLE);
    EXPECT_EQ(PEiConfigureCaptureBufferConvertToCVF(nullptr, buffer, 0), PE_INVALID_HANDLE);

    // With the global window pointer swapped to null there is nothing to capture from. The old
    // pointer is put back for whatever runs afterwards.
    bdvd_decode_window* main = WexaDecodeWindow.exchange(nullptr);
    EXPECT_EQ(PEiConfigureCaptureBufferAcquire(pe_, 1, 2, 3, &buffer), PE_FAILURE);
    WexaDecodeWindow = main;
}

// ---- primary display --------------------------------------------------------------

TEST_F(PlanesTest, PrimaryDisplayIsDeprecatedButAnswers) {
    // The answer is 0 or 1 only: a stored 2 is reported as 1. The 9 in out is neither, so an
    // answer that was not written would show.
    for (const auto& [stored, answer] : {std::pair{0u, 0u}, std::pair{1u, 1u}, std::pair{2u, 1u}}) {
        config_->primaryDisplay = stored;
        u32 out = 9;
        LogCapture cap;
        ASSERT_EQ(PEiConfigureGetPrimaryDisplay(pe_, &out), PE_SUCCESS);
        EXPECT_EQ(out, answer);
        EXPECT_TRUE(cap.contains("PEiConfigureGetPrimaryDisplay: this is a deprecated PE API function"));
    }
    u32 out = 0;
    EXPECT_EQ(PEiConfigureGetPrimaryDisplay(nullptr, &out), PE_INVALID_HANDLE);
    EXPECT_EQ(PEiConfigureGetPrimaryDisplay(pe_, nullptr), PE_NULL_POINTER);
    // A missing configuration is a matter of state, while a null pe is a bad handle; the two give
    // different codes.
    peh_->hIConfigure = nullptr;
    EXPECT_EQ(PEiConfigureGetPrimaryDisplay(pe_, &out), PE_INVALID_STATE);
    peh_->hIConfigure = config_;
}

}  // namespace
