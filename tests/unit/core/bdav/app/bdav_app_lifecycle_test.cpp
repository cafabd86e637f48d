// The interface's start and end and its directories on the rec tree: the
// refusals, a failure at every step of the start and of a directory load
// leaving nothing behind, and what a loaded directory holds.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "bdav_app_fixture.h"

namespace {

using namespace bdavapptest;

// A database step armed to fail: its name, which call of it, its code.
struct Step {
    const char* step;
    // Counted from 0: 0 fails the first call of the step, 1 the second.
    int nth;
    int code;
};

TEST_F(AppOffTest, StartRefusesNullHandlesAndASecondStart) {
    // Each row leaves one handle null and the other two set, so every handle's own check is
    // exercised.
    const struct {
        void *loader, *dr, *pe;
    } nulls[] = {{nullptr, kReader, kEngine}, {kLoader, nullptr, kEngine}, {kLoader, kReader, nullptr}};
    for (const auto& n : nulls) EXPECT_EQ(BDAVAppInitialize(n.loader, n.dr, n.pe), -2);
    EXPECT_EQ(BDAVAppUninitialize(), -5) << "none of them started it";
    ASSERT_EQ(BDAVAppInitialize(kLoader, kReader, kEngine), 0);
    // The refused second start must leave the first one running: the next end still returns 0, and
    // only the one after it gives -5.
    EXPECT_EQ(BDAVAppInitialize(kLoader, kReader, kEngine), -5);
    EXPECT_TRUE(log_.contains("BDAVAppInitialize, "));
    EXPECT_TRUE(log_.contains("BDAV App has already been initialized"));
    EXPECT_EQ(BDAVAppUninitialize(), 0);
    EXPECT_EQ(BDAVAppUninitialize(), -5);
    EXPECT_EQ(BDAVManager::Instance(), nullptr);
    leaks_.expectNothingLeft();
}

TEST_F(AppOffTest, EveryCallBeforeTheStartAnswersNotInitialised) {
    u32 n = 0;
    int flag = 0;
    char* name = nullptr;
    EXPECT_EQ(BDAVAppGetNumberOfDirectories(&n), -5);
    EXPECT_EQ(BDAVAppLoadDirectory(0), -5);
    EXPECT_EQ(BDAVAppUnloadDirectory(0), -5);
    EXPECT_EQ(BDAVAppGetDirectoryState(0, &flag), -5);
    EXPECT_EQ(BDAVAppEnableProtected(0, 1), -5);
    EXPECT_EQ(BDAVAppGetDirectoryName(0, &name), -5);
    EXPECT_EQ(BDAVAppGetPlaylistName(0, 0, &name), -5);
    EXPECT_EQ(BDAVAppGetMarkName(0, 0, 0, &name), -5);
    EXPECT_EQ(BDAVAppSendPlaybackCommand(ZEBU_COMMAND_PLAY, 0), -5);
    EXPECT_EQ(BDAVAppCancelThumbnailRequest(), -5);
    EXPECT_EQ(BDAVAppEnableAuxiliaryAudio(1), -5);
    // These two return the value itself and not a status, so they answer 0 before the start; the
    // audio attributes call below answers -1, not -5.
    EXPECT_EQ(BDAVAppGetCurrentPlaylist(), 0u);
    EXPECT_EQ(BDAVAppGetPlayState(), 0u);
    EXPECT_EQ(BDAVAppSetPrimaryAudioAttributes(2), -1);
    EXPECT_TRUE(log_.contains("BDAV App has not been initialized"));
}

TEST_F(AppOffTest, ADiscWithoutDirectoriesIsRefusedAndLeftUninitialised) {
    TempRoot bare("bdav_none", "root");
    const std::string disc = bare.dir() + "/disc";
    // An existing but empty directory serves as the disc, so the insert succeeds and the refusal
    // comes from the start itself.
    ASSERT_TRUE(std::filesystem::create_directories(disc));
    (void)DriveEject();
    DRIVE_DISC_OPTIONS options{};
    options.spunUp = 1;
    ASSERT_EQ(DriveInsertDiscWith(disc.c_str(), &options), DRIVE_OK);
    EXPECT_EQ(BDAVAppInitialize(kLoader, kReader, kEngine), -6);
    EXPECT_TRUE(log_.contains("there are no bdav directories on the disc"));
    // The start failed only after looking at the disc, so -5 here shows that it did not stay half
    // started.
    EXPECT_EQ(BDAVAppUninitialize(), -5);
    EXPECT_EQ(BDAVManager::Instance(), nullptr);
    leaks_.expectNothingLeft();
}

// Each step of the start, failing with its own code, leaves the interface
// uninitialised and nothing allocated; the start then works again.
TEST_F(AppOffTest, AFailureAtEachStepOfTheStartLeavesNothingBehind) {
    // Rows numbered 1 let the first call of the step succeed, so the start must also release what
    // that call left behind.
    const Step steps[] = {
        {"BDAVInfoDBInitialize", 0, -3},       {"BDAVPlaylistDBInitialize", 0, -3},
        {"BDAVThumbDBInitialize", 0, -3},      {"BDAVClpiDBManagerCreate", 0, -3},
        {"BDAVInfoDBGetNumberOfBDAV", 0, -5},  {"BDAVInfoDBLoad", 0, -4},
        {"BDAVInfoDBLoad", 1, -6},             {"BDAVThumbDBLoadHeaders", 0, -4},
        {"BDAVThumbDBLoadHeaders", 1, -6},     {"BDAVInfoDBGetUIAppInfo", 1, -5},
        {"BDAVThumbDBGetHeader", 0, -6},       {"BDAVThumbDBCopyPicture", 0, -4},
        {"BDAVThumbDBCopyPicture", 1, -4},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(std::string(s.step) + " #" + std::to_string(s.nth));
        // A new check for each row ties a leak to the step that caused it.
        OsLeakCheck leaks;
        // Fail takes the code before the call number, the reverse of the order in Step.
        bdavappfault::Fail(s.step, s.code, s.nth);
        // The step's code must come back unchanged: BDAVInfoDBLoad appears with both -4 and -6, so
        // one fixed code for it would not pass.
        EXPECT_EQ(BDAVAppInitialize(kLoader, kReader, kEngine), s.code);
        // Tells a step that the start never reached from one whose failure was ignored.
        EXPECT_TRUE(bdavappfault::Fired());
        // Disarmed in every round, so that no fault is left for the full start after the loop.
        bdavappfault::Clear();
        EXPECT_EQ(BDAVAppUninitialize(), -5);
        EXPECT_EQ(BDAVManager::Instance(), nullptr);
        leaks.expectNothingLeft();
    }
    ASSERT_EQ(BDAVAppInitialize(kLoader, kReader, kEngine), 0);
    EXPECT_EQ(BDAVAppUninitialize(), 0);
    leaks_.expectNothingLeft();
}

TEST_F(AppTest, DirectoriesAreCountedAndLoadedOnRequest) {
    u32 n = 0;
    ASSERT_EQ(BDAVAppGetNumberOfDirectories(&n), 0);
    EXPECT_EQ(n, 2u);
    for (unsigned char d : {0, 1}) {
        // Neither 0 nor 1, so the 0 expected below must have been written by the query.
        int loaded = 7;
        ASSERT_EQ(BDAVAppGetDirectoryState(d, &loaded), 0);
        EXPECT_EQ(loaded, 0);
        ASSERT_EQ(BDAVAppLoadDirectory(d), 0);
        ASSERT_EQ(BDAVAppGetDirectoryState(d, &loaded), 0);
        EXPECT_EQ(loaded, 1);
        // The refusal must not disturb the loaded directory: the unload that follows still
        // succeeds.
        EXPECT_EQ(BDAVAppLoadDirectory(d), -5) << "loaded twice";
        EXPECT_EQ(BDAVAppUnloadDirectory(d), 0);
        EXPECT_EQ(BDAVAppUnloadDirectory(d), -5) << "unloaded twice";
    }
    EXPECT_TRUE(log_.contains("The specified directory is already loaded"));
    EXPECT_TRUE(log_.contains("The specified directory is not loaded"));
    int loaded = 0;
    // With two directories the valid IDs are 0 and 1, so 2 is the first to be refused.
    EXPECT_EQ(BDAVAppLoadDirectory(2), -2);
    EXPECT_EQ(BDAVAppGetDirectoryState(2, &loaded), -2);
    EXPECT_EQ(BDAVAppGetDirectoryState(0, nullptr), -2);
    EXPECT_TRUE(log_.contains("Invalid directory ID"));
    EXPECT_TRUE(log_.contains("NULL pointer"));
}

TEST_F(AppTest, AFailedDirectoryLoadReleasesWhatItLoaded) {
    // Call 6 of BDAVPlaylistDBLoad fails after six playlists have loaded, so a partly filled
    // directory has to be undone as well.
    const Step steps[] = {
        {"BDAVInfoDBGetPlaylistTable", 0, -5}, {"BDAVPlaylistDBLoad", 0, -4}, {"BDAVPlaylistDBLoad", 6, -6},
        {"BDAVThumbDBCachePictures", 0, -4},   {"BDAVThumbDBLoadHeaders", 0, -4},
        {"BDAVThumbDBCachePictures", 1, -3},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(std::string(s.step) + " #" + std::to_string(s.nth));
        // Made while the interface is already running, so that it measures this load and not what
        // the start allocated.
        OsLeakCheck leaks;
        bdavappfault::Fail(s.step, s.code, s.nth);
        EXPECT_EQ(BDAVAppLoadDirectory(0), s.code);
        EXPECT_TRUE(bdavappfault::Fired());
        bdavappfault::Clear();
        // Starts at 1, so the 0 expected below must come from the query.
        int loaded = 1;
        ASSERT_EQ(BDAVAppGetDirectoryState(0, &loaded), 0);
        EXPECT_EQ(loaded, 0);
        leaks.expectNothingLeft();
        ASSERT_EQ(BDAVAppLoadDirectory(0), 0) << "the next load finds nothing of the failed one";
        // Unloaded again for the next row, whose load would otherwise be refused with -5 before it
        // reached the armed step.
        ASSERT_EQ(BDAVAppUnloadDirectory(0), 0);
    }
}

TEST_F(AppTest, PlaylistQueriesNeedTheirDirectoryLoaded) {
    char* name = nullptr;
    u32 marks = 0;
    // No directory is loaded yet, so even valid playlist and mark IDs are answered with -5.
    EXPECT_EQ(BDAVAppGetPlaylistName(0, 0, &name), -5);
    EXPECT_TRUE(log_.contains("Specified directory [0] is not loaded"));
    EXPECT_EQ(BDAVAppGetNumberOfMarks(1, 0, &marks), -5);
    EXPECT_EQ(BDAVAppGetMarkName(0, 0, 0, &name), -5);
    EXPECT_TRUE(log_.contains("Specified directory is not loaded"));
    ASSERT_EQ(BDAVAppLoadDirectory(0), 0);
    // With the directory loaded, the refusal is now about the ID. IDs start at 0, so the number of
    // playlists is itself the first invalid one.
    EXPECT_EQ(BDAVAppGetPlaylistName(0, PlaylistsIn(0), &name), -2) << "one past the last playlist";
    // The playlist's marks are 0 and 1, which makes 2 the first invalid mark ID.
    EXPECT_EQ(BDAVAppGetMarkName(0, 0, 2, &name), -2) << "two marks";
    EXPECT_TRUE(log_.contains("Invalid playlist ID"));
    EXPECT_TRUE(log_.contains("Invalid playlist mark ID"));
    ASSERT_EQ(BDAVAppGetPlaylistName(0, 0, &name), 0);
    EXPECT_STREQ(name, "News at six");
}

// Both directories stay loaded and the playback is never stopped, so the single end in TearDown
// has to release all of it and still return 0.
TEST_F(AppTest, TheEndAlsoUnloadsWhatIsStillLoadedAndPlaying) {
    ASSERT_EQ(BDAVAppLoadDirectory(0), 0);
    ASSERT_EQ(BDAVAppLoadDirectory(1), 0);
    ASSERT_EQ(Command(ZEBU_COMMAND_PLAY), 0);
    // TearDown ends it and checks for leaks.
}

}  // namespace
