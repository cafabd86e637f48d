// Initialisation and un-initialisation of the BD-ROM application: a failure
// at any step deletes everything made so far and leaves a later
// initialisation free to succeed; the refusals; the initial output mode.
#include <gtest/gtest.h>

#include "app_doubles.h"
#include "core/bdrom/bdromapp/bdromapp.h"
#include "core/bdrom/bdromapp/bdromapp_internal.h"
#include "core/bdrom/playctrl/registers/pbc_registers.h"
#include "recorders/log_capture.h"

namespace {

// Stand-ins for the engine's handles: the application only passes them on.
int gReader;
int gEngine;
// Both handles point at real objects, so they pass the null check, and they differ, so a test can
// tell from bdromAppPEHandle that the engine and not the reader was kept.
void* const kReader = &gReader;
void* const kEngine = &gEngine;

// A filter for CallsOf: bare names, without the parentheses and arguments that the noted calls
// carry. Calls outside this set, such as the capability queries, drop out of the comparison.
const std::vector<std::string> kLifecycle = {
    "IndexCreate", "MvObjCreate", "SOUNDDBCreate", "MPLSCreate", "ClpInfoMgrCreate", "ModMgrCreate",
    "IndexDelete", "MvObjDelete", "SOUNDDBDelete", "MPLSDelete", "ClpInfoMgrDelete", "ModMgrDelete"};
// Full call texts this time, compared as they stand with what CallsOf returns. The order is the
// exact reverse of creation, so each object goes before those made ahead of it.
const std::vector<std::string> kDeletes = {"ModMgrDelete()",  "ClpInfoMgrDelete()", "MPLSDelete()",
                                           "SOUNDDBDelete()", "MvObjDelete()",      "IndexDelete()"};

// The application's state outlives a test, so TearDown un-initialises whatever a test left up;
// otherwise the next test's Init would be refused with -1. Tests that end un-initialised skip that
// step.
class AppInit : public ::testing::Test {
protected:
    void SetUp() override { appdoubles::Reset(); }
    void TearDown() override {
        if (bdromapp::Initialized()) {
            EXPECT_EQ(BDROMAppUnInitialize(), 0);
        }
    }
    static i32 Init(u8 bdj = 1) { return BDROMAppInitialize(nullptr, kReader, kEngine, bdj, 0x130240); }
};

// One way for initialisation to fail. The call serves three times: as the name told to Fail, as
// the prefix looked for among the noted calls, and as the test's name suffix, so it must be unique
// and a valid identifier.
struct FailingStep {
    const char* call;
    const char* line;
};

// Every step that fails the initialisation, with the line naming it.
const FailingStep kFailingSteps[] = {
    {"IndexCreate", "BDROMAppInitialize: Failed to create index database"},
    {"MvObjCreate", "BDROMAppInitialize: Failed to create mobj database"},
    {"MPLSCreate", "BDROMAppInitialize: Failed to create mpls database"},
    {"ClpInfoMgrCreate", "BDROMAppInitialize: Failed to create clip info database"},
    {"ModMgrCreate", "BDROMAppInitialize: Failed to create mod mgr"},
    {"PEiConfigureGetVideoCapability", "failed to get video capabilites!"},
    {"PEiConfigureGetAudioCapability", "failed to get audio capabilites!"},
    {"PEiConfigureGetSurroundCapability", "failed to get audio stereo capabilites!"},
    {"PEiConfigureGetTextSTCapability", "failed to get textst capabilites!"},
    {"PEiConfigureGetPlayer3DCapability", "failed to get player 3d capabilites!"},
    {"ModMgrConfigVideoCapability", "failed to set video capabilites!"},
    {"ModMgrConfigAudioCapability", "failed to set audio capabilites!"},
    {"ModMgrConfigTextSTCapability", "failed to set textst capabilites!"},
    {"ModMgrConfigPlayer3DCapability", "failed to set player 3d capabilites!"},
    {"ModMgrConfigPlayerVersion", "failed to set player version!"},
    {"PEiConfigureGetDisplay3DCapability", "failed to get display 3d capabilites!"},
    {"PEiConfigureGetDisplayMaxHorizontalSize", "failed to get max 3d horizontal size!"},
    {"ModMgrConfigDisplay3DCapability", "failed to set display 3d capabilites!"},
    {"IndexGetAppInfoBDMV", "BDROMAppInitialize: Failed to get index db"},
};

class AppInitFailure : public AppInit, public ::testing::WithParamInterface<FailingStep> {};

// Fails one step, checks the unwinding, then initialises again in the same process. The second
// half catches leftovers that the state checks alone would miss.
TEST_P(AppInitFailure, UnwindsEverythingAndALaterInitialisationSucceeds) {
    const FailingStep& step = GetParam();
    appdoubles::Fail(step.call);
    LogCapture log;
    EXPECT_EQ(Init(), -1);
    EXPECT_TRUE(log.contains(step.line)) << log.text();
    EXPECT_FALSE(bdromapp::Initialized());
    EXPECT_EQ(bdromAppPEHandle, nullptr);

    // The six deletes, module manager first, come last, whatever was made.
    const std::vector<std::string> calls = appdoubles::CallsOf(kLifecycle);
    // Stops the test when fewer than six calls were noted, because the next line steps back six
    // places from the end and would otherwise leave the vector.
    ASSERT_GE(calls.size(), kDeletes.size());
    EXPECT_EQ(std::vector<std::string>(calls.end() - kDeletes.size(), calls.end()), kDeletes);
    // The parenthesis closes the name, so a longer name that merely begins with it doesn't match;
    // rfind with position 0 then tests for a prefix only.
    const std::string failed = std::string(step.call) + "(";
    bool stepReached = false;
    for (const std::string& c : appdoubles::Calls()) stepReached = stepReached || c.rfind(failed, 0) == 0;
    // Without this check, a failure at some earlier step would also give -1 and the same six
    // deletes.
    EXPECT_TRUE(stepReached) << step.call;

    // Nothing of the failed attempt is left to refuse a second one.
    appdoubles::Reset();
    // The first attempt's lines go, so the search for "already" below sees only the second
    // attempt.
    log.clear();
    EXPECT_EQ(Init(), 0) << log.text();
    EXPECT_TRUE(bdromapp::Initialized());
    EXPECT_FALSE(log.contains("already")) << log.text();
}

INSTANTIATE_TEST_SUITE_P(Steps, AppInitFailure, ::testing::ValuesIn(kFailingSteps),
                         [](const auto& info) { return std::string(info.param.call); });

// Passing 0 instead of the default 1 shows that the argument reaches the module manager: the last
// creation is noted as ModMgrCreate(0).
TEST_F(AppInit, BuildsInOrderAndTearsDownModuleManagerFirst) {
    LogCapture log;
    ASSERT_EQ(Init(0), 0) << log.text();
    EXPECT_TRUE(bdromapp::Initialized());
    EXPECT_EQ(bdromAppPEHandle, kEngine);
    const std::vector<std::string> made = {"IndexCreate()", "MvObjCreate()",      "SOUNDDBCreate()",
                                           "MPLSCreate()",  "ClpInfoMgrCreate()", "ModMgrCreate(0)"};
    EXPECT_EQ(appdoubles::CallsOf(kLifecycle), made);

    // Forgets the creations, so the lifecycle list compared below holds the deletes alone.
    appdoubles::Reset();
    EXPECT_EQ(BDROMAppUnInitialize(), 0);
    EXPECT_FALSE(bdromapp::Initialized());
    EXPECT_EQ(bdromAppPEHandle, nullptr);
    EXPECT_EQ(appdoubles::CallsOf(kLifecycle), kDeletes);
    // Every delete found its object: none reports a missing one.
    EXPECT_FALSE(log.contains("ModMgrDelete: Not created")) << log.text();
}

// The one creation that may fail without ending the initialisation, which is why it is absent from
// kFailingSteps.
TEST_F(AppInit, SoundDatabaseFailureIsOnlyLogged) {
    appdoubles::Fail("SOUNDDBCreate");
    LogCapture log;
    EXPECT_EQ(Init(), 0);
    EXPECT_TRUE(log.contains("BDROMAppInitialize: Failed to create sound database")) << log.text();
    EXPECT_TRUE(bdromapp::Initialized());
}

TEST_F(AppInit, SecondInitialisationIsRefusedAndTouchesNothing) {
    ASSERT_EQ(Init(), 0);
    // Drops the calls of the successful first initialisation; anything noted after this belongs to
    // the refused one.
    appdoubles::Reset();
    LogCapture log;
    EXPECT_EQ(Init(), -1);
    EXPECT_TRUE(log.contains("BDROMAppInitialize: BDROM app already initialized")) << log.text();
    EXPECT_TRUE(appdoubles::Calls().empty());
    EXPECT_TRUE(bdromapp::Initialized());
}

// Either handle missing, or both, gives -2, distinct from the -1 of a failed step or a repeated
// initialisation.
TEST_F(AppInit, NullHandlesAreRefusedBeforeAnythingIsMade) {
    for (const auto& [reader, engine] :
         {std::pair{static_cast<void*>(nullptr), kEngine}, std::pair{kReader, static_cast<void*>(nullptr)},
          std::pair{static_cast<void*>(nullptr), static_cast<void*>(nullptr)}}) {
        // A capture for each round, so one round's line can't satisfy the next.
        LogCapture log;
        EXPECT_EQ(BDROMAppInitialize(nullptr, reader, engine, 1, 0x130240), -2);
        EXPECT_TRUE(log.contains("BDROMAppInitialize: NULL PARAMETER")) << log.text();
    }
    EXPECT_TRUE(appdoubles::Calls().empty());
    EXPECT_FALSE(bdromapp::Initialized());
}

TEST_F(AppInit, UnInitialiseWithoutInitialisationIsRefused) {
    LogCapture log;
    EXPECT_EQ(BDROMAppUnInitialize(), -1);
    EXPECT_TRUE(log.contains("BDROMAppUnInitialize: BDROM app not initialized")) << log.text();
    EXPECT_TRUE(appdoubles::Calls().empty());
}

// One display mask and disc preference, with the single call expected from them.
struct OutputModeCase {
    u32 display3D;  // the display's mask; PSR 23 bit 0 follows its bit 1
    u32 preference;
    const char* call;
};

// The mode is 1 only when both conditions hold. Mask 0x3 has bit 1 set, so preference 1 gives (1,
// 1) and preference 0 gives (0, 1); mask 0x1 has bit 1 clear, so even preference 1 gives (0, 1).
// The second argument stays 1 throughout.
TEST_F(AppInit, StereoscopicOutputOnlyWhenDisplayTakesItAndDiscPrefersIt) {
    const OutputModeCase cases[] = {
        {0x3, 1, "PlayCtrlSetOutputMode(1, 1)"}, {0x3, 0, "PlayCtrlSetOutputMode(0, 1)"},
        {0x1, 1, "PlayCtrlSetOutputMode(0, 1)"},  // PSR 23 bit 0 clear: 0x4
        {0x0, 1, "PlayCtrlSetOutputMode(0, 1)"}, {0x0, 0, "PlayCtrlSetOutputMode(0, 1)"},
    };
    for (const OutputModeCase& c : cases) {
        // Comes before the two setters, and leaves only this round's output mode call to compare.
        appdoubles::Reset();
        appdoubles::SetCapabilities({.display3D = c.display3D});
        appdoubles::SetStereoPreference(c.preference);
        ASSERT_EQ(Init(), 0);
        EXPECT_EQ(appdoubles::CallsOf({"PlayCtrlSetOutputMode"}), std::vector<std::string>{c.call})
            << "display " << c.display3D << " preference " << c.preference;
        // Each round has to end un-initialised, or the next Init would return -1; the assertion
        // ends the test at once if it doesn't.
        ASSERT_EQ(BDROMAppUnInitialize(), 0);
    }
}

}  // namespace
