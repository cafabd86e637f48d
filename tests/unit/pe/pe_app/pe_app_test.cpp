// Creation and deletion of the engine object, its displays and its
// configuration slot.
#include "pe/pe_app/pe_app.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "decoder/bdvd_audio.h"
#include "decoder/standin_audio.h"
#include "decoder/standin_decode.h"
#include "decoder/standin_display.h"
#include "decoder/standin_graphics.h"
#include "pe_fixture.h"

namespace {

using standin::decode::LiveCounts;

// The platform is down and holds nothing the engine made.
void ExpectPlatformDown() {
    // Holds after PEDelete and after a PECreate that failed. The last six checks read globals
    // rather than the handle, because the handle is gone by then; a global left set would name an
    // object that no longer exists.
    EXPECT_FALSE(standin::decode::Platform().up);
    EXPECT_EQ(standin::decode::Live(), LiveCounts{});
    const auto graphics = standin::graphics::LiveObjects();
    EXPECT_FALSE(graphics.directfb);
    EXPECT_EQ(graphics.layers, 0u);
    EXPECT_EQ(WexaDisplay, nullptr);
    EXPECT_EQ(WexaDisplay1, nullptr);
    EXPECT_EQ(WexaDecodeWindowDisplay1, nullptr);
    EXPECT_EQ(pDfb, nullptr);
    EXPECT_EQ(dfb_spu_graphics_layer, nullptr);
    EXPECT_EQ(g_bdvdMutex, 0u);
}

using PeCreateTest = PeTest;

TEST_F(PeCreateTest, BuildsEverythingAndDeleteTakesItAllDown) {
    void* handle = nullptr;
    ASSERT_EQ(PECreate(&handle, PE_ICONFIGURE_VIDEO_FORMAT_HDMI_AUTO), PE_SUCCESS);
    auto* pe = static_cast<tagPEHANDLE*>(handle);
    ASSERT_NE(pe, nullptr);

    EXPECT_TRUE(standin::decode::Platform().up);
    // Comparing the whole list checks two things at once: the platform was initialised exactly
    // once, and in engine mode.
    EXPECT_EQ(standin::decode::Platform().init_modes, std::vector<int>{bdvd_init_engine});
    EXPECT_NE(WexaDisplay, nullptr);
    EXPECT_NE(WexaDisplay1, nullptr);
    const auto window = standin::display::Window(bdvd_decode_window_secondary_display);
    EXPECT_TRUE(window.open);
    EXPECT_EQ(window.display, u32{bdvd_display_secondary});
    // One set carries all the window changes. Layer and restore_flag come out as 0 while visible
    // is still 1, which shows that the settings were read, changed and written back; a zeroed
    // structure would have hidden the window.
    EXPECT_EQ(window.sets, 1u);
    EXPECT_EQ(window.settings.layer, 0u);
    EXPECT_EQ(window.settings.restore_flag, 0u);
    EXPECT_EQ(window.settings.visible, 1u) << "settings not named must go back as read";
    EXPECT_NE(pDfb, nullptr);
    // 256 is the mode for an unset MemoryMode256MB, and PeTest::SetUp unsets that variable before
    // each test.
    EXPECT_EQ(standin::graphics::OpenMode(), 256u);
    EXPECT_NE(pe->pPGLayer, nullptr);
    EXPECT_NE(pe->pIGLayer, nullptr);
    ASSERT_NE(pe->pSPULayer, nullptr);
    // The global is a second name for the handle's layer, not a layer of its own, so deletion has
    // one layer to close but two pointers to account for.
    EXPECT_EQ(dfb_spu_graphics_layer, pe->pSPULayer);
    EXPECT_TRUE(standin::graphics::Layer(bdvd_dfb_ext_layer_subpicture).open);
    EXPECT_NE(pe->semBdvdMutex, 0u);
    // The global holds the same semaphore id as the handle. It has to go back to 0 on deletion, or
    // it would keep naming a deleted semaphore.
    EXPECT_EQ(g_bdvdMutex, pe->semBdvdMutex);
    EXPECT_NE(pe->semEvent, 0u);
    // These parts are not built by PECreate. The configuration slot stays empty until
    // PECreateiConfigure, and the loader capabilities until PESetLoaderCapabilities.
    EXPECT_EQ(pe->hIConfigure, nullptr);
    EXPECT_EQ(pe->hIStreamCtrl, nullptr);
    EXPECT_EQ(pe->pLoaderCaps, nullptr);
    // A null callback is what marks an event slot as free, so a new engine has to start with each
    // slot null.
    for (u32 slot = 0; slot < PE_EVENT_SLOTS; ++slot) EXPECT_EQ(pe->pfnEventCallback[slot], nullptr);

    // The two mutexes start available.
    EXPECT_EQ(OS_SemTakeTrack(pe->semBdvdMutex, 0, __FILE__, __LINE__), 0);
    // Given back at once, so that the calls further down find the mutex available, as they would
    // in normal use.
    EXPECT_EQ(OS_SemGive(pe->semBdvdMutex), 0);
    // The timeout of 0 makes the take return immediately: a mutex created as taken fails the test
    // here instead of hanging it.
    EXPECT_EQ(OS_SemTakeTrack(pe->semEvent, 0, __FILE__, __LINE__), 0);
    EXPECT_EQ(OS_SemGive(pe->semEvent), 0);

    const u32 caps[PE_LOADER_CAPS_WORDS] = {0, 0, 0, 1, 0};
    // Gives the deletion one more allocation to release. The leak check in the fixture's TearDown
    // runs after PEDelete, so a block that stayed behind has a chance to show up there.
    ASSERT_EQ(PESetLoaderCapabilities(pe, caps), PE_SUCCESS);  // freed by PEDelete

    EXPECT_EQ(PEDelete(pe), PE_SUCCESS);
    // Reads what the platform recorded at its last tear-down, so it has to come after the PEDelete
    // that triggers that tear-down.
    ExpectPlatformFoundNothingOpen();
    ExpectPlatformDown();
    EXPECT_EQ(standin::decode::Platform().uninit_calls, 1u);
}

TEST_F(PeCreateTest, OnlyOneEngineAtATime) {
    void* first = nullptr;
    ASSERT_EQ(PECreate(&first, PE_ICONFIGURE_VIDEO_FORMAT_HDMI_AUTO), PE_SUCCESS);
    // Kept to show later that the refused call neither reopened nor replaced the first engine's
    // display.
    bdvd_display* display = WexaDisplay;

    int marker = 0;
    // Starting from a non-null address separates "not written" from "written as null". A refused
    // second engine leaves the value alone, whereas a construction that fails midway writes null,
    // as PeCreateStepTest checks.
    void* second = &marker;
    EXPECT_EQ(PECreate(&second, PE_ICONFIGURE_VIDEO_FORMAT_HDMI_AUTO), PE_FAILURE);
    EXPECT_EQ(second, &marker) << "the out value must stay untouched";
    EXPECT_EQ(WexaDisplay, display);
    // The refusal comes before the platform is touched: there is no second init, and no uninit
    // that would pull the platform away from the engine still running.
    EXPECT_EQ(standin::decode::Platform().init_modes.size(), 1u);
    EXPECT_EQ(standin::decode::Platform().uninit_calls, 0u);

    EXPECT_EQ(PEDelete(first), PE_SUCCESS);
    // Deleting it frees the way for the next one.
    void* third = nullptr;
    ASSERT_EQ(PECreate(&third, PE_ICONFIGURE_VIDEO_FORMAT_HDMI_AUTO), PE_SUCCESS);
    EXPECT_EQ(PEDelete(third), PE_SUCCESS);
}

TEST_F(PeCreateTest, BadArguments) {
    // With nowhere to put the handle, the call gives up before it brings the platform up, so there
    // is nothing to undo.
    EXPECT_EQ(PECreate(nullptr, PE_ICONFIGURE_VIDEO_FORMAT_HDMI_AUTO), PE_FAILURE);
    EXPECT_FALSE(standin::decode::Platform().up);
    EXPECT_EQ(PEDelete(nullptr), PE_INVALID_HANDLE);
}

// ---- a failure at each construction step ---------------------------------------

struct StepFault {
    const char* name;
    // A function rather than a fault armed in advance: PeTest::SetUp resets the faults, so arming
    // has to wait until the test body runs.
    std::function<void()> arm;
    // Only the InitialFormat row provokes its failure through this value, and its arm function is
    // empty for that reason.
    _tagPE_ICONFIGURE_VIDEO_FORMAT format;
    bool createFails;  // else the creation goes on without the missing piece
    // Null where the row expects no particular message; the test then skips the log check.
    const char* logLine;
    // Not called when createFails is set, since there is no engine to look at. Those rows pass
    // NoCheck.
    std::function<void(const tagPEHANDLE&)> check;  // on an engine that was created
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// type. Without it a failing row would be printed as raw bytes.
void PrintTo(const StepFault& c, std::ostream* os) { *os << c.name; }

void NoCheck(const tagPEHANDLE&) {}

// The number given to FailDisplayOpen or FailEngineSemBCreate picks the call that fails, counting
// from 1. FailDisplayOpen(2) hits the secondary display because PECreate opens the primary first;
// if the order of the opens changes, these rows have to change with it.
const StepFault kStepFaults[] = {
    {"HandleMemory", [] { pe_faults::FailEngineMemAlloc(1); }, PE_ICONFIGURE_VIDEO_FORMAT_HDMI_AUTO, true,
     nullptr, NoCheck},
    {"PrimaryDisplay", [] { pe_faults::FailDisplayOpen(1); }, PE_ICONFIGURE_VIDEO_FORMAT_HDMI_AUTO, false,
     "PECreate: bdvd_display_open for primary failed!",
     [](const tagPEHANDLE&) {
         // The two displays are opened independently, so losing the primary does not keep the
         // secondary from opening.
         EXPECT_EQ(WexaDisplay, nullptr);
         EXPECT_NE(WexaDisplay1, nullptr);
     }},
    {"SecondaryDisplay", [] { pe_faults::FailDisplayOpen(2); }, PE_ICONFIGURE_VIDEO_FORMAT_HDMI_AUTO, false,
     "PECreate: bdvd_display_open for secondary failed!",
     [](const tagPEHANDLE&) {
         EXPECT_EQ(WexaDisplay1, nullptr);
         EXPECT_EQ(WexaDecodeWindowDisplay1, nullptr);  // it has no display to open on
         EXPECT_NE(WexaDisplay, nullptr);
     }},
    {"DecodeWindow", [] { pe_faults::FailDecodeWindowOpen(3); }, PE_ICONFIGURE_VIDEO_FORMAT_HDMI_AUTO, false,
     nullptr, [](const tagPEHANDLE&) { EXPECT_EQ(WexaDecodeWindowDisplay1, nullptr); }},
    {"InitialFormat", [] {}, PE_ICONFIGURE_VIDEO_FORMAT_720P_24, true,
     "PECreate: invalid initial format given", NoCheck},
    {"GraphicsExtension", [] { pe_faults::FailDfbOpen(); }, PE_ICONFIGURE_VIDEO_FORMAT_HDMI_AUTO, false,
     "PECreate -- COULD NOT OPEN HDDVD/DVD SPU DISPLAY LAYER!",
     [](const tagPEHANDLE& pe) {
         // The expected message is the same as in the SubpictureLayer row. What tells the two
         // apart is pDfb: without DirectFB there is nothing to open a layer on, so the PG layer is
         // missing as well.
         EXPECT_EQ(pDfb, nullptr);
         EXPECT_EQ(pe.pPGLayer, nullptr);
         EXPECT_EQ(pe.pSPULayer, nullptr);
     }},
    {"PgLayer", [] { pe_faults::FailLayerOpen(bdvd_dfb_ext_layer_pg); }, PE_ICONFIGURE_VIDEO_FORMAT_HDMI_AUTO,
     false, "PECreate -- COULD NOT OPEN PG DISPLAY LAYER!",
     [](const tagPEHANDLE& pe) {
         // A PG layer that cannot be opened does not end the sequence; the IG layer is still
         // opened. The IgLayer row shows the same for the step from IG to subpicture.
         EXPECT_EQ(pe.pPGLayer, nullptr);
         EXPECT_NE(pe.pIGLayer, nullptr);
     }},
    {"IgLayer", [] { pe_faults::FailLayerOpen(bdvd_dfb_ext_layer_ig); }, PE_ICONFIGURE_VIDEO_FORMAT_HDMI_AUTO,
     false, "PECreate -- COULD NOT OPEN IG DISPLAY LAYER!",
     [](const tagPEHANDLE& pe) {
         EXPECT_EQ(pe.pIGLayer, nullptr);
         EXPECT_NE(pe.pSPULayer, nullptr);
     }},
    {"SubpictureLayer", [] { pe_faults::FailLayerOpen(bdvd_dfb_ext_layer_subpicture); },
     PE_ICONFIGURE_VIDEO_FORMAT_HDMI_AUTO, false, "PECreate -- COULD NOT OPEN HDDVD/DVD SPU DISPLAY LAYER!",
     [](const tagPEHANDLE& pe) {
         // Both names of the layer have to stay null, since code that uses the global does not
         // look at the handle.
         EXPECT_EQ(pe.pSPULayer, nullptr);
         EXPECT_EQ(dfb_spu_graphics_layer, nullptr);
     }},
    // The platform mutex is the first semaphore the engine creates, the event mutex the second.
    {"PlatformMutex", [] { pe_faults::FailEngineSemBCreate(1); }, PE_ICONFIGURE_VIDEO_FORMAT_HDMI_AUTO, true,
     nullptr, NoCheck},
    {"EventMutex", [] { pe_faults::FailEngineSemBCreate(2); }, PE_ICONFIGURE_VIDEO_FORMAT_HDMI_AUTO, true,
     nullptr, NoCheck},
};

class PeCreateStepTest : public PeTest, public ::testing::WithParamInterface<StepFault> {};

TEST_P(PeCreateStepTest, FailsCleanlyOrGoesOnWithoutThePiece) {
    const StepFault& step = GetParam();
    // Has to exist before PECreate runs, because the messages being checked are written during the
    // creation.
    LogCapture log;
    step.arm();
    int marker = 0;
    void* handle = &marker;
    const u32 result = PECreate(&handle, step.format);
    // Drops whatever is left of the armed fault. The PECreate at the end of the test must succeed,
    // and a fault still waiting could hit it instead.
    pe_faults::Reset();
    if (step.logLine) {
        EXPECT_TRUE(log.contains(step.logLine)) << log.text();
    }

    if (step.createFails) {
        EXPECT_EQ(result, PE_FAILURE);
        // Null, not &marker: a construction that got under way and failed clears the out value.
        EXPECT_EQ(handle, nullptr);
        // A failed PECreate has to undo the steps already done. For EventMutex that means the
        // displays, the layers and the platform mutex, all of which were set up before the second
        // semaphore failed.
        ExpectPlatformFoundNothingOpen();
        ExpectPlatformDown();
    } else {
        ASSERT_EQ(result, PE_SUCCESS);
        ASSERT_NE(handle, nullptr);
        // These checks stop the test, because the cast below would otherwise treat the int marker
        // as an engine.
        ASSERT_NE(handle, &marker);
        step.check(*static_cast<tagPEHANDLE*>(handle));
        EXPECT_EQ(PEDelete(handle), PE_SUCCESS);
        ExpectPlatformFoundNothingOpen();
        ExpectPlatformDown();
    }
    // The created flag is clear again either way.
    void* next = nullptr;
    // A failed creation must also release the one-engine guard, or later calls to PECreate would
    // be refused as if an engine still existed.
    ASSERT_EQ(PECreate(&next, PE_ICONFIGURE_VIDEO_FORMAT_HDMI_AUTO), PE_SUCCESS);
    EXPECT_EQ(PEDelete(next), PE_SUCCESS);
}

// The row name becomes part of the test name, so it has to be unique in the table and made only of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(EveryStep, PeCreateStepTest, ::testing::ValuesIn(kStepFaults),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- display formats -------------------------------------------------------------

struct DisplayCase {
    const char* name;
    _tagPE_ICONFIGURE_VIDEO_FORMAT initial;
    // False stands for a platform whose display 1 has no component output at open, which leaves
    // the engine nothing to move.
    bool component;  // on display 1 when the engine opens it
    bdvd_video_format_e primary;
    bdvd_video_format_e secondary;
    // True when the component output has to end up on display 2. In the table this is so for the
    // 1080p rows that start with a component output.
    bool componentMoves;
};
void PrintTo(const DisplayCase& c, std::ostream* os) { *os << c.name; }

// The secondary display gets the standard-definition format that suits the primary's rate: 480i
// beside the 24, 30 and 60 Hz formats, 576i beside the 25 and 50 Hz ones, and SECAM beside SECAM.
// For example, 1080P_25 puts 1080p25 on display 1 and 576i on display 2, and since it is 1080p,
// the component output moves to display 2.
const DisplayCase kDisplayCases[] = {
    {"HdmiAutoIs1080i", PE_ICONFIGURE_VIDEO_FORMAT_HDMI_AUTO, true, bdvd_video_format_1080i,
     bdvd_video_format_480i, false},
    {"Pal", PE_ICONFIGURE_VIDEO_FORMAT_PAL, true, bdvd_video_format_576i, bdvd_video_format_576i, false},
    {"Secam", PE_ICONFIGURE_VIDEO_FORMAT_SECAM, true, bdvd_video_format_secam, bdvd_video_format_secam,
     false},
    {"P480", PE_ICONFIGURE_VIDEO_FORMAT_480P, true, bdvd_video_format_480p, bdvd_video_format_480i, false},
    {"P576", PE_ICONFIGURE_VIDEO_FORMAT_576P_25, true, bdvd_video_format_576p, bdvd_video_format_576i, false},
    {"I1080_50", PE_ICONFIGURE_VIDEO_FORMAT_1080I_25, true, bdvd_video_format_1080i50, bdvd_video_format_576i,
     false},
    {"P720", PE_ICONFIGURE_VIDEO_FORMAT_720P, true, bdvd_video_format_720p, bdvd_video_format_480i, false},
    {"P720_50", PE_ICONFIGURE_VIDEO_FORMAT_720P_50, true, bdvd_video_format_720p50, bdvd_video_format_576i,
     false},
    {"P1080_60", PE_ICONFIGURE_VIDEO_FORMAT_1080P, true, bdvd_video_format_1080p60, bdvd_video_format_480i,
     true},
    {"P1080_60NoComponent", PE_ICONFIGURE_VIDEO_FORMAT_1080P, false, bdvd_video_format_1080p60,
     bdvd_video_format_480i, false},
    {"P1080_24", PE_ICONFIGURE_VIDEO_FORMAT_1080P_24, true, bdvd_video_format_1080p24, bdvd_video_format_480i,
     true},
    {"P1080_30", PE_ICONFIGURE_VIDEO_FORMAT_1080P_29_97, true, bdvd_video_format_1080p30,
     bdvd_video_format_480i, true},
    {"P1080_25", PE_ICONFIGURE_VIDEO_FORMAT_1080P_25, true, bdvd_video_format_1080p25, bdvd_video_format_576i,
     true},
    {"P1080_50", PE_ICONFIGURE_VIDEO_FORMAT_1080P_50, true, bdvd_video_format_1080p50, bdvd_video_format_576i,
     true},
};

class PeDisplayFormatTest : public PeTest, public ::testing::WithParamInterface<DisplayCase> {};

TEST_P(PeDisplayFormatTest, BothDisplaysFollowTheInitialFormat) {
    const DisplayCase& c = GetParam();
    LogCapture log;
    // Must precede PECreate, as it takes effect when the primary display is opened. Composite and
    // S-video start on display 1 in each row, so finding them on display 2 afterwards proves that
    // the engine moved them.
    pe_faults::OutputsOnPrimaryAtOpen(c.component, true, true);
    void* handle = nullptr;
    ASSERT_EQ(PECreate(&handle, c.initial), PE_SUCCESS) << log.text();
    const auto put = pe_faults::OutputsPut();
    // With a null pointer here the composite checks below would hold even if nothing had been
    // moved, as null would be compared with null.
    ASSERT_NE(put.composite, nullptr);

    const auto d1 = standin::display::Display(bdvd_display_primary);
    const auto d2 = standin::display::Display(bdvd_display_secondary);
    EXPECT_EQ(d1.settings.format, c.primary);
    EXPECT_EQ(d2.settings.format, c.secondary);
    // The final settings alone would not reveal a set that was turned down on the way and then
    // repeated, so the refusals are counted too.
    EXPECT_EQ(d1.refused + d2.refused, 0u) << log.text();
    // Composite and S-video always go to the secondary display.
    EXPECT_EQ(d1.settings.composite, nullptr);
    EXPECT_EQ(d1.settings.svideo, nullptr);
    EXPECT_EQ(d2.settings.composite, put.composite);
    EXPECT_EQ(d2.settings.svideo, put.svideo);
    // The component output is expected on one display and null on the other, so an output left
    // connected to both fails the test just like one that was lost.
    const void* componentOn1 = c.componentMoves ? nullptr : put.component;
    const void* componentOn2 = c.componentMoves ? put.component : nullptr;
    EXPECT_EQ(d1.settings.component, componentOn1);
    EXPECT_EQ(d2.settings.component, componentOn2);
    // The short text matches the failure messages of both displays, bdvd_display0_set and
    // bdvd_display1_set.
    EXPECT_FALSE(log.contains("set failed"));
    // The other numbers in this line come from the enums, but for HDMI_AUTO the engine logs 9,
    // which is written out here and has to be kept in step by hand.
    EXPECT_TRUE(
        log.contains("PECreate: initialFormat is " +
                     std::to_string(c.initial == PE_ICONFIGURE_VIDEO_FORMAT_HDMI_AUTO ? 9 : c.initial) +
                     ", disp0.format is " + std::to_string(c.primary)))
        << log.text();
    EXPECT_EQ(PEDelete(handle), PE_SUCCESS);
}

INSTANTIATE_TEST_SUITE_P(Formats, PeDisplayFormatTest, ::testing::ValuesIn(kDisplayCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PeCreateTest, InvalidFormatLeavesBothDisplaysAsThePlatformHasThem) {
    pe_faults::OutputsOnPrimaryAtOpen(true, true, true);
    // Taken before the creation, so that the check below counts only the sets made during it.
    const auto before = standin::display::DisplaySets().size();
    void* handle = nullptr;
    // INVALID is accepted and means that no format is applied. A value such as
    // PE_ICONFIGURE_VIDEO_FORMAT_720P_24 makes the creation fail instead, as the InitialFormat row
    // shows.
    ASSERT_EQ(PECreate(&handle, PE_ICONFIGURE_VIDEO_FORMAT_INVALID), PE_SUCCESS);
    // Only the set that put the outputs on display 1.
    EXPECT_EQ(standin::display::DisplaySets().size(), before + 1);
    const auto d1 = standin::display::Display(bdvd_display_primary);
    // HDMI_AUTO also leads to 1080i, so this value proves little by itself. The set count above
    // and the untouched secondary display below show that the engine chose no format.
    EXPECT_EQ(d1.settings.format, bdvd_video_format_1080i);
    EXPECT_NE(d1.settings.composite, nullptr);
    EXPECT_NE(d1.settings.component, nullptr);
    EXPECT_EQ(standin::display::Display(bdvd_display_secondary).sets, 0u);
    EXPECT_EQ(PEDelete(handle), PE_SUCCESS);
}

TEST_F(PeCreateTest, DisplaySetFailuresAreLoggedAndTheCreationGoesOn) {
    LogCapture log;
    // With the primary display not opened, the set on it has to fail, while the set on the
    // secondary can still work. The fault counts displays from 1, the log messages from 0.
    pe_faults::FailDisplayOpen(1);
    void* handle = nullptr;
    ASSERT_EQ(PECreate(&handle, PE_ICONFIGURE_VIDEO_FORMAT_1080I), PE_SUCCESS);
    EXPECT_TRUE(log.contains("bdvd_display0_set failed"));
    EXPECT_FALSE(log.contains("bdvd_display1_set failed"));
    EXPECT_EQ(standin::display::Display(bdvd_display_secondary).settings.format, bdvd_video_format_480i);
    EXPECT_EQ(PEDelete(handle), PE_SUCCESS);
}

struct MemoryModeCase {
    const char* name;
    bool set;
    u32 mode;
};
void PrintTo(const MemoryModeCase& c, std::ostream* os) { *os << c.name; }

class PeGraphicsMemoryTest : public PeTest, public ::testing::WithParamInterface<MemoryModeCase> {};

TEST_P(PeGraphicsMemoryTest, GraphicsExtensionModeFollowsTheSwitch) {
    if (GetParam().set) {
        // Has to be set before PECreate, which opens DirectFB and thereby fixes the mode. The
        // fixture's TearDown unsets it again, so the order of the cases does not matter.
        ASSERT_EQ(EnvSet("MemoryMode256MB", "1"), 0);
    }
    void* handle = nullptr;
    ASSERT_EQ(PECreate(&handle, PE_ICONFIGURE_VIDEO_FORMAT_HDMI_AUTO), PE_SUCCESS);
    EXPECT_EQ(standin::graphics::OpenMode(), GetParam().mode);
    EXPECT_EQ(PEDelete(handle), PE_SUCCESS);
}

// Mind the direction: the mode is 256 with the variable unset and 12 with it set.
INSTANTIATE_TEST_SUITE_P(Switch, PeGraphicsMemoryTest,
                         ::testing::Values(MemoryModeCase{"Unset", false, 256},
                                           MemoryModeCase{"Set", true, 12}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the configuration slot ------------------------------------------------------

using PeConfigureTest = PeEngineTest;

TEST_F(PeConfigureTest, CreateAndDeleteTheConfigurationHandle) {
    // Puts a counting double in place of the real configuration, so that the test sees only how
    // the engine handles its slot.
    pe_faults::ConfigureDouble(true);
    ASSERT_EQ(PECreateiConfigure(pe_), PE_SUCCESS);
    ASSERT_NE(pe_->hIConfigure, nullptr);
    EXPECT_EQ(pe_->hIConfigure->pe, pe_);

    // The real configuration opens the audio outputs itself. With the double in its place the test
    // does so, to give the deletion something to close.
    bdvd_audio_output_open_settings audio{};
    ASSERT_EQ(bdvd_audio_output_get_default_config(&audio.config), bdvd_ok);
    ASSERT_EQ(bdvd_audio_output_open(&audio), bdvd_ok);

    EXPECT_EQ(PEDeleteiConfigure(pe_), PE_SUCCESS);
    EXPECT_EQ(pe_->hIConfigure, nullptr);
    EXPECT_EQ(pe_faults::ConfigureDoubleCounts().deletes, 1u);
    EXPECT_FALSE(standin::audio::OutputsOpen());
}

TEST_F(PeConfigureTest, DeleteWithoutAHandleStillClosesTheAudioOutputs) {
    pe_faults::ConfigureDouble(true);
    bdvd_audio_output_open_settings audio{};
    ASSERT_EQ(bdvd_audio_output_get_default_config(&audio.config), bdvd_ok);
    ASSERT_EQ(bdvd_audio_output_open(&audio), bdvd_ok);
    // An empty slot is no error: the configuration's own delete is skipped, hence the count of 0,
    // but the audio outputs are closed all the same.
    EXPECT_EQ(PEDeleteiConfigure(pe_), PE_SUCCESS);
    EXPECT_EQ(pe_faults::ConfigureDoubleCounts().deletes, 0u);
    EXPECT_FALSE(standin::audio::OutputsOpen());
}

TEST_F(PeConfigureTest, AFailedCreationLeavesTheSlotEmpty) {
    pe_faults::ConfigureDouble(true, /*fail=*/true);
    EXPECT_EQ(PECreateiConfigure(pe_), PE_FAILURE);
    // A slot that kept a half-built configuration would lead a later PEDeleteiConfigure to delete
    // it.
    EXPECT_EQ(pe_->hIConfigure, nullptr);
}

TEST_F(PeConfigureTest, TheRealConfigurationHangsOffTheEngineUntilDeleted) {
    OS_ACCOUNTING before{};
    // The fixture has already created the engine, so this baseline includes the engine's own
    // objects and the later differences belong to the configuration alone.
    OS_GetAccounting(&before);
    ASSERT_EQ(PECreateiConfigure(pe_), PE_SUCCESS);
    ASSERT_NE(pe_->hIConfigure, nullptr);
    EXPECT_EQ(pe_->hIConfigure->pe, pe_);
    EXPECT_TRUE(standin::audio::OutputsOpen()) << "the configuration opens the audio outputs";
    OS_ACCOUNTING up{};
    OS_GetAccounting(&up);
    EXPECT_GT(up.tasks, before.tasks) << "the configuration runs tasks of its own";

    EXPECT_EQ(PEDeleteiConfigure(pe_), PE_SUCCESS);
    EXPECT_EQ(pe_->hIConfigure, nullptr);
    EXPECT_FALSE(standin::audio::OutputsOpen());
    OS_ACCOUNTING down{};
    OS_GetAccounting(&down);
    // Exact equality, read straight after the call returns: the tasks must have ended and their
    // objects been released by then, not some time later.
    EXPECT_EQ(down.tasks, before.tasks);
    EXPECT_EQ(down.semaphores, before.semaphores);
    EXPECT_EQ(down.queues, before.queues);
    EXPECT_EQ(down.timers, before.timers);
    EXPECT_EQ(down.allocations, before.allocations);
}

TEST_F(PeConfigureTest, AFailedRealCreationLeavesTheSlotEmpty) {
    // The engine's own two semaphores were created in SetUp, before the fault was armed, so the
    // count starts with the configuration.
    pe_faults::FailEngineSemBCreate(1);  // the configuration's first semaphore
    EXPECT_EQ(PECreateiConfigure(pe_), PE_FAILURE);
    EXPECT_EQ(pe_->hIConfigure, nullptr);
    EXPECT_EQ(PEDeleteiConfigure(pe_), PE_SUCCESS);
}

TEST_F(PeConfigureTest, NullHandles) {
    // A null handle gets its own code, distinct from the PE_FAILURE of a creation that was tried
    // and failed.
    EXPECT_EQ(PECreateiConfigure(nullptr), PE_INVALID_HANDLE);
    EXPECT_EQ(PEDeleteiConfigure(nullptr), PE_INVALID_HANDLE);
}

}  // namespace
