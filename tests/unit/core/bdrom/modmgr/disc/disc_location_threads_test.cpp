// Play locations taken and replayed on the generated disc hdmv_mini/ played
// end to end: where a location can be taken, the round trip through another
// title, the time word and the replay's start second, the registers that keep
// their current values, and the blocks naming what the disc does not have.
#define MODMGR_PLAY_RIG_MAIN
#include <memory>

#include "core/bdrom/hdmvmod/hdmvmod.h"
#include "core/bdrom/playctrl/registers/pbc_registers.h"
#include "core/bdrom/playctrl/queries/playctrl_queries.h"
#include "disc_rig.h"

namespace modmgrplay {
namespace {

constexpr u32 kPsrParental = 13, kPsrAudioLanguage = 16, kPsrPlayerProfile = 31;

class DiscLocation : public DiscRig {
protected:
    // A location block as the host keeps it: heap memory of the handle size.
    static std::unique_ptr<tagMODMGR_LOCATION> Block() {
        auto block = std::make_unique<tagMODMGR_LOCATION>();
        std::memset(block.get(), 0xEE, sizeof *block);
        return block;
    }
    static void Replay(tagMODMGR_LOCATION* block) {
        ASSERT_EQ(ModMgrAddUserEvent(MODMGR_PLAY_LOCATION, reinterpret_cast<uintptr_t>(block)), 0);
    }
};

TEST_F(DiscLocation, IsTakenOnlyInAnHdmvMovieTitleOtherThanTheTopMenuAndOnlyIntoAFullSizedBlock) {
    auto block = Block();
    const tagMODMGR_LOCATION untouched = *block;
    EXPECT_EQ(ModMgrGetLocation(nullptr, kModMgrLocationSize), -2);
    EXPECT_EQ(ModMgrGetLocation(block.get(), kModMgrLocationSize), 1) << "no title yet";

    ASSERT_NO_FATAL_FAILURE(PlayIntoTitle1());
    EXPECT_EQ(ModMgrGetLocation(block.get(), kModMgrLocationSize - 1), -1);
    EXPECT_TRUE(log_.contains("ModMgrGetLocation: Invalid size!"));

    Post(MODMGR_MENU_CALL);
    ASSERT_TRUE(WaitForSeen(PLAYCTRL_EVENT_PRESENTATION_START, 3)) << Story();
    EXPECT_EQ(ModMgrGetLocation(block.get(), kModMgrLocationSize), 1) << "the Top Menu";

    Post(MODMGR_TITLE_SEARCH, 2);
    ASSERT_TRUE(WaitForSeen(PLAYCTRL_EVENT_PRESENTATION_START, 4)) << Story();
    ASSERT_EQ(TitleType(), MODMGR_TITLE_HDMV_INTERACTIVE);
    EXPECT_EQ(ModMgrGetLocation(block.get(), kModMgrLocationSize), 1) << "an interactive title";

    Post(MODMGR_TITLE_SEARCH, kBdjTitle);
    ASSERT_TRUE(WaitForSeen(PLAYCTRL_EVENT_PRESENTATION_START, 2)) << Story();
    ASSERT_EQ(TitleType(), MODMGR_TITLE_BDJ_MOVIE);
    EXPECT_EQ(ModMgrGetLocation(block.get(), kModMgrLocationSize), 1) << "a BD-J title";
    EXPECT_EQ(std::memcmp(block.get(), &untouched, sizeof untouched), 0) << "a refusal writes nothing";
}

// Taken in title 1's second play item, the location survives a menu call
// (another title, its own registers) and brings title 1 back at its second.
TEST_F(DiscLocation, RoundTripThroughTheTopMenuReplaysTheTitleItsRegistersAndItsSecond) {
    ASSERT_NO_FATAL_FAILURE(PlayIntoTitle1());
    Post(MODMGR_SKIP_TO_NEXT_POINT);
    Post(MODMGR_SKIP_TO_NEXT_POINT);
    ASSERT_TRUE(WaitUntil([] { return PsrNow(kPsrPlayItem) == 1; })) << Story();
    ASSERT_TRUE(WaitUntil([] { return PlayCtrlGetCurrentPlayListTime() >= 5 * 45000; })) << Story();
    ASSERT_EQ(PlayCtrlSetGPR(7, 0x7777), 0);

    auto block = Block();
    ASSERT_EQ(ModMgrGetLocation(block.get(), kModMgrLocationSize + 8), 0) << log_.text();
    EXPECT_EQ(block->size, kModMgrLocationSize + 8);
    EXPECT_EQ(block->valid, 1u);
    EXPECT_EQ(block->titleNumber, 1u);
    EXPECT_EQ(block->titleType, MODMGR_TITLE_HDMV_MOVIE);
    EXPECT_EQ(block->objectRef[0], 2u) << "title 1's movie object";
    EXPECT_EQ(block->navCmdId, 0u) << "its PlayPL 1";
    EXPECT_EQ(block->psr[kPsrTitle], 1u);
    EXPECT_EQ(block->psr[kPsrPlaylist], 1u);
    EXPECT_EQ(block->psr[kPsrPlayItem], 1u);
    EXPECT_EQ(block->gpr[7], 0x7777u);
    const u32 second = block->resumeSeconds;
    EXPECT_GE(second, 6u);
    EXPECT_LE(second, 7u);

    Post(MODMGR_MENU_CALL);
    ASSERT_TRUE(WaitForSeen(PLAYCTRL_EVENT_PRESENTATION_START, 3)) << Story();
    ASSERT_EQ(PlayCtrlSetGPR(7, 0), 0);
    notes_.ClearStatuses();

    const size_t inMenu = Mark();
    disctest::StartTrail();
    Replay(block.get());
    ASSERT_TRUE(WaitForSeen(PLAYCTRL_EVENT_PRESENTATION_START, 1, inMenu)) << Story();
    const std::vector<std::string> trail = disctest::Trail();
    EXPECT_TRUE(disctest::InOrder(trail, {"HdmvModTerminateMobj", "PEiStreamCtrlStop", "HdmvModLoadMobj 2 0"}))
        << "another title's streams stop\n" << Trail();
    EXPECT_FALSE(disctest::InOrder(trail, {"PlayCtrlSubtitleChange " + std::to_string(block->psr[2] & 0xFFF)}))
        << Trail();
    EXPECT_EQ(PsrNow(kPsrTitle), 1u);
    EXPECT_EQ(PsrNow(kPsrPlayItem), 1u);
    EXPECT_GE(PlayCtrlGetCurrentPlayListTime(), (second - 1) * 45000) << "not from its second";
    EXPECT_EQ(Gpr(7), 0x7777u);
    EXPECT_EQ(TitleType(), MODMGR_TITLE_HDMV_MOVIE);
    EXPECT_EQ(State(), MODMGR_STATE_TITLE_ACTIVE);
    EXPECT_EQ(modmgr::Read(hModMgr->current.titleNumber), 1u);
    EXPECT_EQ(modmgr::Read(hModMgr->current.objectRef[0]), 2u);
    EXPECT_TRUE(WaitForStatus({USR_EVENT_SPLASH_SCREEN, 6, 0}));
    EXPECT_TRUE(WaitForStatus({USR_EVENT_PLAYING, 0, 0}));

    // The replayed object waits on its playlist as it did: at the end it
    // goes on to its JumpObject 1 (the menu's playlist, in title 1).
    ASSERT_TRUE(WaitForSeen(PLAYCTRL_EVENT_PLAYLIST_START, 3, Mark())) << Story();
    EXPECT_EQ(PsrNow(kPsrTitle), 1u);
}

// The boundary examples: 1.2 s stores 2; 93.5 s stores 94, and the replay
// asks playback control for second 94 of the block's playlist.
TEST_F(DiscLocation, TheTimeWordIsTheWholeSecondsPlusOneAndTheReplayPlaysFromIt) {
    ASSERT_NO_FATAL_FAILURE(PlayIntoTitle1());
    auto block = Block();
    struct Case {
        u32 ticks, word;
    };
    for (const Case& c : {Case{0, 1}, Case{44999, 1}, Case{54000, 2}, Case{93 * 45000 + 22500, 94}}) {
        disctest::OverridePlayListTime(c.ticks);
        ASSERT_EQ(ModMgrGetLocation(block.get(), kModMgrLocationSize), 0);
        EXPECT_EQ(block->resumeSeconds, c.word) << c.ticks << " ticks";
    }
    disctest::InterceptPlayPLTime();
    disctest::StartTrail();
    Replay(block.get());
    EXPECT_EQ(disctest::PlayPLTimeCalls(), (std::vector<std::string>{"1 94 1"})) << log_.text();
    // Title 1 runs: its streams switch to the block's before the object loads.
    const std::vector<std::string> trail = disctest::Trail();
    EXPECT_TRUE(disctest::InOrder(trail, {"HdmvModTerminateMobj",
                                          "PlayCtrlSubtitleChange " + std::to_string(block->psr[2] & 0xFFF),
                                          "PlayCtrlIGChange " + std::to_string(block->psr[0] & 0xFF),
                                          "HdmvModLoadMobj 2 0"}))
        << Trail();
    EXPECT_FALSE(disctest::InOrder(trail, {"HdmvModTerminateMobj", "PEiStreamCtrlStop", "HdmvModLoadMobj 2 0"}))
        << Trail();
}

// A kept location holds the parental level, a language and the profile of
// when it was taken; the user's settings since then stand.
TEST_F(DiscLocation, TheReplayKeepsTheCurrentSettingsAndCapabilityRegisters) {
    ASSERT_NO_FATAL_FAILURE(PlayIntoTitle1());
    auto block = Block();
    ASSERT_EQ(ModMgrGetLocation(block.get(), kModMgrLocationSize), 0);
    const u32 parental = PsrNow(kPsrParental), language = PsrNow(kPsrAudioLanguage),
              profile = PsrNow(kPsrPlayerProfile), psr56 = PsrNow(56);
    block->psr[kPsrParental] = parental + 3;
    block->psr[kPsrAudioLanguage] = language ^ 0x00FFFF;
    block->psr[kPsrPlayerProfile] = profile ^ 0x10000;
    block->psr[56] = 0x12345678;
    block->gpr[9] = 0x9999;

    disctest::InterceptPlayPLTime();
    Replay(block.get());
    ASSERT_EQ(disctest::PlayPLTimeCalls().size(), 1u) << log_.text();
    EXPECT_EQ(PsrNow(kPsrParental), parental);
    EXPECT_EQ(PsrNow(kPsrAudioLanguage), language);
    EXPECT_EQ(PsrNow(kPsrPlayerProfile), profile);
    EXPECT_EQ(PsrNow(56), psr56);
    EXPECT_EQ(PsrNow(kPsrTitle), 1u);
    EXPECT_EQ(Gpr(9), 0x9999u) << "the general registers are the block's";
}

// Each block names something the disc does not have: the replay answers -1
// with a line naming it, and the running title goes on untouched.
TEST_F(DiscLocation, ABlockNamingWhatTheDiscLacksIsRefusedBeforeAnythingStopsOrPlays) {
    ASSERT_NO_FATAL_FAILURE(PlayIntoTitle1());
    auto good = Block();
    ASSERT_EQ(ModMgrGetLocation(good.get(), kModMgrLocationSize), 0);
    struct Case {
        const char* what;
        void (*spoil)(tagMODMGR_LOCATION&);
        const char* line;
    };
    const Case cases[] = {
        {"size", [](tagMODMGR_LOCATION& b) { b.size = kModMgrLocationSize - 1; },
         "ModMgrUOPPlayLocation: Invalid location handle size!"},
        {"title", [](tagMODMGR_LOCATION& b) { b.titleNumber = 99; },
         "ModMgrUOPPlayLocation: title 99 out of range!"},
        {"object", [](tagMODMGR_LOCATION& b) { b.objectRef[0] = 5; },
         "ModMgrUOPPlayLocation: movie object 5 out of range!"},
        {"command", [](tagMODMGR_LOCATION& b) { b.navCmdId = 2; },
         "ModMgrUOPPlayLocation: command index 2 out of range!"},
        {"playlist number", [](tagMODMGR_LOCATION& b) { b.psr[kPsrPlaylist] = 100000; },
         "ModMgrUOPPlayLocation: playlist 100000 out of range!"},
        {"playlist file", [](tagMODMGR_LOCATION& b) { b.psr[kPsrPlaylist] = 77; },
         "ModMgrUOPPlayLocation: playlist 77 out of range!"},
        {"play item", [](tagMODMGR_LOCATION& b) { b.psr[kPsrPlayItem] = 2; },
         "ModMgrUOPPlayLocation: play item 2 out of range!"},
    };
    disctest::InterceptPlayPLTime();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto block = std::make_unique<tagMODMGR_LOCATION>(*good);
        c.spoil(*block);
        const size_t before = Mark();
        disctest::StartTrail();
        Replay(block.get());
        EXPECT_TRUE(log_.contains(c.line)) << log_.text();
        EXPECT_TRUE(disctest::PlayPLTimeCalls().empty());
        EXPECT_FALSE(disctest::InOrder(disctest::Trail(), {"HdmvModTerminateMobj"}));
        EXPECT_FALSE(disctest::InOrder(disctest::Trail(), {"HdmvModLoadMobj 2 0"}));
        EXPECT_EQ(HdmvModGetState(), 1u) << "title 1's object was not terminated";
        EXPECT_EQ(State(), MODMGR_STATE_TITLE_ACTIVE);
        EXPECT_EQ(PsrNow(kPsrTitle), 1u);
        EXPECT_TRUE(SeenOf(PLAYCTRL_EVENT_PLAYLIST_START, kAny, before).empty());
    }
    // The good block still replays.
    Replay(good.get());
    EXPECT_EQ(disctest::PlayPLTimeCalls().size(), 1u) << log_.text();
}

TEST_F(DiscLocation, ABlockOfAnotherObjectTypeIsRefusedOnceTheRunningObjectIsLeft) {
    ASSERT_NO_FATAL_FAILURE(PlayIntoTitle1());
    auto other = Block();
    ASSERT_EQ(ModMgrGetLocation(other.get(), kModMgrLocationSize), 0);
    disctest::InterceptPlayPLTime();
    notes_.ClearStatuses();
    // Whatever else it names: only what would be played is held against the disc.
    other->titleType = MODMGR_TITLE_BDJ_MOVIE;
    other->titleNumber = 99;
    Replay(other.get());
    EXPECT_TRUE(WaitForStatus({USR_EVENT_PROHIBITED, 0, 0})) << "refused (1)";
    EXPECT_TRUE(log_.contains("ModMgrUOPPlayLocation: invalid object type!")) << log_.text();
    EXPECT_FALSE(log_.contains("out of range"));
    EXPECT_TRUE(disctest::PlayPLTimeCalls().empty());
    EXPECT_NE(HdmvModGetState(), 1u) << "title 1's object was terminated";
}

TEST_F(DiscLocation, AnUnfilledBlockIsRefusedAndABdjTitleIgnoresAReplay) {
    ASSERT_NO_FATAL_FAILURE(PlayIntoTitle1());
    auto block = Block();
    ASSERT_EQ(ModMgrGetLocation(block.get(), kModMgrLocationSize), 0);
    disctest::InterceptPlayPLTime();
    notes_.ClearStatuses();
    block->valid = 0;
    Replay(block.get());
    EXPECT_TRUE(WaitForStatus({USR_EVENT_PROHIBITED, 0, 0})) << "refused (1)";
    EXPECT_TRUE(disctest::PlayPLTimeCalls().empty());

    // The host's play location is not admitted in a BD-J title; the
    // module manager's own answer for one is 0 with nothing done.
    block->valid = 1;
    Post(MODMGR_TITLE_SEARCH, kBdjTitle);
    ASSERT_TRUE(WaitForSeen(PLAYCTRL_EVENT_PRESENTATION_START, 2)) << Story();
    EXPECT_EQ(ModMgrUOPPlayLocation(block.get()), 0);
    EXPECT_TRUE(disctest::PlayPLTimeCalls().empty());
    EXPECT_EQ(TitleType(), MODMGR_TITLE_BDJ_MOVIE);
    EXPECT_EQ(State(), MODMGR_STATE_TITLE_ACTIVE);
    EXPECT_EQ(PsrNow(kPsrTitle), kBdjTitle);
}

}  // namespace
}  // namespace modmgrplay
