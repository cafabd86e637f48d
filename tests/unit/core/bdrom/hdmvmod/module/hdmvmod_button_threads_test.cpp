// Button programs of a generated menu: the always-on menu of hdmvprog/'s
// playlist 3 (bdrom_play/'s feature clip) shown by the real
// interactive-graphics decoder, a button activated there, its commands
// handed to the module by the test as the module manager hands them over.
// The program runs after the button's sound, and its activation completes
// in the decoder, also when a terminate drops the program unrun.
#include <arpa/inet.h>

#include <cstring>
#include <mutex>
#include <optional>

#include "runtime/attached_thread.h"
#include "hdmvmod_engine_fixture.h"
#include "doubles/ig_commands_sent_impl.h"

namespace {

// The button records the decoder handed up, in order.
struct Held {
    std::vector<tagMVOBJ_NAV_COMMAND> commands;  // host order
    u8 sound;
    void* activation;
};
std::mutex gHeldMutex;
std::vector<Held> gHeld;

void Hold(const tagPE_EVENT_IG_BUTTON_ACTIVATED* record) {
    Held held{{}, record->soundId, reinterpret_cast<void*>(record->userValue)};
    // Three big-endian words a command, as on the disc.
    const auto* bytes = static_cast<const u8*>(record->commands);
    for (u16 i = 0; i < record->commandCount; ++i) {
        u32 words[3];
        std::memcpy(words, bytes + i * 12, sizeof words);
        held.commands.push_back({ntohl(words[0]), ntohl(words[1]), ntohl(words[2])});
    }
    std::lock_guard hold(gHeldMutex);
    gHeld.push_back(std::move(held));
}

std::vector<Held> HeldRecords() {
    std::lock_guard hold(gHeldMutex);
    return gHeld;
}

}  // namespace

namespace hdmvtest {
namespace {

constexpr u32 kPsrButton = 10;
constexpr u32 kIgActivateComplete = 12;
// Button 2 of the menu's page 0: Move r1 2, EQ r1 2, JumpTitle 2; its
// activated sound is sound 1 (the quarter-second chime).
constexpr u32 kButton = 2;
constexpr u8 kButtonSound = 1;

class HdmvButtons : public HdmvEngineTest {
protected:
    void SetUp() override {
        ClearSentIg();
        {
            std::lock_guard hold(gHeldMutex);
            gHeld.clear();
        }
        HdmvEngineTest::SetUp();
        if (HasFatalFailure()) return;
        hdmvdoubles::SetBobjTap(Hold);
    }

    // The menu is up (its second display set, at 3 s, shows page 0 with
    // button 1 selected) while the movie program waits on its playlist;
    // then button 2 is selected and activated and its record comes up.
    Held ActivateButton() {
        EXPECT_EQ(HdmvModProcessMobj(kMenu), 0);
        EXPECT_TRUE(WaitUntil(
            [&] { return reports_.Of(pbcplay::Report::Pe, PE_EVENT_IG_PAGE_ACTIVATED).size() >= 2; }, 60000))
            << Story();
        EXPECT_TRUE(WaitUntil([] { return Psr(kPsrButton) == 1; })) << Story();
        EXPECT_EQ(HdmvModGetState(), 1u);
        // Buttons 1 to 3 share one overlap group, 1 shown: 2 is enabled
        // first, then reached from 1 by its down link.
        EXPECT_EQ(PlayCtrlEnableButton(kButton), 0);
        EXPECT_EQ(PlayCtrlMoveDownSelectedButton(), 0);
        EXPECT_TRUE(WaitUntil([] { return Psr(kPsrButton) == kButton; })) << Story();
        EXPECT_EQ(PlayCtrlActivateButton(), 0);
        EXPECT_TRUE(WaitUntil([] { return !HeldRecords().empty(); }, 30000)) << Story();
        const std::vector<Held> held = HeldRecords();
        return held.empty() ? Held{} : held[0];
    }

    static tagMVOBJ_NAV_COMMAND* Buffer(const Held& held) { return PoolProgram(held.commands); }

    bool WaitForCompletionIn(void* activation) {
        return WaitUntil([&] {
            for (const SentIg& s : SentIgOf(kIgActivateComplete))
                if (s.argument == reinterpret_cast<uintptr_t>(activation)) return true;
            return false;
        });
    }
};

TEST_F(HdmvButtons, AMenuButtonsProgramRunsAfterItsSoundAndCompletesItsActivationInTheDecoder) {
    const Held held = ActivateButton();
    ASSERT_EQ(held.commands.size(), 3u);
    EXPECT_EQ(held.sound, kButtonSound);
    ASSERT_NE(held.activation, nullptr);
    hdmvdoubles::ClearSteps();
    ASSERT_EQ(HdmvModProcessBobj(Buffer(held), 3, held.sound, held.activation), 0);
    ASSERT_TRUE(WaitForEvents(1)) << Story();
    EXPECT_EQ(events_.All()[0], (Event{HDMVMOD_EVENT_JUMP_TITLE, 2}));
    EXPECT_EQ(Gpr(1), 2u);

    ASSERT_TRUE(WaitForCompletionIn(held.activation)) << Story();
    EXPECT_EQ(SentIgOf(kIgActivateComplete).back().result, 0) << "the decoder took its activation back";
    std::vector<std::string> order;
    for (const hdmvdoubles::Step& s : hdmvdoubles::Steps()) order.push_back(s.call);
    EXPECT_EQ(order, (std::vector<std::string>{"sound", "complete", "event"}))
        << "the sound first, then the program, whose activation completes before its jump is reported";
    const hdmvdoubles::Step sound = hdmvdoubles::StepsOf("sound")[0];
    EXPECT_EQ(sound.value, kButtonSound);
    EXPECT_TRUE(hdmvdoubles::StepsOf("complete")[0].semaphoreHeld);
    EXPECT_TRUE(PoolIsWhole());
    EXPECT_EQ(HdmvModTerminateMobj(), 0);
}

// The task waits for another program's sound when the manager's terminate
// comes, and the menu button's program is queued behind the terminate: it
// is dropped, never runs, and its activation still goes back to the decoder.
TEST_F(HdmvButtons, ATerminateDropsAQueuedButtonProgramAndItsActivationStillCompletesInTheDecoder) {
    const Held held = ActivateButton();
    ASSERT_NE(held.activation, nullptr);
    hdmvdoubles::CloseSoundGate();
    ASSERT_EQ(HdmvModProcessBobj(PoolProgram({Nop()}), 1, 0, hdmvdoubles::LocalActivation()), 0);
    ASSERT_TRUE(WaitUntil(hdmvdoubles::SoundGateHolds));
    std::optional<i32> terminated;
    {
        AttachedThread manager("ModMgrTask", [&] { terminated = HdmvModTerminateMobj(); });
        ASSERT_TRUE(WaitUntil([] { return OS_MsgQNumMsgs(hHdmvMod->queue) == 1; }));
        ASSERT_EQ(HdmvModProcessBobj(Buffer(held), static_cast<u32>(held.commands.size()), held.sound,
                                     held.activation),
                  0);
        hdmvdoubles::OpenSoundGate();
    }
    EXPECT_EQ(terminated, 0);
    ASSERT_TRUE(WaitForCompletionIn(held.activation)) << Story();
    for (const hdmvdoubles::Step& s : hdmvdoubles::StepsOf("complete")) EXPECT_TRUE(s.semaphoreHeld);
    EXPECT_EQ(Gpr(1), 0u) << "the dropped program never ran";
    EXPECT_TRUE(events_.All().empty());
    EXPECT_EQ(HdmvModGetState(), 0u);
    EXPECT_TRUE(PoolIsWhole());
    EXPECT_TRUE(WaitUntil([] { return PlayCtrlGetState() == PBC_STATE_STOPPED; })) << Story();
}

}  // namespace
}  // namespace hdmvtest
