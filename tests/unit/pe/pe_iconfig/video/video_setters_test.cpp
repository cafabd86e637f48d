// The setter family: argument checks in their order, what is stored, and the
// rule that an unchanged value returns 0 without re-configuring.
#include <gtest/gtest.h>

#include <vector>

#include "video_fixture.h"

namespace {

struct SetterCase {
    const char* name;
    u32 (*set)(void* pe, u32 value);
    u32 tagICONFIGUREHANDLE::*field;
    std::vector<u32> rejected;
    std::vector<u32> stored;  // accepted, including values the selection cannot use
};

void PrintTo(const SetterCase& c, std::ostream* os) { *os << c.name; }

const SetterCase kSetters[] = {
    {"PEiConfigureSetVideoOutput", [](void* pe, u32 v) { return PEiConfigureSetVideoOutput(pe, v); },
     &tagICONFIGUREHANDLE::videoFormat, {23, 24, 0x7FFFFFFF}, {15, 0, 22, 0xFFFFFFFF}},
    {"PEiConfigureSetTVType", [](void* pe, u32 v) { return PEiConfigureSetTVType(pe, v); },
     &tagICONFIGUREHANDLE::tvType, {6, 7, 0x7FFFFFFF}, {5, 2, 0xFFFFFFFF}},
    {"PEiConfigureSetColorSpace", [](void* pe, u32 v) { return PEiConfigureSetColorSpace(pe, v); },
     &tagICONFIGUREHANDLE::colorSpace, {3}, {0, 1, 4, 0xFFFFFFFF}},
    {"PEiConfigureSetColorDepth", [](void* pe, u32 v) { return PEiConfigureSetColorDepth(pe, v); },
     &tagICONFIGUREHANDLE::colorDepth, {3}, {0, 1, 7}},
    {"PEiConfigureSetComponentColorSpace",
     [](void* pe, u32 v) { return PEiConfigureSetComponentColorSpace(pe, v); },
     &tagICONFIGUREHANDLE::componentColorSpace, {2, 3}, {0, 4}},
    {"PEiConfigureSetFilmMode", [](void* pe, u32 v) { return PEiConfigureSetFilmMode(pe, v); },
     &tagICONFIGUREHANDLE::filmMode, {}, {1, 0xFFFFFFFF}},
    {"PEiConfigureSetAspectRatio", [](void* pe, u32 v) { return PEiConfigureSetAspectRatio(pe, v, 0); },
     &tagICONFIGUREHANDLE::aspectRatio, {12, 13, 0x7FFFFFFF}, {3, 11, 0xFFFFFFFF}},
};

class SetterTest : public VideoConfigTest, public ::testing::WithParamInterface<SetterCase> {};

TEST_P(SetterTest, HandleChecksComeFirstThenTheValueThenTheConfiguration) {
    const SetterCase& c = GetParam();
    const u32 valid = c.stored.front();
    EXPECT_EQ(c.set(nullptr, valid), PE_INVALID_HANDLE);
    if (!c.rejected.empty()) {
        EXPECT_EQ(c.set(nullptr, c.rejected.front()), PE_INVALID_HANDLE);
    }

    Pe()->hIConfigure = nullptr;
    if (!c.rejected.empty()) {
        EXPECT_EQ(c.set(pe_, c.rejected.front()), PE_INVALID_PARAM);
    }
    EXPECT_EQ(c.set(pe_, valid), PE_INVALID_STATE);
    Pe()->hIConfigure = h_;
}

TEST_P(SetterTest, RejectedValuesChangeNothing) {
    const SetterCase& c = GetParam();
    const u32 before = h_->*c.field;
    for (u32 value : c.rejected) {
        LogCapture log;
        EXPECT_EQ(c.set(pe_, value), PE_INVALID_PARAM) << value;
        EXPECT_EQ(h_->*c.field, before);
        EXPECT_EQ(h_->videoSettingsChanged, 0u);
        EXPECT_FALSE(Reconfigured(log, c.name));
        EXPECT_TRUE(log.contains(c.name));
    }
}

TEST_P(SetterTest, AChangedValueIsStoredAndReconfiguresUnderTheSettersName) {
    const SetterCase& c = GetParam();
    for (u32 value : c.stored) {
        h_->videoSettingsChanged = 0;
        h_->*c.field = value + 1;  // differs from what is set
        LogCapture log;
        EXPECT_EQ(c.set(pe_, value), PE_SUCCESS) << value;
        EXPECT_EQ(h_->*c.field, value);
        EXPECT_EQ(h_->videoSettingsChanged, 1u);
        EXPECT_TRUE(Reconfigured(log, c.name)) << value;
    }
}

TEST_P(SetterTest, AnUnchangedValueReturnsAtOnceWithoutTouchingThePlatform) {
    const SetterCase& c = GetParam();
    const u32 value = c.stored.front();
    h_->*c.field = value;
    h_->requestedAspectRatio = value;
    const auto setsBefore = standin::display::DisplaySets().size();
    const auto hdmiBefore = standin::hdmi::Settings();
    LogCapture log;
    EXPECT_EQ(c.set(pe_, value), PE_SUCCESS);
    EXPECT_EQ(h_->videoSettingsChanged, 0u);
    EXPECT_FALSE(Reconfigured(log, c.name));
    EXPECT_EQ(standin::display::DisplaySets().size(), setsBefore);
    EXPECT_EQ(standin::hdmi::Settings().hotplug, hdmiBefore.hotplug);
}

TEST_P(SetterTest, TheResultIsTheReconfigurationsResult) {
    const SetterCase& c = GetParam();
    // The re-configuration refuses to run without the secondary display.
    g_awaitingFirstPlaneVisible.store(0);
    bdvd_display* secondary = WexaDisplay1;
    WexaDisplay1 = nullptr;
    h_->*c.field = c.stored.front() + 1;
    const u32 result = c.set(pe_, c.stored.front());
    WexaDisplay1 = secondary;
    EXPECT_EQ(result, PE_INVALID_STATE);
    EXPECT_EQ(h_->*c.field, c.stored.front());
}

INSTANTIATE_TEST_SUITE_P(Family, SetterTest, ::testing::ValuesIn(kSetters),
                         [](const auto& info) { return std::string(info.param.name).substr(11); });

// ---- the setters with their own rules -----------------------------------------

using AspectRatioTest = VideoConfigTest;

TEST_F(AspectRatioTest, ADeferredRequestIsOnlyRecordedUntilThePresentationStart) {
    LogCapture log;
    EXPECT_EQ(PEiConfigureSetAspectRatio(pe_, PE_ICONFIGURE_ASPECT_RATIO_16X9, 1), PE_SUCCESS);
    EXPECT_EQ(h_->requestedAspectRatio, PE_ICONFIGURE_ASPECT_RATIO_16X9);
    EXPECT_EQ(h_->aspectRatio, PE_ICONFIGURE_ASPECT_RATIO_4X3_PANSCAN);
    EXPECT_EQ(h_->videoSettingsChanged, 0u);
    EXPECT_FALSE(Reconfigured(log, "PEiConfigureSetAspectRatio"));

    // The getter already answers with the request (a 16:9 setting is kept on
    // any output).
    _tagPE_ICONFIGURE_ASPECT_RATIO reported = 0;
    EXPECT_EQ(PEiConfigureGetAspectRatio(pe_, &reported), PE_SUCCESS);
    EXPECT_EQ(reported, PE_ICONFIGURE_ASPECT_RATIO_16X9);
}

TEST_F(AspectRatioTest, AnImmediateRequestEqualToTheAppliedOneStillUpdatesTheRequest) {
    h_->requestedAspectRatio = PE_ICONFIGURE_ASPECT_RATIO_16X9;  // an earlier deferred request
    LogCapture log;
    EXPECT_EQ(PEiConfigureSetAspectRatio(pe_, PE_ICONFIGURE_ASPECT_RATIO_4X3_PANSCAN, 0), PE_SUCCESS);
    EXPECT_EQ(h_->requestedAspectRatio, PE_ICONFIGURE_ASPECT_RATIO_4X3_PANSCAN);
    EXPECT_FALSE(Reconfigured(log, "PEiConfigureSetAspectRatio"));
}

using AnalogVideoTest = VideoConfigTest;

TEST_F(AnalogVideoTest, DisablingSetsAllThreeFlagsAndReconfiguresOnce) {
    LogCapture log;
    EXPECT_EQ(PEiConfigureEnableAnalogVideo(pe_, 0), PE_SUCCESS);
    EXPECT_EQ(h_->compositeDisabled, 1u);
    EXPECT_EQ(h_->svideoDisabled, 1u);
    EXPECT_EQ(h_->componentDisabled, 1u);
    EXPECT_EQ(h_->videoSettingsChanged, 1u);
    EXPECT_TRUE(Reconfigured(log, "PEiConfigureEnableAnalogVideo"));

    h_->videoSettingsChanged = 0;
    log.clear();
    EXPECT_EQ(PEiConfigureEnableAnalogVideo(pe_, 0), PE_SUCCESS);
    EXPECT_EQ(h_->videoSettingsChanged, 0u);
    EXPECT_FALSE(Reconfigured(log, "PEiConfigureEnableAnalogVideo"));

    // Any one flag out of line counts as a change, and enabling clears all.
    h_->svideoDisabled = 0;
    EXPECT_EQ(PEiConfigureEnableAnalogVideo(pe_, 7), PE_SUCCESS);
    EXPECT_EQ(h_->compositeDisabled + h_->svideoDisabled + h_->componentDisabled, 0u);
    EXPECT_EQ(h_->videoSettingsChanged, 1u);
}

TEST_F(AnalogVideoTest, AMissingMainDisplayIsCheckedBeforeTheHandles) {
    bdvd_display* primary = WexaDisplay;
    WexaDisplay = nullptr;
    EXPECT_EQ(PEiConfigureEnableAnalogVideo(nullptr, 1), PE_NULL_POINTER);
    EXPECT_EQ(PEiConfigureEnableAnalogVideo(pe_, 0), PE_NULL_POINTER);
    WexaDisplay = primary;
    EXPECT_EQ(h_->compositeDisabled, 0u);
    EXPECT_EQ(PEiConfigureEnableAnalogVideo(nullptr, 1), PE_INVALID_HANDLE);
    Pe()->hIConfigure = nullptr;
    EXPECT_EQ(PEiConfigureEnableAnalogVideo(pe_, 1), PE_INVALID_STATE);
    Pe()->hIConfigure = h_;
}

using StoredOnlyTest = VideoConfigTest;

TEST_F(StoredOnlyTest, OsdModeAndSourceAspectAreStoredWithoutReconfiguring) {
    LogCapture log;
    EXPECT_EQ(XXPEiConfigureSetOSDMode(pe_, 1), PE_SUCCESS);
    EXPECT_EQ(peSetSrcAspectRatio(pe_, 3), PE_SUCCESS);
    EXPECT_EQ(h_->osdMode, 1u);
    EXPECT_EQ(h_->srcAspectRatio, 3);
    EXPECT_EQ(h_->videoSettingsChanged, 0u);
    EXPECT_FALSE(log.contains("ENTER (caller is"));

    int osd = 0;
    EXPECT_EQ(XXPEiConfigureGetOSDMode(pe_, &osd), PE_SUCCESS);
    EXPECT_EQ(osd, 1);

    EXPECT_EQ(XXPEiConfigureSetOSDMode(nullptr, 0), PE_INVALID_HANDLE);
    EXPECT_EQ(peSetSrcAspectRatio(nullptr, 0), PE_INVALID_HANDLE);
    Pe()->hIConfigure = nullptr;
    EXPECT_EQ(XXPEiConfigureSetOSDMode(pe_, 0), PE_INVALID_STATE);
    EXPECT_EQ(peSetSrcAspectRatio(pe_, 0), PE_INVALID_STATE);
    Pe()->hIConfigure = h_;
}

// ---- plain getters ----------------------------------------------------------------

struct GetterCase {
    const char* name;
    u32 (*get)(void* pe, u32* out);
    u32 tagICONFIGUREHANDLE::*field;
};

const GetterCase kGetters[] = {
    {"SrcVideoFormat", [](void* pe, u32* o) { return PEiConfigureGetSrcVideoFormat(pe, o); },
     &tagICONFIGUREHANDLE::srcVideoFormat},
    {"TVType", [](void* pe, u32* o) { return PEiConfigureGetTVType(pe, o); }, &tagICONFIGUREHANDLE::tvType},
    {"ColorSpace", [](void* pe, u32* o) { return PEiConfigureGetColorSpace(pe, o); },
     &tagICONFIGUREHANDLE::colorSpace},
    {"ColorDepth", [](void* pe, u32* o) { return PEiConfigureGetColorDepth(pe, o); },
     &tagICONFIGUREHANDLE::colorDepth},
    {"ComponentColorSpace", [](void* pe, u32* o) { return PEiConfigureGetComponentColorSpace(pe, o); },
     &tagICONFIGUREHANDLE::componentColorSpace},
    {"FilmMode", [](void* pe, u32* o) { return PEiConfigureGetFilmMode(pe, o); }, &tagICONFIGUREHANDLE::filmMode},
};

class GetterTest : public VideoConfigTest, public ::testing::WithParamInterface<GetterCase> {};

TEST_P(GetterTest, CopiesTheStoredFieldAfterTheHandleChecks) {
    const GetterCase& c = GetParam();
    h_->*c.field = 0xFFFFFFFF;  // stored as given, even where the selection cannot use it
    u32 out = 0;
    EXPECT_EQ(c.get(pe_, &out), PE_SUCCESS);
    EXPECT_EQ(out, 0xFFFFFFFFu);

    EXPECT_EQ(c.get(nullptr, &out), PE_INVALID_HANDLE);
    EXPECT_EQ(c.get(pe_, nullptr), PE_NULL_POINTER);
    Pe()->hIConfigure = nullptr;
    EXPECT_EQ(c.get(pe_, &out), PE_INVALID_STATE);
    Pe()->hIConfigure = h_;
}

INSTANTIATE_TEST_SUITE_P(Plain, GetterTest, ::testing::ValuesIn(kGetters),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
