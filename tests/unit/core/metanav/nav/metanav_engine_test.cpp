// Start and stop through a whole engine: the host's requests travel through
// the command task, which builds and deletes the (recording) adapter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recorders/log_capture.h"
#include "engine/metanav_env.h"
#include "nav_doubles.h"

namespace {

using navtest::Journal;
using navtest::JournalOf;
using Strings = std::vector<std::string>;

// Runs the requests against a powered-up engine, so a test sees the effect of the public call
// together with the command task behind it. The recording adapter's journal is the evidence for
// what was built, started, stopped and deleted.
class EngineNav : public MetaNavTest {
protected:
    // The doubles are reset before the base fixture and the engine come up, and the journal is
    // cleared once more after power-up, so it holds just what the test itself causes.
    void SetUp() override {
        navtest::Reset();
        MetaNavTest::SetUp();
        ASSERT_TRUE(env_.PowerUp());
        navtest::ClearJournal();
    }
    // The makers are removed after the base teardown, so they are still in place while that runs.
    void TearDown() override {
        MetaNavTest::TearDown();
        navtest::RemoveMakers();
    }
};

TEST_F(EngineNav, AWaitedStartRunsTheNavigatorAndAStopDeletesIt) {
    ASSERT_EQ(engine()->StartNav(MEDIA_FORMAT_MUSIC, nullptr, MEDIUM_USB_A, 1, 0), 0u);
    EXPECT_EQ(engine()->m_ActiveFormat.load(), MEDIA_FORMAT_MUSIC);
    EXPECT_EQ(engine()->GetActiveMediaFormat(), MEDIA_FORMAT_MUSIC);
    EXPECT_EQ(JournalOf("start").size(), 1u);

    ASSERT_EQ(engine()->StopNav(), 0u);
    EXPECT_EQ(engine()->m_MediaNav.load(), nullptr);
    EXPECT_EQ(engine()->m_ActiveFormat.load(), MEDIA_FORMAT_NONE);
    EXPECT_EQ(JournalOf("delete").size(), 1u);
    EXPECT_TRUE(env_.WaitForEvent(USR_EVENT_SPLASH_SCREEN));  // the splash screen after the stop
}

TEST_F(EngineNav, AnUnwaitedStartIsDoneBeforeTheNextWaitedRequestReturns) {
    // The fourth argument is 0 here, so the call does not wait. The waited stop that follows is
    // queued behind it, and once that returns, the journal must already show the start and the
    // delete.
    ASSERT_EQ(engine()->StartNav(MEDIA_FORMAT_STREAM_VIDEO, nullptr, MEDIUM_USB_B, 0, 0), 0u);
    ASSERT_EQ(engine()->StopNav(), 0u);
    EXPECT_EQ(Journal().front(), "new 0x20000");
    EXPECT_EQ(JournalOf("start").size(), 1u);
    EXPECT_EQ(JournalOf("delete").size(), 1u);
}

TEST_F(EngineNav, AFailedStartIsReportedByEvent14) {
    navtest::RemoveMakers();  // the DVD-VR adapter is not built
    // StartNav returns 0 even though the start fails. The host learns of the failure from the
    // event, whose p1 is 0xFFFFFFFF and whose p2 names the medium, and the active format becomes
    // NOTHING_FOUND instead of NONE.
    ASSERT_EQ(engine()->StartNav(MEDIA_FORMAT_VRM, nullptr, MEDIUM_USB_A, 1, 0), 0u);
    ASSERT_TRUE(env_.WaitForEvent(USR_EVENT_MEDIUM_FORMATS));
    const auto events = env_.Events();
    const auto failed = std::find_if(events.begin(), events.end(),
                                     [](const auto& e) { return e.type == USR_EVENT_MEDIUM_FORMATS; });
    EXPECT_EQ(failed->p1, uintptr_t{0xFFFFFFFF});
    EXPECT_EQ(failed->p2, uintptr_t{MEDIUM_USB_A});
    EXPECT_EQ(engine()->m_ActiveFormat.load(), MEDIA_FORMAT_NOTHING_FOUND);
}

TEST_F(EngineNav, TheBdLiveStorageMovesOnTheCommandTask) {
    standin::vfs::ClearCalls();
    ASSERT_EQ(engine()->SetBDLiveStorageDevice(MEDIUM_INTERNAL, 1), 0u);
    const Strings calls = standin::vfs::Calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls[0].rfind("PrepareLocalStorageMountPoint(2, ", 0), 0u);
}

TEST_F(EngineNav, ADetectedDiscFormatStartsAndAnotherIsRefused) {
    ASSERT_EQ(DriveInsertDisc(METANAV_FIXTURES_DIR "/dvd.iso"), 0);
    // Detection finishes some time after the disc goes in, and the refusal below depends on the
    // detected formats, so the test waits for the DVD-Video bit first.
    ASSERT_TRUE(WaitUntil(
        [&] { return (engine()->GetAvailableMediumInfo(MEDIUM_DISC).format & MEDIA_FORMAT_DVD_V) != 0; },
        30000));
    ASSERT_NE(engine()->GetAvailableMediumInfo(MEDIUM_DISC).format, u32{MEDIA_FORMAT_NOTHING_FOUND});
    LogCapture log;
    // A refused start also returns 0; the log line and the absence of a new adapter are what tell
    // it apart from an accepted one.
    ASSERT_EQ(engine()->StartNav(MEDIA_FORMAT_BDROM, nullptr, MEDIUM_DISC, 1, 0), 0u);
    EXPECT_TRUE(log.contains("tried to start the navigator for a disctype that is not on this disc"));
    EXPECT_TRUE(JournalOf("new").empty());

    ASSERT_EQ(engine()->StartNav(MEDIA_FORMAT_DVD_V, nullptr, MEDIUM_DISC, 1, 0), 0u);
    EXPECT_EQ(JournalOf("new"), Strings{"new 0x2"});
    EXPECT_EQ(engine()->m_ActiveMedium.load(), MEDIUM_DISC);
    EXPECT_EQ(engine()->GetActiveMedium(), MEDIUM_DISC);
    ASSERT_EQ(engine()->StopNav(), 0u);
    EXPECT_EQ(JournalOf("delete").size(), 1u);
}

TEST_F(EngineNav, TheZoomCommandCarriesLevelAndDirectionToTheZoom) {
    ASSERT_EQ(engine()->StartNav(MEDIA_FORMAT_DVD_V, nullptr, MEDIUM_USB_A, 1, 0), 0u);
    navtest::script().videoFormat = 0;                                  // 720 x 480
    ASSERT_EQ(engine()->CommandHandler(ZEBU_COMMAND_ZOOM, 0x402), 0u);  // level 2, pan right
    ASSERT_TRUE(env_.WaitForEvent(USR_EVENT_ZOOM_ON));
    const auto calls = navtest::ScaleCalls();
    ASSERT_EQ(calls.size(), 1u);
    // Level 2 halves the width, 720 / 2 = 360. Centred, the source would begin at (720 - 360) / 2
    // = 180; panning right moves it by 72 to 252, and its right edge at 612 stays inside the
    // picture.
    EXPECT_EQ(calls[0].source.x, 252u);
    EXPECT_EQ(calls[0].source.width, 360u);
}

TEST_F(EngineNav, DeletingTheEngineWhileANavigatorRunsStopsAndDeletesIt) {
    ASSERT_EQ(engine()->StartNav(MEDIA_FORMAT_MUSIC, nullptr, MEDIUM_USB_A, 1, 0), 0u);
    // No StopNav comes before this, so the single stop and delete are the work of the engine's own
    // shutdown.
    env_.Down();
    EXPECT_EQ(JournalOf("stop").size(), 1u);
    EXPECT_EQ(JournalOf("delete").size(), 1u);
}

}  // namespace
