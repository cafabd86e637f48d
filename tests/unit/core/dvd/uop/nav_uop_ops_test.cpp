// Repeat, A-B repeat, zoom, button numbers, the parental answer, the host's
// values that would run past a table, and the title play's guards.
#include <string>

#include "core/dvd/highlight/but_hl.h"
#include "uop_rig.h"

namespace {

class OpsTest : public UopRig {};

// The event carries the host's choice number while repeat_mode keeps its own numbering: choice 4
// is reported as 4 and stored as 3. An unknown choice such as 9 changes nothing and reports the
// one in force again.
TEST_F(OpsTest, RepeatChoicesReportTheirModesAndChapterRepeatNeedsTheTitleTime) {
    nav_repeat(Msg(NAV_MSG_REPEAT, 2));
    nav_repeat(Msg(NAV_MSG_REPEAT, 4));
    EXPECT_EQ(events(), (std::vector<SeenEvent>{{USR_EVENT_REPEAT, 2, 0}, {USR_EVENT_REPEAT, 4, 0}}));
    EXPECT_EQ(repeat_mode, 3);
    nav_repeat(Msg(NAV_MSG_REPEAT, 9));
    EXPECT_EQ(events().back(), (SeenEvent{USR_EVENT_REPEAT, 4, 0}))
        << "another choice repeats the one in force";

    // With seq_title_word at 0 chapter repeat cannot be taken, and choice 4 is answered with a
    // repeat event of 0, not with a refusal. The third event belongs to the explicit choice 0, so
    // the list has three entries.
    Reset();
    time_info->seq_title_word = 0;
    nav_repeat(Msg(NAV_MSG_REPEAT, 2));
    nav_repeat(Msg(NAV_MSG_REPEAT, 4));
    nav_repeat(Msg(NAV_MSG_REPEAT, 0));
    EXPECT_EQ(events(), (std::vector<SeenEvent>{
                            {USR_EVENT_REPEAT, 2, 0}, {USR_EVENT_REPEAT, 0, 0}, {USR_EVENT_REPEAT, 0, 0}}));
    EXPECT_EQ(repeat_mode, 0);

    Reset();
    pgc_domain = DOMAIN_VTS_MENU;
    nav_repeat(Msg(NAV_MSG_REPEAT, 2));
    EXPECT_EQ(events(), Refused()) << "a menu takes repeat only when stopped";
}

// A_B_count tracks the progress: 0 with no point, 1 after A, 2 after B. B without A leaves no
// event, while B before A is answered with a prohibited event whose p1 is 2.
TEST_F(OpsTest, PointBBeforePointAIsRefusedAndBWithoutAOnlyLogs) {
    nav_ab_repeat(Msg(NAV_MSG_AB_REPEAT, 6));
    EXPECT_TRUE(events().empty());
    EXPECT_TRUE(log_.contains("Attempting to set repeat b point, but a point wasn't set!"));

    nvpck.pci.nv_pck_lbn = 500;
    nav_ab_repeat(Msg(NAV_MSG_AB_REPEAT, 5));
    EXPECT_EQ(A_B_count, 1);
    EXPECT_EQ(repeat_mode, 4);
    // Block 400 lies before A at 500, so B is refused and the count stays at 1. A is still in
    // force afterwards, which lets the next B complete the pair without setting A again.
    nvpck.pci.nv_pck_lbn = 400;
    nav_ab_repeat(Msg(NAV_MSG_AB_REPEAT, 6));
    EXPECT_EQ(A_B_count, 1);
    EXPECT_EQ(events().back(), (SeenEvent{USR_EVENT_PROHIBITED, 2, 0}));

    nvpck.pci.nv_pck_lbn = 900;
    nav_state = NAV_STATE_PAUSE;
    nav_ab_repeat(Msg(NAV_MSG_AB_REPEAT, 6));
    EXPECT_EQ(A_B_count, 2);
    EXPECT_EQ(nav_state, NAV_STATE_PLAY) << "B plays on from a pause";
    // A was taken at block 500 and B at 900, so the distance is 400. Comparing the difference
    // leaves out any base that both addresses share.
    EXPECT_EQ(B_addr - A_addr, 400u);

    clearEvents();
    nav_angle(Msg(NAV_MSG_ANGLE, 2));
    EXPECT_EQ(events(), Refused()) << "no angle change inside an A-B repeat";
}

TEST_F(OpsTest, ZoomTogglesInPlayingStatesOnly) {
    nav_zoom(Msg(NAV_MSG_ZOOM));
    EXPECT_EQ(zoom_on, 1);
    EXPECT_EQ(LX, P_H_SIZE / 4);
    nav_zoom(Msg(NAV_MSG_ZOOM));
    EXPECT_EQ(zoom_on, 0);
    EXPECT_EQ(events(), (std::vector<SeenEvent>{{USR_EVENT_ZOOM_ON, 0, 0}, {USR_EVENT_ZOOM_OFF, 0, 0}}));

    // The earlier zoom events have to go first, because Refused() is compared with the whole list
    // and not with its last entry.
    clearEvents();
    nav_state = NAV_STATE_STOPPED;
    nav_zoom(Msg(NAV_MSG_ZOOM));
    EXPECT_EQ(events(), Refused());
    EXPECT_EQ(zoom_on, 0);
}

// The zoom is switched on by hand so that the test picks the window's position: LX 0 leaves no
// room to the left, LY 100 leaves room above. Up gives flag 3 and right gives 2, while 0 means no
// panning.
TEST_F(OpsTest, CursorKeysPanWhileZoomedAndStopAtTheEdges) {
    zoom_on = 1;
    LX = 0;
    LY = 100;
    nav_cursor(Msg(NAV_MSG_UP));
    EXPECT_EQ(zoom_cursor_flg, 3);
    nav_cursor(Msg(NAV_MSG_UP));
    EXPECT_EQ(zoom_cursor_flg, 0) << "the same key again stops the panning";
    nav_cursor(Msg(NAV_MSG_LEFT));
    EXPECT_EQ(zoom_cursor_flg, 0) << "already at the left edge";
    nav_cursor(Msg(NAV_MSG_RIGHT));
    EXPECT_EQ(zoom_cursor_flg, 2);
}

TEST_F(OpsTest, ButtonNumbersOutsideTheSelectableOnesOrThePacksTableAreRefused) {
    ShowButtons(4);
    nvpck.pci.nsl_btn_ns = 4;
    button_offset = 0;
    // With four selectable buttons, 0 and 5 lie just outside the range. 0x100000001 has 1 in its
    // low 32 bits, so it would pass as button 1 if the handler narrowed the value before checking
    // it.
    for (uintptr_t n : {uintptr_t{0}, uintptr_t{5}, uintptr_t{0x100000001}}) {
        SCOPED_TRACE("button " + std::to_string(n));
        clearEvents();
        nav_button_number(Msg(NAV_MSG_BUTTON_NUMBER, n));
        EXPECT_EQ(events(), Refused());
    }
    // A pack whose selectable count says more than its table holds.
    nvpck.pci.nsl_btn_ns = 40;
    // 37 is within the claimed count of 40, so a check against nsl_btn_ns alone would let it
    // through.
    clearEvents();
    nav_button_number(Msg(NAV_MSG_BUTTON_NUMBER, 37));
    EXPECT_EQ(events(), Refused());
    EXPECT_TRUE(log_.contains("button number 37 refused"));
}

TEST_F(OpsTest, HostValuesBeyondTheTablesAreRefusedBeforeTheyIndex) {
    // Reset gives two titles, three chapters and one angle, so title 3, chapter 4 and angle 2 are
    // each one too many. 0x10001 would become title 1 if cut to 16 bits, and 360000 seconds is
    // 100:00:00, one second past the largest time.
    const std::pair<const char*, void (*)()> cases[] = {
        {"title 0", [] { nav_title_play(Msg(NAV_MSG_TITLE_PLAY, 0)); }},
        {"title above the count", [] { nav_title_play(Msg(NAV_MSG_TITLE_PLAY, 3)); }},
        {"title past 16 bits", [] { nav_title_play(Msg(NAV_MSG_TITLE_PLAY, 0x10001)); }},
        {"chapter above the count", [] { nav_chapter_play(Msg(NAV_MSG_CHAPTER_PLAY, 4)); }},
        {"chapter 0", [] { nav_chapter_play(Msg(NAV_MSG_CHAPTER_PLAY, 0)); }},
        {"time past 99:59:59", [] { nav_time_search(Msg(NAV_MSG_TIME_SEARCH, 360000)); }},
        {"audio stream 8", [] { nav_audio_stream(Msg(NAV_MSG_AUDIO_STREAM, 8)); }},
        {"sub-picture stream 32", [] { nav_subpicture_stream(Msg(NAV_MSG_SUBPICTURE_STREAM, 32)); }},
        // refused by the stream selection: no "sub-picture on" after the refusal
        {"a sub-picture stream the title set lacks",
         [] { nav_subpicture_stream(Msg(NAV_MSG_SUBPICTURE_STREAM, 0)); }},
        {"angle above the title's", [] { nav_angle(Msg(NAV_MSG_ANGLE, 2)); }},
        {"a cell outside the chain",
         [] {
             // The second angle lets the request pass the angle limit, so that it reaches the cell
             // check with cell 7 of a three-cell chain.
             tt_srp[0].number_of_angles = 2;
             next_cell = 7;
             nav_angle(Msg(NAV_MSG_ANGLE, 2));
         }},
    };
    for (const auto& [what, run] : cases) {
        SCOPED_TRACE(what);
        Reset();
        run();
        EXPECT_EQ(events(), Refused());
        EXPECT_FALSE(log_.contains("not built yet")) << "nothing past the guard ran";
    }
}

TEST_F(OpsTest, AngleTheSameOrTenIsDropped) {
    tt_srp[0].number_of_angles = 2;
    for (uintptr_t angle : {uintptr_t{1}, uintptr_t{10}}) {
        Reset();
        // Reset puts the count back to 1, so it is raised again here. With two angles, 10 is above
        // the count and still dropped without an event, unlike angle 2 of a one-angle title, which
        // is refused.
        tt_srp[0].number_of_angles = 2;
        nav_angle(Msg(NAV_MSG_ANGLE, angle));
        EXPECT_TRUE(events().empty());
        EXPECT_EQ(sprm[3], 1);
        EXPECT_EQ(angle_num_tt, 0x81) << "the angle before the first change is kept";
    }
}

// The answer is read against what is waiting: a title play, a suspended command list, or nothing.
// A yes to a waiting play goes on through a PLAY message posted to the navigator's queue, and a no
// ends in a full stop.
TEST_F(OpsTest, ParentalAnswers) {
    fWaiting_Parental_Play = 1;
    nav_parental_answer(Msg(NAV_MSG_PARENTAL_ANSWER, 1));
    EXPECT_EQ(fParental_Play, 1);
    EXPECT_EQ(fWaiting_Parental_Play, 0);
    EXPECT_TRUE(log_.contains("nav_task() - parental play (2)"));
    tagNAV_MSG posted{};
    // The message must already be queued when the handler returns. OS_NO_WAIT turns a missing one
    // into a failed assertion instead of a blocked test.
    ASSERT_EQ(OS_MsgQReceive(queue_nav, &posted, sizeof posted, OS_NO_WAIT), 0);
    EXPECT_EQ(posted.id, static_cast<uintptr_t>(NAV_MSG_PLAY));

    Reset();
    fWaiting_Parental_Play = 1;
    nav_parental_answer(Msg(NAV_MSG_PARENTAL_ANSWER, 0));
    EXPECT_EQ(events(), (std::vector<SeenEvent>{{USR_EVENT_STOPPED, 1, 0}}));
    EXPECT_EQ(fWaiting_Parental_Play, 0);

    Reset();
    nav_suspend_flag = 1;
    // The 4 in the request names the line counted from one, so the list resumes at index 3. The
    // level held in temp_pml moves to sprm[13] once the answer is yes.
    suspending_nav_cmd = 0x600 + 4;
    temp_pml = 6;
    nav_parental_answer(Msg(NAV_MSG_PARENTAL_ANSWER, 1));
    EXPECT_EQ(resume_cmd_index, 3) << "the list goes on at the line its request names";
    EXPECT_EQ(sprm[13], 6);

    Reset();
    nav_parental_answer(Msg(NAV_MSG_PARENTAL_ANSWER, 1));
    EXPECT_TRUE(log_.contains("parental answer without a question dropped"));
    EXPECT_EQ(fParental_Play, 0);
}

// The null pointer has to be caught before the size is read from it. The other record is one byte
// short of kLocationBytes, the nearest size that must fail.
TEST_F(OpsTest, PlayLocationRefusesANullOrShortRecord) {
    tagNAV_DVD_LOCATION shortRecord{};
    shortRecord.size = kLocationBytes - 1;
    for (uintptr_t p : {uintptr_t{0}, reinterpret_cast<uintptr_t>(&shortRecord)}) {
        log_.clear();
        nav_play_location(Msg(NAV_MSG_PLAY_LOCATION, p));
        EXPECT_TRUE(log_.contains("Invalid location handle or size, src/core/dvd/nav_task"));
    }
}

}  // namespace
