// The command wrappers against a stand-in engine: each posts its code with
// its parameters and its wait, turns a failure into -1 (the playlist
// starters pass -5 on), and the wrappers with their own argument handling:
// time in seconds, the asynchronous picture-in-picture start and stop, and
// the text-subtitle style count.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/bdrom/playctrl/registers/pbc_registers.h"
#include "core/bdrom/playctrl/api/playctrl.h"
#include "engine_double.h"
#include "recorders/log_capture.h"

namespace {

using engine_double::Posted;

u32 gAnswer = 0;
const PbcParam kAnswer = reinterpret_cast<PbcParam>(&gAnswer);
int gActivation = 0;
const PbcParam kActivation = reinterpret_cast<PbcParam>(&gActivation);

class PlayCtrlCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Before the creation, because a failure armed or a handler set by an earlier test would
        // otherwise still be in force.
        engine_double::Reset();
        ASSERT_EQ(PlayCtrlCreate(nullptr, nullptr, nullptr, nullptr), 0);
    }
    void TearDown() override { EXPECT_EQ(PlayCtrlDelete(), 0); }
};

// Waits and Queues describe the row; the wait itself is checked through the posted flag.
// StartsPlaylist is the value a test acts on, and those rows wait too.
enum class Kind { Waits, Queues, StartsPlaylist };

// The name does two jobs: it must match the prefix the wrapper logs on failure, and its tail
// becomes the test's name, so it has to be unique in the table.
struct Wrapper {
    const char* name;
    // Binds the arguments inside the lambda, so wrappers with different signatures fit one table.
    std::function<int()> call;
    Posted posted;
    Kind kind;
};

// W builds a command that is waited for and Q one that is just queued. Parameters left out are
// expected to be posted as 0, so a stray value in an unused one fails the row.
Posted W(u32 code, PbcParam p1 = 0, PbcParam p2 = 0, PbcParam p3 = 0) { return {code, p1, p2, p3, true}; }
Posted Q(u32 code, PbcParam p1 = 0, PbcParam p2 = 0, PbcParam p3 = 0) { return {code, p1, p2, p3, false}; }

// Distinct argument values, and mask arguments with bits above the low byte
// that the wrapper must drop.
const Wrapper kWrappers[] = {
    {"PlayCtrlPlayPLPlayItem", [] { return PlayCtrlPlayPLPlayItem(7, 3); }, W(0, 7, 3), Kind::StartsPlaylist},
    {"PlayCtrlLinkPlayItem", [] { return PlayCtrlLinkPlayItem(4); }, W(1, 4), Kind::Waits},
    {"PlayCtrlPlayPLMark", [] { return PlayCtrlPlayPLMark(7, 2, 1); }, W(2, 7, 2, 1), Kind::StartsPlaylist},
    {"PlayCtrlLinkMark", [] { return PlayCtrlLinkMark(5, 1); }, W(3, 5, 1, 0), Kind::Waits},
    {"PlayCtrlPlayPLTimeInTicks", [] { return PlayCtrlPlayPLTimeInTicks(7, 123456, 1); }, W(4, 7, 123456, 1),
     Kind::StartsPlaylist},
    {"PlayCtrlPlayPLTime", [] { return PlayCtrlPlayPLTime(7, 90, 1); }, W(4, 7, 90 * 45000, 1),
     Kind::StartsPlaylist},
    {"PlayCtrlTimeSearchInTicks", [] { return PlayCtrlTimeSearchInTicks(654321, 0); }, W(5, 654321, 0),
     Kind::Waits},
    {"PlayCtrlTimeSearch", [] { return PlayCtrlTimeSearch(90, 1); }, W(5, 4050000, 1), Kind::Waits},
    {"PlayCtrlSuspend", [] { return PlayCtrlSuspend(); }, W(6), Kind::Waits},
    {"PlayCtrlResume", [] { return PlayCtrlResume(); }, W(7), Kind::StartsPlaylist},
    {"PlayCtrlHold", [] { return PlayCtrlHold(); }, W(8), Kind::Waits},
    {"PlayCtrlContinue", [] { return PlayCtrlContinue(); }, W(9), Kind::Waits},
    {"PlayCtrlSkipToNextPoint", [] { return PlayCtrlSkipToNextPoint(&gAnswer, 0x301); }, W(10, kAnswer, 1),
     Kind::Waits},
    {"PlayCtrlSkipToPrevPoint", [] { return PlayCtrlSkipToPrevPoint(nullptr, 0x1FE); }, W(11, 0, 0xFE),
     Kind::Waits},
    {"PlayCtrlRestartPoint", [] { return PlayCtrlRestartPoint(&gAnswer, 2); }, W(12, kAnswer, 2),
     Kind::Waits},
    {"PlayCtrlSetRepeat", [] { return PlayCtrlSetRepeat(0x102); }, Q(13, 2), Kind::Queues},
    {"PlayCtrlStop", [] { return PlayCtrlStop(); }, W(15), Kind::Waits},
    {"PlayCtrlPauseOn", [] { return PlayCtrlPauseOn(); }, W(16), Kind::Waits},
    {"PlayCtrlPauseOff", [] { return PlayCtrlPauseOff(); }, W(17), Kind::Waits},
    {"PlayCtrlStillOn", [] { return PlayCtrlStillOn(); }, W(18), Kind::Waits},
    {"PlayCtrlStillOff", [] { return PlayCtrlStillOff(); }, W(19), Kind::Waits},
    {"PlayCtrlForwardPlay", [] { return PlayCtrlForwardPlay(2000); }, W(20, 2000), Kind::Waits},
    {"PlayCtrlBackwardPlay", [] { return PlayCtrlBackwardPlay(4000); }, W(21, 4000), Kind::Waits},
    {"PlayCtrlAudioChange", [] { return PlayCtrlAudioChange(3); }, W(22, 3), Kind::Waits},
    {"PlayCtrlSecondaryAudioChange", [] { return PlayCtrlSecondaryAudioChange(255); }, W(23, 255, 0),
     Kind::Waits},
    {"PlayCtrlSecondaryAudioEnableDisable", [] { return PlayCtrlSecondaryAudioEnableDisable(1); }, W(24, 1),
     Kind::Waits},
    {"PlayCtrlSecondaryVideoChange", [] { return PlayCtrlSecondaryVideoChange(6); }, W(25, 6, 0),
     Kind::Waits},
    {"PlayCtrlStopAsyncPiP", [] { return PlayCtrlStopAsyncPiP(); }, W(25, 254, 1), Kind::Waits},
    {"PlayCtrlSecondaryVideoEnableDisable", [] { return PlayCtrlSecondaryVideoEnableDisable(1); }, W(26, 1),
     Kind::Waits},
    {"PlayCtrlSubtitleChange", [] { return PlayCtrlSubtitleChange(4095); }, W(27, 4095, 4, 0), Kind::Waits},
    {"PlayCtrlSubtitleDisplayOn", [] { return PlayCtrlSubtitleDisplayOn(); }, W(28, 1), Kind::Waits},
    {"PlayCtrlSubtitleDisplayOff", [] { return PlayCtrlSubtitleDisplayOff(); }, W(28, 0), Kind::Waits},
    {"PlayCtrlPIPSubtitleChange", [] { return PlayCtrlPIPSubtitleChange(9); }, W(29, 9), Kind::Waits},
    {"PlayCtrlPIPSubtitleValid", [] { return PlayCtrlPIPSubtitleValid(1); }, W(30, 1), Kind::Waits},
    {"PlayCtrlSetAlignedSubtitle", [] { return PlayCtrlSetAlignedSubtitle(2); }, W(31, 2), Kind::Waits},
    {"PlayCtrlAngleChange", [] { return PlayCtrlAngleChange(3); }, W(32, 3), Kind::Waits},
    {"PlayCtrlIGChange", [] { return PlayCtrlIGChange(2); }, W(33, 2), Kind::Waits},
    {"PlayCtrlTextSubtitleStyleChange", [] { return PlayCtrlTextSubtitleStyleChange(5); }, W(34, 5),
     Kind::Waits},
    {"PlayCtrlVPCSetStereoVideoBB", [] { return PlayCtrlVPCSetStereoVideoBB(0x101); }, W(36, 1, 4),
     Kind::Waits},
    {"PlayCtrlSelectButtonPage", [] { return PlayCtrlSelectButtonPage(3, 0x80000001, 0x1FF); },
     Q(37, 3, 0x80000001, 0xFF), Kind::Queues},
    {"PlayCtrlPopUpOn", [] { return PlayCtrlPopUpOn(); }, W(38), Kind::Waits},
    {"PlayCtrlPopUpOff", [] { return PlayCtrlPopUpOff(); }, Q(39), Kind::Queues},
    {"PlayCtrlEnableButton", [] { return PlayCtrlEnableButton(8); }, Q(40, 8), Kind::Queues},
    {"PlayCtrlDisableButton", [] { return PlayCtrlDisableButton(9); }, Q(41, 9), Kind::Queues},
    {"PlayCtrlMoveUpSelectedButton", [] { return PlayCtrlMoveUpSelectedButton(); }, Q(42), Kind::Queues},
    {"PlayCtrlMoveDownSelectedButton", [] { return PlayCtrlMoveDownSelectedButton(); }, Q(43), Kind::Queues},
    {"PlayCtrlMoveLeftSelectedButton", [] { return PlayCtrlMoveLeftSelectedButton(); }, Q(44), Kind::Queues},
    {"PlayCtrlMoveRightSelectedButton", [] { return PlayCtrlMoveRightSelectedButton(); }, Q(45),
     Kind::Queues},
    {"PlayCtrlSelectButtonNumber", [] { return PlayCtrlSelectButtonNumber(12); }, Q(46, 12), Kind::Queues},
    {"PlayCtrlActivateButton", [] { return PlayCtrlActivateButton(); }, Q(47), Kind::Queues},
    {"PlayCtrlSelectAndActivateButtonNumber", [] { return PlayCtrlSelectAndActivateButtonNumber(13); },
     Q(48, 13), Kind::Queues},
    {"PlayCtrlActivateButtonComplete", [] { return PlayCtrlActivateButtonComplete(&gActivation); },
     Q(49, kActivation), Kind::Queues},
    {"PlayCtrlResetUserTimeout", [] { return PlayCtrlResetUserTimeout(); }, Q(50), Kind::Queues},
    {"PlayCtrlWaitForSound", [] { return PlayCtrlWaitForSound(0x203); }, W(51, 3), Kind::Waits},
};

class PlayCtrlWrapperTest : public PlayCtrlCommandTest, public ::testing::WithParamInterface<Wrapper> {};

TEST_P(PlayCtrlWrapperTest, PostsItsCodeAndParameters) {
    EXPECT_EQ(GetParam().call(), 0);
    // Taken after the call and expected to hold exactly one entry, so a wrapper that posts twice
    // or not at all fails here.
    const auto posted = engine_double::TakePosted();
    ASSERT_EQ(posted.size(), 1u);
    // The expected values are those after the wrapper's own work: a mask of 0x1FE is posted as
    // 0xFE, and 90 seconds as 90 x 45000 = 4050000. The fields are compared one by one so that a
    // failure names the one that differs.
    const Posted& want = GetParam().posted;
    EXPECT_EQ(posted[0].code, want.code);
    EXPECT_EQ(posted[0].p1, want.p1);
    EXPECT_EQ(posted[0].p2, want.p2);
    EXPECT_EQ(posted[0].p3, want.p3);
    EXPECT_EQ(posted[0].wait, want.wait);
}

TEST_P(PlayCtrlWrapperTest, HandlerFailureIsLoggedAndAnsweredMinusOne) {
    // -3 has no meaning of its own to the wrappers, so it must come out as -1. The double gives it
    // to queued commands as well, which tests their failure path too.
    engine_double::SetHandler([](const Posted&) { return -3; });
    LogCapture log;
    EXPECT_EQ(GetParam().call(), -1);
    EXPECT_TRUE(log.contains(std::string(GetParam().name) + ": pbc engine failed to process command!"))
        << log.text();
}

TEST_P(PlayCtrlWrapperTest, OnlyPlaylistStartersPassPictureInPictureRefusalOn) {
    engine_double::SetHandler([](const Posted&) { return -5; });
    LogCapture log;
    // For a playlist starter -5 is an answer and not an error, so it must come back unchanged and
    // without the failure log. The other wrappers treat it like any failure: -1 and a log line.
    const bool passes = GetParam().kind == Kind::StartsPlaylist;
    EXPECT_EQ(GetParam().call(), passes ? -5 : -1);
    EXPECT_EQ(log.contains("pbc engine failed to process command!"), !passes) << log.text();
}

// The first 8 characters, "PlayCtrl", are cut from the test name, so PlayCtrlStop becomes Stop.
INSTANTIATE_TEST_SUITE_P(Table, PlayCtrlWrapperTest, ::testing::ValuesIn(kWrappers),
                         [](const auto& info) { return std::string(info.param.name).substr(8); });

// The limit is 4294967295. 95444 x 45000 = 4294980000 is above it, while 95443 x 45000 =
// 4294935000 still fits and is the largest whole second accepted.
TEST_F(PlayCtrlCommandTest, TimesInSecondsBeyondTheTimelineAreRefused) {
    LogCapture log;
    // 95444 s x 45000 no longer fits in a 32-bit presentation time.
    EXPECT_EQ(PlayCtrlTimeSearch(95444, 1), -1);
    // Multiplied in 32 bits this would wrap to 4294922296, which looks like a valid time, so the
    // range has to be checked before the product is cut to 32 bits.
    EXPECT_EQ(PlayCtrlPlayPLTime(1, 0xFFFFFFFF, 1), -1);
    // The refusal happens in the wrapper, before anything is posted to the engine.
    EXPECT_TRUE(engine_double::TakePosted().empty());
    EXPECT_TRUE(log.contains("PlayCtrlTimeSearch: time of 95444 seconds"));
    EXPECT_EQ(PlayCtrlTimeSearch(95443, 1), 0);
    ASSERT_EQ(engine_double::TakePosted().size(), 1u);
}

TEST_F(PlayCtrlCommandTest, TextSubtitleStyleCountComesFromTheHandlersAnswer) {
    engine_double::SetHandler([](const Posted& p) {
        // The first parameter is the address where the count goes, so another code or a null
        // address is answered as a failure. Writing through it works because the handler runs
        // during the wrapper's call.
        if (p.code != PBC_CMD_GET_NUM_TEXTST_STYLES || !p.p1) return -1;
        *reinterpret_cast<u32*>(p.p1) = 7;
        return 0;
    });
    EXPECT_EQ(PlayCtrlGetNumberOfTextSubtitleStyles(), 7u);

    engine_double::SetHandler([](const Posted& p) {
        *reinterpret_cast<u32*>(p.p1) = 7;  // written, then the command fails
        return -1;
    });
    // A count from a failed command must not be used: the 7 is already written, but the wrapper
    // answers 0.
    EXPECT_EQ(PlayCtrlGetNumberOfTextSubtitleStyles(), 0u);
}

// A value for PSR 14 and the stream number that must be posted for it. 0x80000503 holds 5 in bits
// 8 to 15, and the other set bits have no effect. 0x0000FE00 holds 254 and is posted as 255,
// 0x0000FF00 stays 255, and 0x00000100 gives 1.
struct AsyncStart {
    u32 psr14;
    PbcParam stream;
};

class PlayCtrlAsyncPipTest : public PlayCtrlCommandTest, public ::testing::WithParamInterface<AsyncStart> {};

TEST_P(PlayCtrlAsyncPipTest, StartsTheSecondaryVideoOfPsr14) {
    // The register must be written first, since the start call takes no argument and finds its
    // stream there.
    ASSERT_EQ(PlayCtrlSetPSR(14, GetParam().psr14), 0);
    EXPECT_EQ(PlayCtrlStartAsyncPiP(), 0);
    const auto posted = engine_double::TakePosted();
    ASSERT_EQ(posted.size(), 1u);
    // Compared as a whole. The second parameter is 1, as for the asynchronous stop in the table,
    // whereas the plain secondary video change posts 0 with the same code.
    EXPECT_EQ(posted[0], (Posted{PBC_CMD_SECONDARY_VIDEO_CHANGE, GetParam().stream, 1, 0, true}));
}

// Bits 8 to 15 are the secondary video; a stream chosen but not running
// (254) starts as the automatic choice.
INSTANTIATE_TEST_SUITE_P(Psr14, PlayCtrlAsyncPipTest,
                         ::testing::Values(AsyncStart{0x80000503, 5}, AsyncStart{0x0000FE00, 255},
                                           AsyncStart{0x0000FF00, 255}, AsyncStart{0x00000100, 1}));

}  // namespace
