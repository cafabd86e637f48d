#include "core/media/media_manager.h"

#include <gtest/gtest.h>

#include <set>
#include <typeinfo>

#include "core/media/media_command.h"
#include "doubles/os_faults.h"
#include "os/os.h"
#include "recorders/log_capture.h"
#include "runtime/wait_until.h"
#include "unit/core/media/media_test_rig.h"

namespace mediatest {
namespace {

using Manager = MediaRig;

// A command whose permission and result the test chooses; it records that it
// ran and which status it sent.
class ScriptedCommand : public MediaCommand {
public:
    ScriptedCommand(bool allowed, int result) : allowed_(allowed), result_(result) {}
    void operator()() override {
        MarkExecuted();
        SetResult(result_);
    }
    bool IsAllowed() override { return allowed_; }
    void SendStatus() override { ++statusSent; }
    int statusSent = 0;

private:
    bool allowed_;
    int result_;
};

// Holds the messenger until this many messages are queued behind it, then
// stops playback, which drops them unrun.
class StopOnceQueued : public MediaCommand {
public:
    explicit StopOnceQueued(int behind) : behind_(behind) {}
    void operator()() override {
        MarkExecuted();
        const u32 queue = MediaManager::Instance()->GetMessenger()->queue_;
        while (OS_MsgQNumMsgs(queue) < behind_) OS_TaskDelayMsec(1);
        SetResult(StopPlayback());
    }

private:
    int behind_;
};

TEST_F(Manager, CodesWithoutACommandGiveNull) {
    const std::set<u32> listed{3, 4, 5, 7, 9, 10, 11, 12, 13, 16, 23, 29, 31, 40, 41};
    for (u32 code = 0; code <= 72; ++code) {
        MediaCommand* command = manager_->GetCommand(static_cast<ZEBU_COMMAND>(code), 1);
        EXPECT_EQ(command != nullptr, listed.count(code) == 1) << "code " << code;
        delete command;
    }
}

TEST_F(Manager, CommandsCarryTheirParameterAsTheHostGaveIt) {
    // What each command does with its parameter shows in its status event, sent
    // at once when the command is posted without waiting.
    struct Row {
        ZEBU_COMMAND code;
        unsigned int parameter;
        Status status;
    } rows[] = {
        {ZEBU_COMMAND_BWD_PLAY, 2000, {USR_EVENT_FAST_BACKWARD, 2000, 0}},
        {ZEBU_COMMAND_BWD_PLAY, 500, {USR_EVENT_SLOW_BACKWARD, 500, 0}},
        {ZEBU_COMMAND_FWD_PLAY, 2000, {USR_EVENT_FAST_FORWARD, 2000, 0}},
        {ZEBU_COMMAND_FWD_PLAY, 500, {USR_EVENT_SLOW_FORWARD, 500, 0}},
        {ZEBU_COMMAND_FWD_PLAY, 1, {USR_EVENT_STEP_FORWARD, 1, 0}},
        {ZEBU_COMMAND_PAUSE_ON, 77, {USR_EVENT_PAUSED, 0, 0}},
        {ZEBU_COMMAND_PAUSE_OFF, 77, {USR_EVENT_PLAYING, 1000, 0}},
        {ZEBU_COMMAND_PLAY, 77, {USR_EVENT_PLAYING, 1000, 0}},
        {ZEBU_COMMAND_REPEAT, 0x304, {USR_EVENT_REPEAT, 4, 0}},
        {ZEBU_COMMAND_STOP, 0, {USR_EVENT_STOPPED, 0, 0}},
    };
    ThreeClips();
    for (const Row& row : rows) {
        ClearStatuses();
        EXPECT_EQ(Host(row.code, row.parameter, false), 0) << row.code;
        EXPECT_EQ(Statuses(), std::vector<Status>{row.status}) << row.code << " " << row.parameter;
    }
}

TEST_F(Manager, StreamAndDisplayParametersBecomeIndexesFromZero) {
    // Stream numbers are counted from 1 by the host: 0 names stream 255, which
    // no clip has; any nonzero display parameter shows subtitles.
    ThreeClips();
    Clip(0).streams.AddSubtitle();
    ASSERT_EQ(Host(ZEBU_COMMAND_GOTO_TIME, 0), 0);
    State().SetCurrentClipPoint(Clip(0).GetBegin());
    EXPECT_EQ(Host(ZEBU_COMMAND_AUDIO_STREAM, 0), -6);
    EXPECT_EQ(Clip(0).streams.audioAsked.back(), 255);
    EXPECT_EQ(State().GetAudioStream(), 0);
    EXPECT_EQ(Host(ZEBU_COMMAND_AUDIO_STREAM, 0x301), 0) << "the low byte, 1: stream 0, already playing";
    EXPECT_EQ(Host(ZEBU_COMMAND_SUBTITLE_DISPLAY, 7), 0);
    EXPECT_EQ(State().GetSubtitleDisplay(), 1);
    EXPECT_EQ(mediacalls::Named("PEiConfigureShowSubPic").size(), 1u);
    EXPECT_EQ(Host(ZEBU_COMMAND_SUBTITLE_DISPLAY, 0), 0);
    EXPECT_EQ(State().GetSubtitleDisplay(), 0);
    EXPECT_EQ(Host(ZEBU_COMMAND_SUBTITLE_STREAM, 0), -6);
    EXPECT_EQ(Clip(0).streams.subtitleAsked.back(), 255);
    EXPECT_EQ(Host(ZEBU_COMMAND_SUBTITLE_STREAM, 0x201), 0) << "the low byte, 1: stream 0";
}

TEST_F(Manager, ProcessCommandAnswersEveryRefusalWithOneProhibitedEvent) {
    struct Row {
        const char* what;
        bool allowed;
        int result;
        bool sync;
        int answer;
        int prohibited;
        int status;
    } rows[] = {
        {"done, waited for", true, 0, true, 0, 0, 1},
        {"not allowed", false, 0, true, 1, 1, 0},
        {"not allowed, not waited for", false, 0, false, 1, 1, 0},
        {"failed, waited for", true, -6, true, -6, 1, 0},
        {"its own result", true, 3, true, 3, 1, 0},
        {"failed, not waited for: status at once", true, -6, false, 0, 0, 1},
    };
    for (const Row& row : rows) {
        ClearStatuses();
        auto* command = new ScriptedCommand(row.allowed, row.result);
        command->AddReference();
        EXPECT_EQ(manager_->ProcessCommand(command, row.sync), row.answer) << row.what;
        EXPECT_EQ(command->statusSent, row.status) << row.what;
        EXPECT_EQ(Prohibited(), row.prohibited) << row.what;
        command->DropReference();
    }
    ClearStatuses();
    EXPECT_EQ(manager_->ProcessCommand(nullptr, true), -2);
    EXPECT_TRUE(Statuses().empty());
}

TEST_F(Manager, ASynchronousCommandDroppedByAStopIsRefused) {
    ThreeClips();
    auto* stop = new StopOnceQueued(1);
    stop->AddReference();
    ASSERT_EQ(manager_->ProcessCommand(stop, false), 0);
    auto* dropped = new ScriptedCommand(true, 0);
    dropped->AddReference();
    EXPECT_EQ(manager_->ProcessCommand(dropped, true), -6);
    EXPECT_EQ(dropped->executed, 0);
    EXPECT_EQ(dropped->statusSent, 0);
    EXPECT_EQ(Prohibited(), 1);
    EXPECT_EQ(dropped->ReferenceCount(), 1u) << "the messenger's reference went with the carrier";
    dropped->DropReference();
    stop->DropReference();
}

TEST_F(Manager, StopEmptiesTheQueueNewestFirst) {
    // Every message still queued is dropped without running, the newest first,
    // so each waiting sender is woken in turn.
    struct Probe : MessageBase {
        Probe(std::vector<int>& order, int id) : order_(order), id_(id) {}
        ~Probe() override { order_.push_back(id_); }
        void operator()() override { order_.push_back(-id_); }
        std::vector<int>& order_;
        int id_;
    };
    std::vector<int> order;
    auto* stop = new StopOnceQueued(4);
    stop->AddReference();
    Messenger* messenger = manager_->GetMessenger();
    ASSERT_EQ(manager_->ProcessCommand(stop, false), 0);
    ASSERT_EQ(messenger->SendMsg(new Probe(order, 1), false), 0);
    ASSERT_EQ(messenger->SendMsg(new Probe(order, 2), false), 0);
    ASSERT_EQ(messenger->SendMsg(new Probe(order, 3), false), 0);
    // A synchronous message last waits until the stop is through.
    auto* last = new ScriptedCommand(true, 0);
    last->AddReference();
    EXPECT_EQ(manager_->ProcessCommand(last, true), -6);
    last->DropReference();
    stop->DropReference();
    // The newest went first, so the three probes go while this sender is back.
    ASSERT_TRUE(WaitUntil([&order] { return order.size() == 3; }, 5000));
    for (int id : order) EXPECT_GT(id, 0) << "a dropped message ran";
    EXPECT_TRUE(std::is_sorted(order.rbegin(), order.rend())) << "newest first";
}

TEST_F(Manager, DeleteInterfacesTwiceFindsNothingTheSecondTime) {
    manager_->DeleteInterfaces();
    EXPECT_EQ(manager_->GetMessenger(), nullptr);
    EXPECT_EQ(manager_->GetClipManager(), nullptr);
    EXPECT_EQ(manager_->GetPlaymarkManager(), nullptr);
    EXPECT_EQ(manager_->GetStateManager(), nullptr);
    EXPECT_EQ(manager_->GetEventManager(), nullptr);
    EXPECT_FALSE(mediacalls::PERegistered());
    mediacalls::ClearCalls();
    manager_->DeleteInterfaces();
    EXPECT_TRUE(mediacalls::Calls().empty());
}

TEST_F(Manager, InterfacesComeInOrderAndGoInReverse) {
    EXPECT_EQ(MediaManager::Instance(), manager_);
    EXPECT_EQ(manager_->GetPE(), reinterpret_cast<void*>(0x5E));
    EXPECT_EQ(manager_->GetDR(), reinterpret_cast<void*>(0xD4));
    EXPECT_EQ(manager_->GetMediaListener(), &listener_);
    EXPECT_EQ(attachCalls_, (std::vector<std::string>{"DRAttachEventHandler", "PERegisterForEvents"}));
    EXPECT_TRUE(mediacalls::PERegistered());
    manager_->DeleteInterfaces();
    // The event manager goes first: no callback may reach a manager half gone.
    EXPECT_EQ(mediacalls::Names(), (std::vector<std::string>{"PEDetachEvent", "DRDetachEventHandler"}));
    delete manager_;
    manager_ = nullptr;
    EXPECT_EQ(MediaManager::Instance(), nullptr);
}

TEST_F(Manager, AMessengerThatCannotBeMadeFailsCreateInterfaces) {
    manager_->DeleteInterfaces();
    delete manager_;
    manager_ = nullptr;
    for (const os_faults::Call call : {os_faults::Call::MsgQ, os_faults::Call::Spawn}) {
        OsLeakCheck leaks;
        LogCapture log;
        TestManager manager(&listener_, {0});
        os_faults::Arm({.call = call, .name = call == os_faults::Call::Spawn ? "KRVMessengerTask" : nullptr,
                        .failWith = call == os_faults::Call::Spawn ? 0xFFFFFFFF : 0});
        EXPECT_EQ(manager.CreateInterfaces(), -6);
        EXPECT_TRUE(os_faults::Disarm());
        EXPECT_TRUE(log.contains("Failed to create messenger"));
        EXPECT_EQ(manager.GetMessenger(), nullptr);
        // Without a messenger nothing is posted: a command is refused at once.
        auto* stop = new MediaStopCommand();
        stop->AddReference();
        EXPECT_EQ(manager.ProcessCommand(stop, true), -6);
        stop->DropReference();
        manager.DeleteInterfaces();
        leaks.expectNothingLeft();
    }
}

TEST_F(Manager, StreamsAtTimeFollowThePathToTheClip) {
    ThreeClips();
    EXPECT_EQ(manager_->GetStreamsAtTime(61 * kSecond), &Clip(1).streams);
    EXPECT_EQ(manager_->GetStreamsAtTime(180 * kSecond), nullptr) << "past the end";
    Clip(2).noStreams = true;
    EXPECT_EQ(manager_->GetStreamsAtTime(150 * kSecond), nullptr);
    manager_->Clips().noPath = true;
    EXPECT_EQ(manager_->GetStreamsAtTime(0), nullptr);
}

}  // namespace
}  // namespace mediatest
