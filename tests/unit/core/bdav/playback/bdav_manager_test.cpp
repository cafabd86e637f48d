/*
 * Checks the BDAV manager from its creation to its deletion: the single instance, the interfaces
 * it makes and drops, the state it shows to the clip model, and its translation of host codes into
 * command objects. Each test starts with the manager and interfaces that the fixture made over the
 * engine doubles. A test that needs another manager deletes the interfaces, then the manager, and
 * clears manager_ so that TearDown does not delete it again. The command tests build commands
 * without posting them, and look at their type or at the call they make to the engine.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "bdav_manager_fixture.h"
#include "core/media/media_command.h"
#include "doubles/os_faults.h"

namespace {

using bdavmgrtest::ManagerTest;

class BdavManager : public ManagerTest {};

TEST_F(BdavManager, OneManagerLivesAndIsTheModelsHostWhileItDoes) {
    EXPECT_EQ(BDAVManager::Instance(), manager_);
    EXPECT_EQ(MediaManager::Instance(), manager_);
    EXPECT_EQ(BDAVModelHost::Instance(), manager_);
    int other = 0;
    // The handles given here differ from the fixture's, so the checks of GetPE, GetDR and the
    // listener below also show that a second Create leaves the first manager's values alone.
    EXPECT_EQ(BDAVManager::Create(&other, &other, nullptr), manager_)
        << "the second Create returns the first";
    EXPECT_EQ(manager_->GetPE(), bdavtest::kEngine);
    EXPECT_EQ(manager_->GetDR(), bdavtest::kReader);
    EXPECT_EQ(manager_->GetMediaListener(), &listener_);
    manager_->DeleteInterfaces();
    delete manager_;
    manager_ = nullptr;
    EXPECT_EQ(BDAVManager::Instance(), nullptr);
    EXPECT_EQ(MediaManager::Instance(), nullptr);
    EXPECT_EQ(BDAVModelHost::Instance(), nullptr);
}

TEST_F(BdavManager, ItsInterfacesAreTheBdavOnesAndGoWithDeleteInterfaces) {
    ASSERT_NE(manager_->GetMessenger(), nullptr);
    EXPECT_NE(manager_->GetClipManager(), nullptr);
    EXPECT_EQ(manager_->GetClipManager()->GetPrimaryClipPath(), nullptr) << "nothing loaded";
    ASSERT_NE(manager_->GetPlaymarkManager(), nullptr);
    EXPECT_EQ(manager_->GetPlaymarkManager()->GetNumberOfPlaymarks(), 0u);
    ASSERT_NE(manager_->GetEventManager(), nullptr);
    EXPECT_TRUE(bdavhost::Registered()) << "the engine's and the reader's callbacks";
    // The two parts combine to 0xC1064006. The list is compared whole, so registering twice, or
    // any other recorded engine call during CreateInterfaces, would fail here too.
    const std::vector<bdavcalls::Call> registered{{"PERegisterForEvents", {0x1060006ull | 0xC0004000ull}}};
    EXPECT_EQ(bdavhost::Calls(), registered) << "the BDAV event mask";
    // The cast turns the state manager's address into that of its flag base, so the comparison
    // shows that the event manager uses this very object and not a flag of its own.
    EXPECT_EQ(manager_->GetEventManager()->GetAuxiliaryAudioFlag(),
              static_cast<BDAVAuxiliaryAudioFlag*>(&State()));
    // Through the host interface the model must reach the same clip manager that the manager hands
    // out itself.
    EXPECT_EQ(static_cast<BDAVModelHost*>(manager_)->GetClipManager(), manager_->GetClipManager());

    BDAVStateManager& state = State();
    // A fresh state has auxiliary audio enabled but not running; the two flags are separate.
    EXPECT_EQ(state.GetAuxiliaryAudioEnabled(), 1);
    EXPECT_EQ(state.GetAuxiliaryAudioRunning(), 0);
    EXPECT_EQ(state.GetThumbnailCount(), 0u);
    EXPECT_EQ(state.GetPlaybackState(), MEDIA_PLAYBACK_STOPPED);
    EXPECT_EQ(state.GetAudioStream(), 0);

    manager_->DeleteInterfaces();
    EXPECT_EQ(manager_->GetMessenger(), nullptr);
    EXPECT_EQ(manager_->GetClipManager(), nullptr);
    EXPECT_EQ(manager_->GetPlaymarkManager(), nullptr);
    EXPECT_EQ(manager_->GetStateManager(), nullptr);
    EXPECT_EQ(manager_->GetEventManager(), nullptr);
    EXPECT_FALSE(bdavhost::Registered());
    // With the state manager gone the answer is an empty optional, not a selection with both flags
    // false.
    EXPECT_EQ(manager_->GetSelectionState(), std::nullopt) << "no state manager";
    // A second call finds nothing left to delete and must do no harm; TearDown makes a third.
    manager_->DeleteInterfaces();
}

TEST_F(BdavManager, TheModelSeesTheAuxiliaryAudioAndTheTrickFlag) {
    // Asks the manager anew at each use, so the later checks see the changed state. On an empty
    // optional value() throws, which fails the test.
    const auto selection = [&] { return manager_->GetSelectionState().value(); };
    EXPECT_FALSE(selection().auxiliaryAudioRunning);
    EXPECT_FALSE(selection().trickPlay);
    State().SetAuxiliaryAudioRunning(1);
    // Value-initialised, so the trick flag is the only field that is not zero.
    _tagPE_ISTREAMCTRL_PLAYRATE fast{};
    fast.trickFlag = 1;
    State().SetPlaybackRate(fast);
    EXPECT_TRUE(selection().auxiliaryAudioRunning);
    EXPECT_TRUE(selection().trickPlay);
}

TEST_F(BdavManager, AMessengerThatCannotBeMadeFailsCreateInterfacesAndLeavesNothing) {
    // The fixture's manager has to go first, since Create would return it as long as it lives.
    manager_->DeleteInterfaces();
    delete manager_;
    manager_ = nullptr;
    // The messenger needs both a queue and a task. Each is made to fail in turn, and both must end
    // in the same -6 with no messenger left.
    for (const os_faults::Call call : {os_faults::Call::MsgQ, os_faults::Call::Spawn}) {
        SCOPED_TRACE(static_cast<int>(call));
        manager_ = BDAVManager::Create(bdavtest::kEngine, bdavtest::kReader, &listener_);
        // The failure value follows the call: 0 for the queue, 0xFFFFFFFF for the task, whose
        // fault is also tied to the messenger's task name.
        os_faults::Arm({.call = call,
                        .name = call == os_faults::Call::Spawn ? "KRVMessengerTask" : nullptr,
                        .failWith = call == os_faults::Call::Spawn ? 0xFFFFFFFF : 0});
        EXPECT_EQ(manager_->CreateInterfaces(), -6);
        EXPECT_TRUE(os_faults::Disarm());
        EXPECT_TRUE(log_.contains("Failed to create messenger"));
        EXPECT_EQ(manager_->GetMessenger(), nullptr);
        // Commands can still be built without a messenger; it is processing them that returns -6.
        EXPECT_EQ(Process(manager_->GetCommand(ZEBU_COMMAND_STOP, 0)), -6) << "nothing to post to";
        manager_->DeleteInterfaces();
        delete manager_;
        manager_ = nullptr;
    }
}

TEST_F(BdavManager, HostCommandsBecomeTheBdavCommands) {
    struct Row {
        ZEBU_COMMAND code;
        unsigned int parameter;
        std::function<bool(MediaCommand*)> is;
    };
    // Pause, play and both scan directions share one command class, so the type alone cannot tell
    // them apart; the next test checks the rates they carry.
    const auto rate = [](MediaCommand* c) { return dynamic_cast<BDAVSetRateCommand*>(c) != nullptr; };
    const Row rows[] = {
        {ZEBU_COMMAND_PAUSE_ON, 0, rate},
        {ZEBU_COMMAND_PAUSE_OFF, 0, rate},
        {ZEBU_COMMAND_PLAY, 0, rate},
        {ZEBU_COMMAND_STOP, 0, [](MediaCommand* c) { return dynamic_cast<BDAVStopCommand*>(c) != nullptr; }},
        {ZEBU_COMMAND_NEXT_CHAPTER, 0,
         [](MediaCommand* c) { return dynamic_cast<BDAVSkipNextCommand*>(c) != nullptr; }},
        {ZEBU_COMMAND_PREV_CHAPTER, 0,
         [](MediaCommand* c) { return dynamic_cast<BDAVSkipPreviousCommand*>(c) != nullptr; }},
        {ZEBU_COMMAND_RESTART_CHAPTER, 0,
         [](MediaCommand* c) { return dynamic_cast<BDAVSkipCurrentCommand*>(c) != nullptr; }},
        {ZEBU_COMMAND_FWD_PLAY, 2000, rate},
        {ZEBU_COMMAND_BWD_PLAY, 2000, rate},
        {ZEBU_COMMAND_PAUSE_TOGGLE, 5000, rate},
        {ZEBU_COMMAND_GOTO_CHAPTER, 1,
         [](MediaCommand* c) { return dynamic_cast<BDAVLinkMarkCommand*>(c) != nullptr; }},
        {ZEBU_COMMAND_GOTO_TIME, 9000,
         [](MediaCommand* c) { return dynamic_cast<BDAVLinkTimeCommand*>(c) != nullptr; }},
        {ZEBU_COMMAND_REPEAT, 4,
         [](MediaCommand* c) {
             // The second cast rules out a BDAV variant: repeat must be the plain media command.
             return dynamic_cast<MediaRepeatCommand*>(c) != nullptr &&
                    dynamic_cast<BDAVCommand*>(c) == nullptr;
         }},
        {ZEBU_COMMAND_AUDIO_STREAM, 1,
         [](MediaCommand* c) { return dynamic_cast<MediaAudioSelectCommand*>(c) != nullptr; }},
        {ZEBU_COMMAND_SUBTITLE_DISPLAY, 7,
         [](MediaCommand* c) { return dynamic_cast<MediaSubtitleDisplayCommand*>(c) != nullptr; }},
        {ZEBU_COMMAND_SUBTITLE_STREAM, 1,
         [](MediaCommand* c) { return dynamic_cast<MediaSubtitleSelectCommand*>(c) != nullptr; }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.code);
        MediaCommand* command = manager_->GetCommand(row.code, row.parameter);
        ASSERT_NE(command, nullptr);
        EXPECT_TRUE(row.is(command));
        // The command is never posted, so taking and dropping a reference is what releases it.
        command->AddReference();
        command->DropReference();
    }
    // Codes without a BDAV command give null, and so does 0xFFFF, a value cast into the
    // enumeration.
    for (ZEBU_COMMAND code :
         {ZEBU_COMMAND_POWER_TOGGLE, ZEBU_COMMAND_DARK, ZEBU_COMMAND_PLAY_LOCATION, ZEBU_COMMAND_EJECT,
          ZEBU_COMMAND_STEP_BACKWARD, ZEBU_COMMAND_RESERVED_27, ZEBU_COMMAND_GOTO_TITLE,
          ZEBU_COMMAND_PLAY_PROGRAM, static_cast<ZEBU_COMMAND>(0xFFFF)})
        EXPECT_EQ(manager_->GetCommand(code, 0), nullptr) << code;
}

// The rate a host command carries shows in the engine's rate question that
// IsAllowed asks before the command is posted.
TEST_F(BdavManager, RateCommandsCarryTheHostsRate) {
    struct Row {
        ZEBU_COMMAND code;
        unsigned int parameter;
        u64 rate, direction;
    };
    // The parameter counts only for the two scan commands: forward 500 asks for rate 500,
    // direction 0, and backward 2000 for rate 2000, direction 1. Pause and play ignore their 7,
    // and the toggle asks for rate 1 whatever its 5000 says.
    const Row rows[] = {
        {ZEBU_COMMAND_PAUSE_ON, 7, 0, 0},       {ZEBU_COMMAND_PAUSE_OFF, 7, 1000, 0},
        {ZEBU_COMMAND_PLAY, 7, 1000, 0},        {ZEBU_COMMAND_FWD_PLAY, 500, 500, 0},
        {ZEBU_COMMAND_BWD_PLAY, 2000, 2000, 1}, {ZEBU_COMMAND_PAUSE_TOGGLE, 5000, 1, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.code);
        // Clears the registration call of SetUp and the previous row's question, so that exactly
        // one call is expected.
        bdavhost::Reset();
        MediaCommand* command = manager_->GetCommand(row.code, row.parameter);
        command->AddReference();
        (void)command->IsAllowed();
        command->DropReference();
        const std::vector<bdavcalls::Call> asked{{"ConfigPlayRateParam", {row.rate, row.direction}}};
        EXPECT_EQ(bdavhost::Calls(), asked);
    }
}

TEST_F(BdavManager, ThumbnailRequestsLeaveOldestFirst) {
    BDAVStateManager& state = State();
    EXPECT_EQ(state.TakeOldestThumbnail(), nullptr);
    // Made-up addresses will do, as the requests are only queued and compared, never followed.
    auto* first = reinterpret_cast<BDAVThumbnailClip*>(0x10);
    auto* second = reinterpret_cast<BDAVThumbnailClip*>(0x20);
    state.PushThumbnail(first);
    state.PushThumbnail(second);
    EXPECT_EQ(state.GetThumbnailCount(), 2u);
    EXPECT_EQ(state.TakeOldestThumbnail(), first);
    EXPECT_EQ(state.TakeOldestThumbnail(), second);
    EXPECT_EQ(state.TakeOldestThumbnail(), nullptr);
}

}  // namespace
