// What the BDAV manager and command tests share: the clip-information and
// playlist databases, a BDAV manager with its interfaces made over the
// engine doubles, the host's status events kept, the listener's end of
// playback counted, and at the end a check that every task, queue, semaphore
// and allocation is back.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "bdav_command_engine_calls.h"
#include "bdav_engine_calls.h"
#include "bdav_model_fixture.h"
#include "core/bdav/database/bdav_clpinfodb.h"
#include "core/bdav/database/bdav_playlistdb.h"
#include "core/bdav/playback/bdav_command.h"
#include "core/bdav/playback/bdav_manager.h"
#include "core/media/media_listener.h"
#include "recorders/log_capture.h"
#include "recorders/media_listener_recorder.h"
#include "recorders/os_leak_check.h"
#include "usrapi/usrapi.h"

namespace bdavmgrtest {

// A value copy of one status event; the defaulted equality lets a test compare whole lists of
// them.
struct Status {
    u32 type;
    uintptr_t p1, p2;
    bool operator==(const Status&) const = default;
};

using mediatest::ThumbnailAnswer;
using CountingListener = mediatest::RecordingListener;

class ManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Made before the databases and asked last in TearDown, so the whole life of the
        // databases, the host interface and the manager lies between the two.
        leaks_ = std::make_unique<OsLeakCheck>();
        bdavcalls::Clear();
        bdavhost::Reset();
        ASSERT_EQ(BDAVClpiDBManagerCreate(), 0);
        ASSERT_EQ(BDAVPlaylistDBInitialize(), 0);
        ASSERT_EQ(UsrInitialize(), 0);
        ASSERT_EQ(UsrRegisterCallback(&ManagerTest::OnStatus, this), 0);
        manager_ = BDAVManager::Create(bdavtest::kEngine, bdavtest::kReader, &listener_);
        ASSERT_EQ(manager_->CreateInterfaces(), 0);
    }

    void TearDown() override {
        // Null when a test deleted the manager itself, or when an assertion in SetUp failed before
        // Create: gtest runs TearDown then too.
        if (manager_ != nullptr) {
            manager_->DeleteInterfaces();
            delete manager_;
        }
        // The handles outlive the manager that played them, but must go back before the playlist
        // database closes below.
        for (void* p : playlists_) BDAVPlaylistDBUnload(p);
        (void)UsrRemoveCallback(&ManagerTest::OnStatus);
        (void)UsrUninitialize();
        EXPECT_EQ(BDAVPlaylistDBUninitialize(), 0);
        EXPECT_EQ(BDAVClpiDBManagerDelete(), 0);
        leaks_->expectNothingLeft();
    }

    // A reference held across ProcessCommand, as the application interface does.
    int Process(MediaCommand* command, bool sync = true) {
        // A null command, which GetCommand gives for a code it does not map, still reaches
        // ProcessCommand; there is just no reference to hold.
        if (command != nullptr) command->AddReference();
        const int result = manager_->ProcessCommand(command, sync);
        if (command != nullptr) command->DropReference();
        return result;
    }
    int Host(ZEBU_COMMAND code, unsigned int parameter = 0) {
        return Process(manager_->GetCommand(code, parameter));
    }

    void* Playlist(unsigned directory, const std::string& name) {
        void* handle = nullptr;
        EXPECT_EQ(BDAVPlaylistDBLoad(static_cast<u8>(directory), name.c_str(), &handle), 0) << name;
        // Kept once per load, so a playlist started twice is loaded twice and unloaded twice.
        playlists_.push_back(handle);
        return handle;
    }
    int StartPlaylist(unsigned directory, const std::string& name, unsigned int time = 0) {
        return Process(
            new BDAVStartPlaylistCommand(time, Playlist(directory, name), static_cast<u8>(directory)));
    }

    // Returns a copy made under the lock, so a test can walk it while OnStatus appends.
    std::vector<Status> Statuses() {
        std::lock_guard hold(lock_);
        return statuses_;
    }
    // Forgets the statuses and the engine doubles' calls, the registration from SetUp among them;
    // what log_ and listener_ recorded stays.
    void ClearEvents() {
        std::lock_guard hold(lock_);
        statuses_.clear();
        bdavcalls::Clear();
        bdavhost::Reset();
    }
    int Prohibited() {
        int n = 0;
        for (const Status& s : Statuses()) n += s.type == USR_EVENT_PROHIBITED ? 1 : 0;
        return n;
    }
    // Dereferences the state manager, which is null after DeleteInterfaces, so call it only while
    // the interfaces exist.
    BDAVStateManager& State() { return *manager_->GetStateManager(); }

    std::unique_ptr<OsLeakCheck> leaks_;
    LogCapture log_;
    CountingListener listener_;
    BDAVManager* manager_ = nullptr;
    std::vector<void*> playlists_;

private:
    // Static because a plain function is registered; the context is the fixture that SetUp passed.
    // TearDown removes the callback before lock_ and statuses_ are destroyed.
    static i32 OnStatus(ZEBU_STATUS_EVENT* event, void* context) {
        auto* self = static_cast<ManagerTest*>(context);
        std::lock_guard hold(self->lock_);
        self->statuses_.push_back({event->type, event->p1, event->p2});
        return 0;
    }

    std::mutex lock_;
    std::vector<Status> statuses_;
};

}  // namespace bdavmgrtest
