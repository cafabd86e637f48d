// The BDAV manager on a recorded-disc fixture tree, set up as the BDAV
// adapter will set it up: the tree in the virtual drive behind a started
// loader, the engine with stream control configured for stream type 17,
// graphics mode 8 and both inputs attached, the disc reader identified as a
// BDAV reader feeding those inputs, the clip-information and playlist
// databases initialised and the manager made with its interfaces. The
// decoder runs free on the test's clock; every BDAV play that reaches the
// reader is recorded (bdav_drplay_records.h) and the listener's end of
// playback is counted. After the tear-down every task, queue, semaphore and
// payload of the OS layer is back.
//
//   class MyPlays : public bdavnav::BdavNavRig {};
//   TEST_F(MyPlays, X) {
//       ASSERT_EQ(StartPlaylist(0, "00001.rpls"), 0);
//       ASSERT_TRUE(WaitForEnd());
//   }
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <string>
#include <vector>

#include "bdav_drplay_records.h"
#include "core/bdav/database/bdav_clpinfodb.h"
#include "core/bdav/database/bdav_playlistdb.h"
#include "core/bdav/playback/bdav_command.h"
#include "core/bdav/playback/bdav_manager.h"
#include "core/media/media_listener.h"
#include "decoder/standin_decode.h"
#include "dr/dr_base/dr.h"
#include "drive/drive_control.h"
#include "drive/loader.h"
#include "fixtures/bdav_layout.h"
#include "recorders/media_listener_recorder.h"
#include "rigs/virtual_loader.h"
#include "rigs/vr_play_rig.h"
#include "runtime/temp_root.h"
#include "runtime/wait_until.h"
#include "usrapi/usrapi.h"

namespace bdavnav {

inline constexpr u32 kBdavStreamType = 17;
inline constexpr u32 kBdavGraphicsMode = 8;

using mediatest::ThumbnailAnswer;
using EndListener = mediatest::RecordingListener;

class BdavNavRig : public ::testing::Test {
protected:
    // The tree in the drive: the recorded-disc fixture unless a test has one of its own.
    virtual std::string Tree() const { return bdav_layout::TreePath(METANAV_FIXTURES_DIR, "rec"); }
    // Free-running unless a test times one input against the other: paced,
    // each decoder presents on the (virtual) clock.
    virtual standin::decode::Pacing DecoderPacing() const { return standin::decode::Pacing::Free; }
    // A test of the application interface lets it start the databases and
    // the manager itself (BDAVAppInitialize with dr_ and pe_).
    virtual bool MakesManager() const { return true; }

    void SetUp() override {
        bdavplays::Clear();
        DriveReset();
        DriveSetTimings(0, 0, 0);
        DRIVE_DISC_OPTIONS options{};
        options.spunUp = 1;
        const std::string tree = Tree();
        ASSERT_EQ(DriveInsertDiscWith(tree.c_str(), &options), DRIVE_OK) << tree << " (the fixtures target)";
        ASSERT_NO_FATAL_FAILURE(drtest::StartLoader(drive_));
        engine_.emplace(DecoderPacing());
        // The engine's events go to the first callback whose mask has them:
        // this one has none, so the manager's event manager gets them all.
        ASSERT_TRUE(engine_->Create(&NoEvents, this, 0));
        pe_ = engine_->pe_;
        ASSERT_EQ(PEiStreamCtrlConfigure(pe_, static_cast<_tagPE_ISTREAMCTRL_STREAM_TYPE>(kBdavStreamType), 1), 0);
        ASSERT_EQ(PEiStreamCtrlSetGraphicsMode(pe_, static_cast<_tagPE_ISTEAMCTRL_GRAPHICS_MODE>(kBdavGraphicsMode)),
                  0);
        ASSERT_EQ(PEiStreamCtrlAttachInputStream(pe_, engine_->inputs_[0], PE_ISTREAMCTRL_INPUT_MAIN), 0);
        ASSERT_EQ(PEiStreamCtrlAttachInputStream(pe_, engine_->inputs_[1], PE_ISTREAMCTRL_INPUT_PG), 0);
        ASSERT_NO_FATAL_FAILURE(vrplay::OpenReader(dr_, drive_, *engine_, DR_DISK_TYPE_BDAV));
        if (!MakesManager()) {
            ASSERT_EQ(UsrInitialize(), 0);
            return;
        }
        ASSERT_EQ(BDAVClpiDBManagerCreate(), 0);
        databases_ = true;
        ASSERT_EQ(BDAVPlaylistDBInitialize(), 0);
        ASSERT_EQ(UsrInitialize(), 0);
        manager_ = BDAVManager::Create(pe_, dr_, &listener_);
        ASSERT_NE(manager_, nullptr);
        ASSERT_EQ(manager_->CreateInterfaces(), 0);
    }

    void TearDown() override {
        if (manager_) {
            manager_->DeleteInterfaces();
            delete manager_;
            manager_ = nullptr;
        }
        for (void* p : playlists_) BDAVPlaylistDBUnload(p);
        playlists_.clear();
        if (databases_) {
            EXPECT_EQ(BDAVPlaylistDBUninitialize(), 0);
            EXPECT_EQ(BDAVClpiDBManagerDelete(), 0);
            (void)UsrUninitialize();
        } else if (!MakesManager()) {
            (void)UsrUninitialize();
        }
        vrplay::CloseReaderAndEngine(dr_, engine_);
        pe_ = nullptr;
        drtest::StopLoader(drive_);
        (void)DriveEject();
    }

    // A reference held across ProcessCommand, as the application interface does.
    int Process(MediaCommand* command, bool sync = true) {
        if (command) command->AddReference();
        const int result = manager_->ProcessCommand(command, sync);
        if (command) command->DropReference();
        return result;
    }
    int StartPlaylist(unsigned directory, const std::string& name, unsigned int time = 0) {
        void* handle = nullptr;
        EXPECT_EQ(BDAVPlaylistDBLoad(static_cast<u8>(directory), name.c_str(), &handle), 0) << name;
        if (!handle) return -1;
        playlists_.push_back(handle);
        return Process(new BDAVStartPlaylistCommand(time, handle, static_cast<u8>(directory)));
    }
    bool WaitForEnd(int count = 1, u32 msec = 120000) {
        return WaitUntil([&] { return listener_.completed.load() >= count; }, msec);
    }
    // Until the end of playback: the media time as a host reads it while
    // the playlist plays, each change once.
    std::vector<unsigned int> MediaTimesToEnd(u32 msec = 120000) {
        std::vector<unsigned int> seen;
        const bool ended = WaitUntil(
            [&] {
                const unsigned int now = MediaTime();
                if (seen.empty() || seen.back() != now) seen.push_back(now);
                return listener_.completed.load() >= 1;
            },
            msec);
        EXPECT_TRUE(ended) << "the listener never heard the end of playback";
        return seen;
    }

    int Host(ZEBU_COMMAND code, unsigned int parameter = 0) {
        return Process(manager_->GetCommand(code, parameter));
    }
    unsigned int MediaTime() { return manager_->GetStateManager()->GetMediaTime(); }
    // The media time once it has held for 100 ms (the pictures already on
    // their way presented): what a paused player shows.
    unsigned int SettledMediaTime(u32 msec = 30000) {
        unsigned int last = MediaTime();
        int same = 0;
        EXPECT_TRUE(WaitUntil(
            [&] {
                const unsigned int now = MediaTime();
                same = now == last ? same + 1 : 0;
                last = now;
                return same >= 20;
            },
            msec))
            << "the media time never settled";
        return last;
    }
    // Waits for the media time to pass `time`; false at the end of playback first.
    bool WaitForMediaTimePast(unsigned int time, u32 msec = 60000) {
        return WaitUntil([&] { return MediaTime() > time || listener_.completed.load() > 0; }, msec) &&
               MediaTime() > time;
    }

    // Every payload is back in the engine's pool.
    static bool PoolFull() { return vrplay::PoolFull(); }

    // Every read touching sectors [first, first + count) of the player's file fails.
    static void FailSectorsOf(const std::string& playerPath, u32 first, u32 count) {
        drtest::FailSectorsOf(playerPath, first, count);
    }

    // A folder of the test's own, beside the platform root it sets: the
    // player's fixed paths are then this process's alone.
    const std::string& Scratch() const { return root_.dir(); }

    TempRoot root_{"bdav_nav", "root"};
    EndListener listener_;
    BDAVManager* manager_ = nullptr;
    void* pe_ = nullptr;
    void* dr_ = nullptr;

private:
    static u32 NoEvents(void*, u64, void*) { return 0; }

    LOADER_HANDLE drive_ = nullptr;
    std::optional<vrplay::Engine> engine_;
    std::vector<void*> playlists_;
    bool databases_ = false;
};

}  // namespace bdavnav
