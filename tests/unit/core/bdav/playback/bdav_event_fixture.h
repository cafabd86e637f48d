// What the BDAV event tests share: a media manager with the BDAV clip manager
// and event manager, whose every command only records its code and
// parameter when it runs on the messenger task, an auxiliary-audio flag the
// test reads, and the engine's records raised into the event manager as the
// engine's callback would.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <vector>

#include "bdav_command_engine_calls.h"
#include "bdav_model_fixture.h"
#include "core/bdav/playback/bdav_event.h"
#include "core/bdav/playback/bdav_playmark.h"
#include "core/media/media_command.h"
#include "core/media/media_command_steps.h"
#include "core/media/media_state.h"
#include "pe/pe_app/pe_events.h"
#include "pe/pe_consumer/cPEConsumer.h"
#include "pe/pe_istreamctrl/pe_strm_handlers.h"
#include "runtime/wait_until.h"

namespace bdavevttest {

using bdavtest::kStep;

struct Sent {
    unsigned int code, parameter;
    bool operator==(const Sent&) const = default;
};

class RecordingManager;

// It keeps a reference to the manager, so it has to run or be dropped before the manager is
// deleted.
class RecordedCommand : public MediaCommand {
public:
    RecordedCommand(RecordingManager& manager, Sent sent) : manager_(manager), sent_(sent) {}
    void operator()() override;

private:
    RecordingManager& manager_;
    Sent sent_;
};

class TestFlag : public BDAVAuxiliaryAudioFlag {
public:
    void SetAuxiliaryAudioRunning(int running) override { value = running; }
    // Atomic because the event code may set it on another task while the test reads it. The
    // starting -1 lets a test tell "never set" from "set to 0".
    std::atomic<int> value{-1};  // -1: never set
};

class RecordingManager : public MediaManager {
public:
    RecordingManager() : MediaManager(nullptr, nullptr, nullptr) {}
    ~RecordingManager() override = default;

    MediaClipManager* CreateClipManager() override { return new BDAVClipManager(); }
    MediaPlaymarkManager* CreatePlaymarkManager() override { return new BDAVPlaymarkManager(); }
    MediaEventManager* CreateEventManager() override {
        // The lambda reads `hasFlag` on each request, so a test can take the flag away after
        // set-up. The flag lives in this manager, which therefore has to outlive the event
        // manager.
        auto* events = new BDAVEventManager([this]() -> BDAVAuxiliaryAudioFlag* { return hasFlag ? &flag : nullptr; });
        events->RegisterEvents();
        return events;
    }
    MediaCommand* GetCommand(ZEBU_COMMAND code, unsigned int parameter) override {
        // Each code gets a recording command, so no real command changes playback, and what a test
        // sees comes from the event handling alone.
        return new RecordedCommand(*this, {static_cast<unsigned int>(code), parameter});
    }

    // Runs on the messenger task while the test thread may be reading, hence the lock here and the
    // copy returned by Commands.
    void Keep(Sent sent) {
        std::lock_guard hold(lock_);
        sent_.push_back(sent);
    }
    std::vector<Sent> Commands() {
        std::lock_guard hold(lock_);
        return sent_;
    }

    TestFlag flag;
    std::atomic<bool> hasFlag{true};

private:
    std::mutex lock_;
    std::vector<Sent> sent_;
};

// Defined down here because it calls Keep, which needs the complete RecordingManager.
inline void RecordedCommand::operator()() {
    MarkExecuted();
    manager_.Keep(sent_);
}

// These are compared with the numeric value of the command code that GetCommand receives.
inline constexpr unsigned int kGoToTime = 31;
inline constexpr unsigned int kStop = 7;
// Serves as "no second position", as "no chapter", and as the latest time when looking for any
// parked event.
inline constexpr unsigned int kNone = 0xFFFFFFFF;

class EventTest : public bdavtest::ModelTest {
protected:
    void SetUp() override {
        bdavtest::ModelTest::SetUp();
        // Cleared before CreateInterfaces, because creating the event manager registers its
        // callbacks and that should start from a clean record.
        bdavhost::Reset();
        manager_ = new RecordingManager();
        ASSERT_EQ(manager_->CreateInterfaces(), 0);
        clips_ = static_cast<BDAVClipManager*>(manager_->GetClipManager());
        host_.clipManager = clips_;
    }
    // The managers go before the playlist their clips were loaded from. Some tests call TearDown
    // and SetUp again for each case, so `playlist_` is set to null to keep it from being unloaded
    // twice.
    void TearDown() override {
        host_.clipManager = nullptr;
        manager_->DeleteInterfaces();
        delete manager_;
        if (playlist_ != nullptr) BDAVPlaylistDBUnload(playlist_);
        playlist_ = nullptr;
        bdavtest::ModelTest::TearDown();
    }

    // Call it once per SetUp, as TearDown unloads only the playlist held last. Sub path items
    // decide the file name: with them it is a .vpls, without them a .rpls.
    void Load(const bdavpls::Playlist& p, const std::vector<bdavpls::SubPlayItem>& subs = {}) {
        playlist_ = LoadPlaylist(0, subs.empty() ? "00001.rpls" : "00001.vpls", p, subs);
        clips_->Load(playlist_, 0);
        static_cast<BDAVPlaymarkManager*>(manager_->GetPlaymarkManager())->Load(playlist_);
    }
    // The chapter at the presented media time: its playmark's media time.
    unsigned int ChapterStart() {
        MediaPlaymark* mark = manager_->GetPlaymarkManager()->GetPlaymarkAtTime(MediaTime());
        return mark != nullptr ? mark->GetMediaTime() : kNone;
    }

    // Neither accessor checks for null: a playlist has to be loaded and the index in range, and
    // the reference ends with the playlist.
    BDAVPrimaryClip& Clip(unsigned int i) { return *clips_->GetPrimaryClipPath()->GetClip(i); }
    BDAVAuxAudioClip& AuxClip(unsigned int i) { return *clips_->GetAudioSubpath()->GetClip(i); }
    BDAVEventManager& Events() { return *static_cast<BDAVEventManager*>(manager_->GetEventManager()); }
    MediaStateManager& State() { return *manager_->GetStateManager(); }
    unsigned int MediaTime() { return media_steps::LockedMediaTime(State()); }

    // The engine's records, raised on this thread as on the engine's callback.
    u32 Position(void* context, unsigned int first, unsigned int second = kNone, u32 secondaryPip = 0) {
        // The record is a local, as the event manager is called directly and has returned before
        // it goes. `context` is the clip the position belongs to.
        tagPE_ISTREAMCTRL_PTS_RECORD record{first, second, 0, 0, 0, secondaryPip, 0, context};
        return Events().NotifyPEEvent(PE_EVENT_PTS, &record);
    }
    u32 Idle(MediaClip& clip, u32 input) {
        tagPE_CONSUMER_EVENT_STREAM record{&clip, input};
        return Events().NotifyPEEvent(PE_EVENT_BOS_HOLD, &record);
    }
    u32 DecodeDone(MediaClip& clip, u32 input) {
        // Here the input comes before the clip, the reverse of the stream record used by Idle.
        tagPE_CONSUMER_EVENT_DECODE_DONE record{0, input, &clip};
        return Events().NotifyPEEvent(PE_EVENT_DECODE_DONE, &record);
    }
    u32 PresentationStart(MediaClip& clip, u32 input) {
        tagPE_CONSUMER_EVENT_PRES_START record{0, input, 0, &clip};
        return Events().NotifyPEEvent(PE_EVENT_PRES_START, &record);
    }

    // Returns once everything posted so far has run on the messenger task.
    void Settle() {
        // The flag is set by the destructor and not by the call operator, so the wait ends only
        // when the messenger has finished with the message and freed it. Messages posted earlier
        // have run by then.
        struct Mark : MessageBase {
            explicit Mark(std::atomic<bool>& gone) : gone_(gone) {}
            ~Mark() override { gone_ = true; }
            void operator()() override {}
            std::atomic<bool>& gone_;
        };
        std::atomic<bool> gone{false};
        ASSERT_EQ(manager_->GetMessenger()->SendMsg(new Mark(gone), false), 0);
        // Waiting here for up to 5 seconds also keeps `gone`, which the message refers to, alive
        // until it is set.
        ASSERT_TRUE(WaitUntil([&gone] { return gone.load(); }, 5000));
    }
    std::vector<Sent> Commands() {
        // Commands run later on the messenger task, so reading the list without settling first
        // could miss some.
        Settle();
        return manager_->Commands();
    }

    RecordingManager* manager_ = nullptr;
    BDAVClipManager* clips_ = nullptr;
    void* playlist_ = nullptr;
};

}  // namespace bdavevttest
