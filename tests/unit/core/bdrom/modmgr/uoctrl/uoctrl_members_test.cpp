// Every member against the mask that allows it, the mask that forbids it, a
// failing playback-control call and a mask that cannot be read: the calls it
// makes under the semaphore, its result, its log line and the BD-J notice.
#include <algorithm>
#include <functional>

#include "uoctrl_fixture.h"

namespace {

using Commands = std::vector<std::string>;

// Lies outside the shift range of Bit(), which for -1 would shift by 64 and be undefined, so
// Masked() has to be asked before Bit(m.k) is formed.
constexpr int kNoMask = -1;

// One row drives each parameterised test below, so a new member needs only a row. The name serves
// twice: it is the suffix of the test's name, so it must be unique and hold nothing but letters,
// digits and underscores, and its part before the first '_' rebuilds the prefix of the log line.
struct Member {
    const char* name;  // the member's name after "UOCtrl", and a case after '_'
    int k;             // user operation number; kNoMask
    std::function<i32()> invoke;
    // The first word of the first entry goes to uodoubles::Fail(), so it must be the double's own
    // call name: "LinkMark 3 1" makes "LinkMark" fail.
    Commands made;            // when carried out, without "sem:"; the first is the one made to fail
    const char* failureLine;  // logged when that call fails; null none
    // A 1 here stands for a refusal and makes the failure test expect a BD-J notice as well, so
    // such a row needs a real operation number in k.
    i32 failureResult;
};

// googletest finds this by argument-dependent lookup and shows the name in its messages; without
// it a parameter is printed as raw bytes.
void PrintTo(const Member& m, std::ostream* os) { *os << m.name; }

// Has static storage because the rows' lambdas capture nothing. The tests check the call and the
// result, not the value written here.
u32 g_point = 0;

// clang-format off
const Member kMembers[] = {
    {"ChapterSearch", 2, [] { return UOCtrlChapterSearch(3); }, {"LinkMark 3 1"},
     "UOCtrlChapterSearch: Failed to link playmark!", -1},
    {"TimeSearch", 3, [] { return UOCtrlTimeSearch(30); }, {"TimeSearch 30 1"},
     "UOCtrlTimeSearch: Failed to play time!", -1},
    {"SkipToNextPoint", 4, [] { return UOCtrlSkipToNextPoint(&g_point); }, {"SkipToNextPoint 1"}, nullptr, 1},
    {"SkipToPrevPoint", 5, [] { return UOCtrlSkipToPrevPoint(&g_point); }, {"SkipToPrevPoint 1"}, nullptr, 1},
    {"RestartPoint", 5, [] { return UOCtrlRestartPoint(&g_point); }, {"RestartPoint 1"}, nullptr, 1},
    {"Stop", 7, [] { return UOCtrlStop(); }, {"Stop"}, "UOCtrlStop: Failed to stop playback!", -1},
    {"PauseOn", 8, [] { return UOCtrlPauseOn(); }, {"PauseOn"}, "UOCtrlPauseOn: Failed to pause!", -1},
    {"PauseOff", kNoMask, [] { return UOCtrlPauseOff(); }, {"PauseOff"}, "UOCtrlPauseOff: Failed to unpause!", -1},
    {"StillOff", 10, [] { return UOCtrlStillOff(); }, {"StillOff"}, "UOCtrlStillOff: Failed to still off!", -1},
    {"ForwardPlay", 11, [] { return UOCtrlForwardPlay(2000); }, {"ForwardPlay 2000"},
     "UOCtrlForwardPlay: Failed to play forward!", -1},
    {"BackwardPlay", 12, [] { return UOCtrlBackwardPlay(1000); }, {"BackwardPlay 1000"},
     "UOCtrlBackwardPlay: Failed to play backward!", -1},
    {"MoveUpSelectedButton", 14, [] { return UOCtrlMoveUpSelectedButton(); }, {"MoveUpSelectedButton"},
     "UOCtrlMoveUpSelectedButton: Failed to move to above button!", -1},
    {"MoveDownSelectedButton", 15, [] { return UOCtrlMoveDownSelectedButton(); }, {"MoveDownSelectedButton"},
     "UOCtrlMoveDownSelectedButton: Failed to move to below button!", -1},
    {"MoveLeftSelectedButton", 16, [] { return UOCtrlMoveLeftSelectedButton(); }, {"MoveLeftSelectedButton"},
     "UOCtrlMoveLeftSelectedButton: Failed to move to left button!", -1},
    {"MoveRightSelectedButton", 17, [] { return UOCtrlMoveRightSelectedButton(); }, {"MoveRightSelectedButton"},
     "UOCtrlMoveRightSelectedButton: Failed to move to right button!", -1},
    {"SelectButton", 18, [] { return UOCtrlSelectButton(5); }, {"SelectButtonNumber 5"},
     "UOCtrlSelectButton: Failed to select button!", -1},
    {"ActivateButton", 19, [] { return UOCtrlActivateButton(); }, {"ActivateButton"},
     "UOCtrlActivateButton: Failed to activate button!", -1},
    {"SelectAndActivateButton", 20, [] { return UOCtrlSelectAndActivateButton(6); },
     {"SelectAndActivateButtonNumber 6"}, "UOCtrlSelectAndActivateButton: Failed to select button!", -1},
    {"PrimaryAudioChange", 21, [] { return UOCtrlPrimaryAudioChange(2); }, {"AudioChange 2"},
     "UOCtrlPrimaryAudioChange: Failed to change audio stream!", -1},
    {"AngleChange", 23, [] { return UOCtrlAngleChange(2); }, {"AngleChange 2"},
     "UOCtrlAngleChange: Failed to change angle!", -1},
    {"PopUpOn", 24, [] { return UOCtrlPopUpOn(); }, {"PopUpOn"}, "UOCtrlPopUpOn: Failed to display pop up!", -1},
    {"PopUpOff", 25, [] { return UOCtrlPopUpOff(); }, {"PopUpOff"}, "UOCtrlPopUpOff: Failed to clear pop up!", -1},
    // Showing or hiding subtitles reports success whatever playback control says.
    {"PGandSTEnable_On", 26, [] { return UOCtrlPGandSTEnable(1); }, {"SubtitleDisplayOn"}, nullptr, 0},
    {"PGandSTEnable_Off", 26, [] { return UOCtrlPGandSTEnable(0); }, {"SubtitleDisplayOff"}, nullptr, 0},
    {"PGandSTChange", 27, [] { return UOCtrlPGandSTChange(3); }, {"SubtitleChange 3", "SubtitleDisplayOn"},
     "UOCtrlPGandSTChange: Failed to change subtitle stream!", -1},
    {"SecondaryVideoEnable", 28, [] { return UOCtrlSecondaryVideoEnable(1); }, {"SecondaryVideoEnableDisable 1"},
     "UOCtrlSecondaryVideoEnable: Failed to enable/disable secondary video!", -1},
    {"SecondaryVideoChange", 29, [] { return UOCtrlSecondaryVideoChange(2); }, {"SecondaryVideoChange 2"},
     "UOCtrlSecondaryVideoChange: Failed to change secondary video stream!", -1},
    {"SecondaryAudioEnable", 30, [] { return UOCtrlSecondaryAudioEnable(0); }, {"SecondaryAudioEnableDisable 0"},
     "UOCtrlSecondaryAudioEnable: Failed to enable/disable secondary audio!", -1},
    {"SecondaryAudioChange", 31, [] { return UOCtrlSecondaryAudioChange(4); }, {"SecondaryAudioChange 4"},
     "UOCtrlSecondaryAudioChange: Failed to change secondary audio stream!", -1},
    // The second reference of secondary video 1 (see SetUp) is stream 7, told as 8.
    {"PIPPGandSTChange", 33, [] { return UOCtrlPIPPGandSTChange(2); }, {"PIPSubtitleChange 8"},
     "UOCtrlPIPPGandSTChange: Failed to change PiP PG/TextST stream!", -1},
    {"TextSubtitleStyleChange", kNoMask, [] { return UOCtrlTextSubtitleStyleChange(0x1203); },
     {"TextSubtitleStyleChange 3"}, "UOCtrlTextSubtitleStyleChange: Failed to change user style!", -1},
    {"Repeat_Title", kNoMask, [] { return UOCtrlRepeat(0x302); }, {"SetRepeat 2"},
     "UOCtrlRepeat: Failed to change repeat mode!", -1},
};
// clang-format on

u64 Bit(int k) { return u64{1} << (63 - k); }

// The base constructor resets the doubles before SetUp() runs, so the answers given there last for
// the whole test, and each test changes only the mask or the failure it is about.
class UOCtrlMembers : public UOCtrlTest, public ::testing::WithParamInterface<Member> {
protected:
    // The database answers matter to the PIPPGandSTChange row, which has to find a play item and a
    // reference before it can make its call; they are set for the other rows too.
    void SetUp() override {
        // One play item whose secondary video 1 lists PiP PG/TextST streams 4 and 7.
        secondaryVideo_.number_of_PiP_PG_textST_ref_entries = 2;
        secondaryVideo_.PiP_PG_textST_stream_id_ref[0] = 4;
        secondaryVideo_.PiP_PG_textST_stream_id_ref[1] = 7;
        tagPLAYITEM_db item{};
        item.STN_table.number_of_secondary_video_stream_entries = 1;
        // Storing the item in the map copies the pointer, not the entry, so the entry is a fixture
        // member that outlives the call under test.
        item.STN_table.secondary_video = &secondaryVideo_;
        uodoubles::Player& player = uodoubles::Answers();
        player.playItems[0] = item;
        // PSR 7 names play item 0, and the 1 from bit 8 of PSR 14 upwards selects secondary video
        // 1. Assigning the whole map makes a read of any other register fail.
        player.psr = {{6, 1}, {7, 0}, {14, 1u << 8}};
    }

    // What ran with the semaphore held: every line between one take and its give.
    static Commands Bracketed(const Commands& made) {
        // {"Stop"} becomes "take", "sem:Stop", "give". A call made before the take or after the
        // give would lack the prefix and break the comparison.
        Commands out{"take"};
        for (const std::string& call : made) out.push_back("sem:" + call);
        out.push_back("give");
        return out;
    }

    bool Masked() const { return GetParam().k != kNoMask; }
    // Searches Calls(), because Commands() drops the queries. The "sem:" prefix is part of the
    // match, so a mask read without the semaphore does not count.
    bool MaskRead() const {
        const auto calls = uodoubles::Calls();
        return std::find(calls.begin(), calls.end(), "sem:GetUOPMaskTable") != calls.end();
    }

    tagSEC_VIDEO_ENTRY_db secondaryVideo_{};
};

// Shows that a member looks at its own bit and no other. For PauseOn, k is 8, so bit 55 alone is
// clear. Rows without a mask get all bits set and must still run without having read the table.
TEST_P(UOCtrlMembers, MaskThatAllowsItCarriesItOut) {
    const Member& m = GetParam();
    // Every other operation is prohibited: only bit 63 - k counts.
    uodoubles::Answers().mask = Masked() ? ~Bit(m.k) : ~u64{0};
    EXPECT_EQ(m.invoke(), 0);
    EXPECT_EQ(uodoubles::Commands(), Bracketed(m.made));
    EXPECT_EQ(MaskRead(), Masked());
    EXPECT_EQ(uodoubles::SemaphoreDepth(), 0);
    EXPECT_FALSE(log_.contains("Failed"));
}

// The reverse mask: only the member's own bit is set, and that must be enough to refuse. Rows
// without a mask are carried out although all 64 bits prohibit.
TEST_P(UOCtrlMembers, MaskThatForbidsItRefusesAndTellsBDJ) {
    const Member& m = GetParam();
    uodoubles::Answers().mask = Masked() ? Bit(m.k) : ~u64{0};
    if (!Masked()) {
        EXPECT_EQ(m.invoke(), 0);
        EXPECT_EQ(uodoubles::Commands(), Bracketed(m.made));
    } else {
        EXPECT_EQ(m.invoke(), 1);
        // The notice stands between take and give, so it is sent while the semaphore is still
        // held, and no playback-control call is made.
        EXPECT_EQ(uodoubles::Commands(), (Commands{"take", Notice(m.k), "give"}));
    }
    EXPECT_EQ(uodoubles::SemaphoreDepth(), 0);
    EXPECT_FALSE(log_.contains("Failed"));
}

// The mask keeps its default of 0, which allows everything, so the only thing that goes wrong is
// the playback-control call.
TEST_P(UOCtrlMembers, FailingCallLogsItsLineOrIsARefusal) {
    const Member& m = GetParam();
    const std::string& first = m.made.front();
    // Cuts the arguments off: "TimeSearch 30 1" gives "TimeSearch". For a call without arguments
    // find() returns npos and substr() keeps the whole string.
    uodoubles::Fail(first.substr(0, first.find(' ')));
    EXPECT_EQ(m.invoke(), m.failureResult);
    // Only the first call is expected, so a member that makes two must stop at the failure:
    // PGandSTChange may not turn the subtitle display on after SubtitleChange has failed.
    Commands expected = Bracketed({first});
    // Inserting at end() - 1 puts the notice just before "give", which is where a refusal by the
    // mask sends it too.
    if (m.failureResult == 1) expected.insert(expected.end() - 1, Notice(m.k));
    EXPECT_EQ(uodoubles::Commands(), expected);
    EXPECT_EQ(uodoubles::SemaphoreDepth(), 0);
    if (m.failureLine) {
        EXPECT_EQ(log_.count(m.failureLine), 1u) << log_.text();
    } else {
        EXPECT_FALSE(log_.contains("Failed")) << log_.text();
    }
}

// An unreadable mask is an error (-1), not a refusal (1), so BD-J is told nothing. The semaphore
// must be given back on this path as well.
TEST_P(UOCtrlMembers, UnreadableMaskFailsWithoutNoticeOrCall) {
    const Member& m = GetParam();
    uodoubles::Answers().maskResult = -1;
    if (!Masked()) {
        EXPECT_EQ(m.invoke(), 0);
        EXPECT_EQ(uodoubles::Commands(), Bracketed(m.made));
    } else {
        EXPECT_EQ(m.invoke(), -1);
        EXPECT_EQ(uodoubles::Commands(), (Commands{"take", "give"}));
        const std::string member = std::string("UOCtrl") + m.name;
        // PGandSTEnable_On is looked up as "UOCtrlPGandSTEnable: Failed to get UO Mask table!",
        // since the case after '_' is no part of the function's name. A name without '_' is used
        // whole.
        EXPECT_EQ(log_.count(member.substr(0, member.find('_')) + ": Failed to get UO Mask table!"), 1u)
            << log_.text();
    }
    EXPECT_EQ(uodoubles::SemaphoreDepth(), 0);
}

INSTANTIATE_TEST_SUITE_P(All, UOCtrlMembers, ::testing::ValuesIn(kMembers),
                         [](const ::testing::TestParamInfo<Member>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
