// Creation and deletion of the playback-control instance: every step failing
// in turn leaves nothing behind, the values a new instance starts with, the
// refusal of a second create, the presentation-start workaround and the
// calls made without an instance.
#include <gtest/gtest.h>

#include <string>

#include "bdmv/clpinfodb/clpinfodb.h"
#include "core/bdrom/playctrl/api/playctrl.h"
#include "doubles/os_faults.h"
#include "engine_double.h"
#include "recorders/log_capture.h"
#include "recorders/os_leak_check.h"
#include "util/env.h"

namespace {

using os_faults::Call;
using os_faults::Rule;

// Runs PlayCtrlCreate and PlayCtrlDelete against an engine double that counts creations and
// deletions and keeps the commands posted to it. The fixture clears the double and the MISAUTHORED
// variable before each test and deletes an instance still standing afterwards. Failures come from
// an armed OS fault or from the double, and a leak check then compares what is left with its own
// starting point. The instance is process-wide, reached through PbcGetHandle, so a test that left
// one behind would make the next create fail.
int gContext = 0;
void IgnoreEvent(void*, u32, void*) {}

// Made-up addresses that are only compared. They differ, so a swap of the two handles would show.
void* const kDr = reinterpret_cast<void*>(0xD0);
void* const kPe = reinterpret_cast<void*>(0xE0);

class PlayCtrlCreateTest : public ::testing::Test {
protected:
    // MISAUTHORED has to be unset before any create, because a value inherited from the shell
    // would change startEventAtBegOfStream.
    void SetUp() override {
        engine_double::Reset();
        ASSERT_EQ(EnvUnset("MISAUTHORED"), 0);
    }
    // Deletes only when a handle exists: without an instance PlayCtrlDelete answers -1, which
    // would fail the tests that already deleted theirs.
    void TearDown() override {
        if (PbcGetHandle()) {
            EXPECT_EQ(PlayCtrlDelete(), 0);
        }
        (void)EnvUnset("MISAUTHORED");
    }
    static int Create() { return PlayCtrlCreate(kDr, kPe, IgnoreEvent, &gContext); }
};

// One way for creation to fail, with the log text expected for it. The rule goes unused when
// engineFails is set.
struct StepFault {
    const char* name;
    Rule rule;
    const char* message;
    bool engineFails = false;  // the step is the engine's creation, not an OS call
};

class PlayCtrlCreateStepTest : public PlayCtrlCreateTest, public ::testing::WithParamInterface<StepFault> {};

TEST_P(PlayCtrlCreateStepTest, FailingStepUnwindsEverything) {
    const StepFault& fault = GetParam();
    // Taken before the fault is set up, so it covers both the failed attempt and the full create
    // and delete that follow.
    OsLeakCheck leaks;
    LogCapture log;
    const bool engineFault = fault.engineFails;
    if (engineFault)
        engine_double::FailNextCreate();
    else
        os_faults::Arm(fault.rule);
    EXPECT_EQ(Create(), -1);
    if (!engineFault) {
        // A create that failed for some other reason would also return -1; this shows that the
        // armed step was the one that failed.
        EXPECT_TRUE(os_faults::Disarm()) << "the step was never reached";
    }
    EXPECT_TRUE(log.contains(std::string("PlayCtrlCreate: ") + fault.message)) << log.text();
    EXPECT_EQ(PbcGetHandle(), nullptr);
    // The double counts a refused creation too, hence 1 for the engine fault. The 0 for the others
    // shows that the engine is made only after every OS step listed below.
    EXPECT_EQ(engine_double::Creates(), engineFault ? 1 : 0);
    leaks.expectNothingLeft();

    // Nothing of the failed attempt stands in the way of the next one.
    ASSERT_EQ(Create(), 0);
    EXPECT_EQ(PlayCtrlDelete(), 0);
    leaks.expectNothingLeft();
}

// The second field of a rule picks which matching call fails. RegisterLock fails the second SemB,
// so the synchronization semaphore already exists and must be released again; ClipInfoMutex fails
// the third, with two to release.
INSTANTIATE_TEST_SUITE_P(
    EachStep, PlayCtrlCreateStepTest,
    ::testing::Values(
        StepFault{"Handle", Rule{Call::MemAlloc, 1, sizeof(tagPBC_HANDLE)}, "failed to create handle!"},
        StepFault{"SyncSemaphore", Rule{Call::SemB, 1, 0, 1}, "Failure creating synchronization semaphore!"},
        StepFault{"RegisterLock", Rule{Call::SemB, 2, 0, 1}, "Failure creating register mutex semaphore!"},
        StepFault{"ClipInfoMutex", Rule{Call::SemB, 3, 0, 1}, "Failure creating clipinfo mutex semaphore!"},
        StepFault{"AbortSafe", Rule{Call::SemBNamed, 1, 0, 1, "AbortSafe"},
                  "Failure creating semaphore AbortSafe!"},
        StepFault{"ClipInfo", Rule{Call::MemAlloc, 1, sizeof(ClpInfo)}, "Failure creating clip info class!"},
        StepFault{"Engine", Rule{}, "Failure creating pbc engine core module!", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlayCtrlCreateTest, NewInstanceStartsWithTheGivenHandlesAndNeutralValues) {
    ASSERT_EQ(Create(), 0);
    const tagPBC_HANDLE* h = PbcGetHandle();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->drHandle, kDr);
    EXPECT_EQ(h->peHandle, kPe);
    EXPECT_EQ(h->eventCallback, &IgnoreEvent);
    EXPECT_EQ(h->eventContext, &gContext);
    EXPECT_EQ(h->currentPlayItem, kPbcNoPlayItem);
    EXPECT_EQ(h->buttonSoundHandle.load(), -1);
    EXPECT_EQ(h->activeSubtitleStream, kPbcNoSubtitleStream);
    EXPECT_EQ(h->fullScreenMode, 1u);
    EXPECT_EQ(h->engineState.load(), PBC_STATE_STOPPED);
    EXPECT_EQ(h->playlistLoaded, 0u);
    EXPECT_NE(h->syncSemaphore, 0u);
    EXPECT_NE(h->registerLock, 0u);
    EXPECT_NE(h->clipInfoMutex, 0u);
    EXPECT_NE(h->abortSafe, 0u);
    EXPECT_NE(h->clipInfo, nullptr);
    EXPECT_EQ(engine_double::Creates(), 1);
}

TEST_F(PlayCtrlCreateTest, SecondCreateIsRefusedAndTheFirstKeepsWorking) {
    ASSERT_EQ(Create(), 0);
    tagPBC_HANDLE* first = PbcGetHandle();
    // Starts after the first create, so the live instance does not count as a leak and only
    // leftovers of the refused call would.
    OsLeakCheck leaks;
    LogCapture log;
    // The arguments are all null so that a refused call which still wrote to the instance would
    // wipe peHandle, checked below.
    EXPECT_EQ(PlayCtrlCreate(nullptr, nullptr, nullptr, nullptr), -1);
    EXPECT_TRUE(log.contains("PlayCtrlCreate: playback control engine already created!"));
    EXPECT_EQ(PbcGetHandle(), first);
    EXPECT_EQ(first->peHandle, kPe);
    EXPECT_EQ(engine_double::Creates(), 1);
    leaks.expectNothingLeft();

    // Drops whatever was posted so far, so that the single command counted next can only be the
    // audio change.
    engine_double::TakePosted();
    EXPECT_EQ(PlayCtrlAudioChange(2), 0);
    EXPECT_EQ(engine_double::TakePosted().size(), 1u);
    EXPECT_EQ(PlayCtrlTakeSemaphore(), 0);
    EXPECT_EQ(PlayCtrlGiveSemaphore(), 0);
}

TEST_F(PlayCtrlCreateTest, DeleteReleasesEverythingOnce) {
    OsLeakCheck leaks;
    ASSERT_EQ(Create(), 0);
    EXPECT_EQ(PlayCtrlDelete(), 0);
    EXPECT_EQ(PbcGetHandle(), nullptr);
    EXPECT_EQ(engine_double::Deletes(), 1);
    leaks.expectNothingLeft();

    LogCapture log;
    // With the handle gone, the second delete must stop before the engine; the deletion count
    // therefore stays at 1.
    EXPECT_EQ(PlayCtrlDelete(), -1);
    EXPECT_TRUE(log.contains("PlayCtrlDelete: playback control engine not created!"));
    EXPECT_EQ(engine_double::Deletes(), 1);
    leaks.expectNothingLeft();
}

TEST_F(PlayCtrlCreateTest, CallsWithoutAnInstanceFailAndSaySo) {
    LogCapture log;
    EXPECT_EQ(PlayCtrlTakeSemaphore(), -1);
    EXPECT_EQ(PlayCtrlGiveSemaphore(), -1);
    EXPECT_EQ(PlayCtrlPlayPLPlayItem(1, 0), -1);
    EXPECT_EQ(PlayCtrlTimeSearch(90, 1), -1);
    EXPECT_EQ(PlayCtrlStartAsyncPiP(), -1);
    EXPECT_EQ(PlayCtrlPopUpOff(), -1);
    // This call returns an unsigned count, so its failure value is 65535 instead of -1.
    EXPECT_EQ(PlayCtrlGetNumberOfTextSubtitleStyles(), 65535u);
    for (const char* name :
         {"PlayCtrlTakeSemaphore", "PlayCtrlGiveSemaphore", "PlayCtrlPlayPLPlayItem", "PlayCtrlTimeSearch",
          "PlayCtrlStartAsyncPiP", "PlayCtrlPopUpOff", "PlayCtrlGetNumberOfTextSubtitleStyles"})
        EXPECT_TRUE(log.contains(std::string(name) + ": playback control engine not created!")) << name;
    EXPECT_TRUE(engine_double::TakePosted().empty());
}

struct Workaround {
    const char* value;  // null: unset
    u32 startEventAtBegOfStream;
};

class PlayCtrlWorkaroundTest : public PlayCtrlCreateTest, public ::testing::WithParamInterface<Workaround> {};

TEST_P(PlayCtrlWorkaroundTest, DecidesWherePresentationStartIsRaised) {
    // A null value leaves the variable unset, as SetUp made it. Setting it has to come before
    // Create, since the field is read straight afterwards.
    if (GetParam().value) {
        ASSERT_EQ(EnvSet("MISAUTHORED", GetParam().value), 0);
    }
    ASSERT_EQ(Create(), 0);
    EXPECT_EQ(PbcGetHandle()->startEventAtBegOfStream, GetParam().startEventAtBegOfStream);
}

// The values that turn the early start off are not a range: 41 and 43 give 0, while 42 between
// them gives 1. "41x" counts as 41, so trailing characters do not cancel the match.
INSTANTIATE_TEST_SUITE_P(Discs, PlayCtrlWorkaroundTest,
                         ::testing::Values(Workaround{nullptr, 1}, Workaround{"40", 1}, Workaround{"41", 0},
                                           Workaround{"22", 0}, Workaround{"24", 0}, Workaround{"27", 0},
                                           Workaround{"43", 0}, Workaround{"42", 1}, Workaround{"", 1},
                                           Workaround{"41x", 0}));

}  // namespace
