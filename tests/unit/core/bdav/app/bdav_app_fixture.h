// What the application interface's tests share: the writer's rec tree in
// the virtual drive, the interface started as the adapter starts it (the
// engine and reader handles stand-ins answered by the playback tests' call
// recorders), the host's status events kept, and at the end the interface
// ended and a check that every task, queue, semaphore and allocation is back.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "bdav_app_step_faults.h"
#include "core/bdav/bdav_app.h"
#include "core/bdav/playback/bdav_manager.h"
#include "core/media/media_command.h"
#include "recorders/log_capture.h"
#include "recorders/os_leak_check.h"
#include "unit/core/bdav/database/bdav_tree_expect.h"
#include "unit/core/bdav/playback/bdav_command_engine_calls.h"
#include "unit/core/bdav/playback/bdav_engine_calls.h"
#include "usrapi/usrapi.h"

namespace bdavapptest {

inline void* const kLoader = reinterpret_cast<void*>(0x10);
inline void* const kEngine = reinterpret_cast<void*>(0xE0);
inline void* const kReader = reinterpret_cast<void*>(0xD0);

inline constexpr u32 kSelectPlaylist = 30;
inline constexpr u32 kPlaying = 2;  // the play command's status
inline constexpr u32 kStopped = 3;
inline constexpr u32 kSplash = 61;
inline constexpr u32 kProtected = 96;

struct Status {
    u32 type;
    uintptr_t p1, p2, p3;
    bool operator==(const Status&) const = default;
};

// How many playlists the writer put in a directory of the rec tree: the
// number of the last is one less, and that many names one past the last.
inline u32 PlaylistsIn(unsigned directory) {
    return static_cast<u32>(
        bdav_layout::Listing(METANAV_FIXTURES_DIR, "rec").One("directory", {std::to_string(directory)}).U("playlists"));
}

inline std::ostream& operator<<(std::ostream& os, const Status& s) {
    return os << "{" << s.type << ", " << s.p1 << ", " << s.p2 << ", " << s.p3 << "}";
}

// Runs a function on the messenger task, as the framework runs the
// listener, and waits for it.
class OnMessenger : public MediaCommand {
public:
    explicit OnMessenger(void (*run)()) : run_(run) {}
    void operator()() override {
        MarkExecuted();
        run_();
        SetResult(0);
    }

private:
    void (*run_)();
};

class StatusRecorder {
public:
    StatusRecorder() {
        EXPECT_EQ(UsrInitialize(), 0);
        EXPECT_EQ(UsrRegisterCallback(&StatusRecorder::OnStatus, this), 0);
    }
    ~StatusRecorder() {
        (void)UsrRemoveCallback(&StatusRecorder::OnStatus);
        (void)UsrUninitialize();
    }
    std::vector<Status> All() {
        std::lock_guard hold(lock_);
        return statuses_;
    }
    // Without the play commands' own statuses (2) and the prohibited events.
    std::vector<Status> Of(u32 type) {
        std::vector<Status> out;
        for (const Status& s : All())
            if (s.type == type) out.push_back(s);
        return out;
    }
    void Clear() {
        std::lock_guard hold(lock_);
        statuses_.clear();
    }

private:
    static i32 OnStatus(ZEBU_STATUS_EVENT* event, void* context) {
        auto* self = static_cast<StatusRecorder*>(context);
        std::lock_guard hold(self->lock_);
        self->statuses_.push_back({event->type, event->p1, event->p2, event->p3});
        return 0;
    }
    std::mutex lock_;
    std::vector<Status> statuses_;
};

// The interface not yet started: a test starts it itself.
class AppOffTest : public ::testing::Test {
protected:
    void SetUp() override {
        bdavcalls::Clear();
        bdavhost::Reset();
        bdavappfault::Clear();
        ASSERT_TRUE(disc_.inserted());
    }
    void TearDown() override {
        bdavappfault::Clear();
        (void)BDAVAppUninitialize();
    }

    bdavtree::TreeInDrive disc_{"rec"};
    StatusRecorder status_;
    LogCapture log_;
    // Declared last: it counts what the test itself makes.
    OsLeakCheck leaks_;
};

// The interface started; both directories of the rec tree counted, none
// loaded.
class AppTest : public AppOffTest {
protected:
    void SetUp() override {
        AppOffTest::SetUp();
        ASSERT_EQ(BDAVAppInitialize(kLoader, kReader, kEngine), 0);
    }
    void TearDown() override {
        EXPECT_EQ(BDAVAppUninitialize(), 0);
        AppOffTest::TearDown();
        leaks_.expectNothingLeft();
    }

    int Command(u32 code, u32 parameter = 0) {
        return BDAVAppSendPlaybackCommand(static_cast<ZEBU_COMMAND>(code), parameter);
    }
    // The listener's end of a playlist, on the messenger task.
    void EndOfPlaylist() {
        auto* run = new OnMessenger([] { BDAVManager::Instance()->GetMediaListener()->NotifyPlaybackComplete(); });
        run->AddReference();
        EXPECT_EQ(BDAVManager::Instance()->ProcessCommand(run, true), 0);
        run->DropReference();
    }
    // Waits until the commands posted so far have run.
    void Drain() {
        auto* run = new OnMessenger([] {});
        run->AddReference();
        EXPECT_EQ(BDAVManager::Instance()->ProcessCommand(run, true), 0);
        run->DropReference();
    }
    BDAVStateManager& State() { return *BDAVManager::Instance()->GetStateManager(); }
    // The clip of the playing playlist's k-th play item, as the reader was
    // asked to play it last.
    std::vector<bdavcalls::Play> Plays() { return bdavcalls::Plays(); }
    // The play item's IN time of the listing.
    u32 In(unsigned directory, const std::string& playlist, unsigned k = 0) {
        return static_cast<u32>(
            disc_.listing().One("item", {std::to_string(directory), playlist, std::to_string(k)}).U("in"));
    }
    // A position of the playing playlist's first clip: its IN time plus the
    // seconds, as the position events leave it.
    void PlayedTo(unsigned directory, const std::string& playlist, u32 seconds) {
        State().SetCurrentClip(0);
        State().SetCurrentClipPoint(In(directory, playlist) + seconds * 45000);
    }
    int Prohibited() { return static_cast<int>(status_.Of(USR_EVENT_PROHIBITED).size()); }
};

}  // namespace bdavapptest
