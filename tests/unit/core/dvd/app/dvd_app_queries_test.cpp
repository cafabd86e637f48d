// The queries and settings: the not-running answers, the location checks,
// the preference rules, stream ordinals beyond the tables, and the answers
// on dvd.iso once its video manager and title set are loaded.
#include <gtest/gtest.h>

#include <cstring>

#include "core/dvd/ifo/dvd_pgci.h"
#include "core/dvd/vm/dvd_regs.h"
#include "core/dvd/streams/dvd_stream.h"
#include "core/dvd/ifo/dvd_vtsi.h"
#include "core/dvd/pgc/pgc_play.h"
#include "dvd_app_rig.h"
// The disc rig's one-line ifs trip this warning.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdangling-else"
#include "fixtures/dvd_nav_disc.h"
#pragma GCC diagnostic pop

namespace {

TEST(DvdAppQueries, NotRunningEachQueryLogsItsNameAndAnswersItsDefault) {
    fNavRunning = 0;
    LogCapture log;
    struct Query {
        const char* name;
        u32 (*ask)();
        u32 answer;
    };
    // Functions that take arguments are wrapped in lambdas without captures, which convert to the
    // plain pointer type of `ask`. The attribute queries return -1, seen here as 0xFFFFFFFF after
    // the cast. The play state is the only query whose default is neither 0 nor a failure.
    const Query queries[] = {
        {"DvdAppGetPlayState", DvdAppGetPlayState, 67},
        {"DvdAppGetCurrentTitle", DvdAppGetCurrentTitle, 0},
        {"DvdAppGetCurrentChapter", DvdAppGetCurrentChapter, 0},
        {"DvdAppGetCurrentAngle", DvdAppGetCurrentAngle, 0},
        {"DvdAppGetNumberOfTitles", DvdAppGetNumberOfTitles, 0},
        {"DvdAppGetNumberOfChapters", DvdAppGetNumberOfChapters, 0},
        {"DvdAppGetNumberOfAngles", DvdAppGetNumberOfAngles, 0},
        {"DvdAppGetNumberOfAvailableAngles", DvdAppGetNumberOfAvailableAngles, 0},
        {"DvdAppGetNumberOfAudio", DvdAppGetNumberOfAudio, 0},
        {"DvdAppGetNumberOfSubtitles", DvdAppGetNumberOfSubtitles, 0},
        {"DvdAppGetCurrentAudio", DvdAppGetCurrentAudio, 0},
        {"DvdAppGetCurrentSubtitleStream", DvdAppGetCurrentSubtitleStream, 0},
        {"DvdAppIsSubtitleOn", DvdAppIsSubtitleOn, 0},
        {"DvdAppGetSubtitleState", DvdAppGetSubtitleState, 0},
        {"DvdAppGetAudioLanguage", [] { return DvdAppGetAudioLanguage(0); }, 0},
        {"DvdAppGetSubtitleLanguage", [] { return DvdAppGetSubtitleLanguage(0); }, 0},
        {"DvdAppGetPlayTime", [] { return DvdAppGetPlayTime(0); }, 0},
        {"DvdAppGetPlayRate", [] { return static_cast<u32>(DvdAppGetPlayRate()); }, 0},
        {"DvdAppGetAudioAttributes",
         [] {
             DVD_AUDIO_ATTRIBUTES a{};
             return static_cast<u32>(DvdAppGetAudioAttributes(0, &a));
         },
         0xFFFFFFFF},
        {"DvdAppGetVideoAttributes",
         [] {
             DVD_VIDEO_ATTRIBUTES v{};
             return static_cast<u32>(DvdAppGetVideoAttributes(0, &v));
         },
         0xFFFFFFFF},
    };
    for (const Query& q : queries) {
        // Emptied for each query, so that a line logged by an earlier one cannot satisfy the
        // check.
        log.clear();
        EXPECT_EQ(q.ask(), q.answer) << q.name;
        EXPECT_TRUE(log.contains(std::string(q.name) + ": dvd nav not running!")) << q.name;
    }
    // The size is a constant of the record and is answered even though the navigator is not
    // running.
    EXPECT_EQ(DvdAppGetLocationHandleSize(), 176u);
}

TEST(DvdAppQueries, LocationChecksTheRecordThenTheSizeThenTheState) {
    fNavRunning = 0;
    LogCapture log;
    tagNAV_DVD_LOCATION record{};
    // All three calls are made with the navigator stopped, so each answer also shows the order of
    // the checks: the null pointer gives -2 despite a correct size, and 175 gives -3 although the
    // state would fail too. Only a good pointer with 176 gets as far as -1.
    EXPECT_EQ(DvdAppGetLocation(nullptr, 176), -2);
    EXPECT_TRUE(log.contains("DvdAppGetLocation: NULL pointer!"));
    EXPECT_EQ(DvdAppGetLocation(&record, 175), -3);
    EXPECT_TRUE(log.contains("DvdAppGetLocation: Invalid size!"));
    EXPECT_EQ(DvdAppGetLocation(&record, 176), -1);
    EXPECT_TRUE(log.contains("DvdAppGetLocation: dvd nav not started!"));

    // With the navigator running, three situations in turn answer 1: a menu, a title whose
    // playback type has 0x40 set, and a stopped state. Each is set up so that it is the only
    // reason left.
    fNavRunning = 1;
    pgc_domain = DOMAIN_VTS_MENU;
    EXPECT_EQ(DvdAppGetLocation(&record, 176), 1);
    pgc_domain = DOMAIN_TITLE;
    tt_srpti.number_of_titles = 1;
    tt_srp[0].playback_type = 0x40;
    // SPRM 4 selects the title, counted from 1, so the entry looked at is tt_srp[0].
    EXPECT_TRUE(set_sprm(4, 1));
    EXPECT_EQ(DvdAppGetLocation(&record, 176), 1);
    // Clears the title's own reason, so that the next answer of 1 can come only from the stopped
    // state.
    tt_srp[0].playback_type = 0;
    nav_state = NAV_STATE_STOPPED;
    EXPECT_EQ(DvdAppGetLocation(&record, 176), 1);
    // The record was zeroed at the start, so a size of 0 shows that none of the refusals filled it
    // in.
    EXPECT_EQ(record.size, 0u);
    fNavRunning = 0;
    nav_state = NAV_STATE_IDLE;
    pgc_domain = DOMAIN_FIRST_PLAY;
    tt_srpti = {};
    tt_srp[0] = {};
}

TEST(DvdAppSettings, PreferenceRules) {
    fNavRunning = 0;
    // Language 0 stands for no preference and is stored as kLangNone, not as 0.
    DvdAppSetAudioLanguage(0);
    EXPECT_EQ(dvd_system_params.audio_lang, kLangNone);
    // Starts at 1 to show that choosing no subtitle language also switches the selection off.
    dvd_system_params.subpicture_selected = 1;
    DvdAppSetSubtitleLanguage(0);
    EXPECT_EQ(dvd_system_params.subpicture_lang, kLangNone);
    EXPECT_EQ(dvd_system_params.subpicture_selected, 0u);
    DvdAppSetMenuLanguage(5);
    EXPECT_EQ(dvd_system_params.menu_lang, 5);

    LogCapture log;
    // Levels 3 and 15 are taken. 9 and 0 are turned down and leave the stored level at 3, and 9
    // also logs the warning.
    DvdAppSetParentalLevel(3);
    DvdAppSetParentalLevel(9);
    EXPECT_EQ(dvd_system_params.parental_level, 3);
    EXPECT_TRUE(log.contains("DvdAppSetParentalLevel(): warning did not set parental level"));
    DvdAppSetParentalLevel(0);
    EXPECT_EQ(dvd_system_params.parental_level, 3);
    DvdAppSetParentalLevel(15);
    EXPECT_EQ(dvd_system_params.parental_level, 15);

    struct Aspect {
        u8 format, aspect, stored;
    };
    // What is stored depends on the video format, so the format has to be set first. Under format
    // 9 the aspects 1 and 0 are both stored as 4 while 3 is kept; under format 8 aspect 1 stays 1;
    // under format 12 aspect 2 becomes 4.
    for (const Aspect& a :
         {Aspect{9, 1, 4}, Aspect{9, 0, 4}, Aspect{9, 3, 3}, Aspect{8, 1, 1}, Aspect{12, 2, 4}}) {
        DvdAppSetVideoFormat(a.format);
        DvdAppSetAspectRatio(a.aspect);
        EXPECT_EQ(dvd_system_params.aspect_ratio, a.stored) << int(a.format) << "/" << int(a.aspect);
    }
    DvdAppSetVideoFormat(0);
}

TEST(DvdAppSettings, ALevelChangeInTheResumeStopMarksTheParentalChange) {
    fNavRunning = 1;
    fParental_Play = 0;
    nav_state = NAV_STATE_RESUME_STOP;
    pgc_domain = DOMAIN_TITLE;  // the first-play domain reads SPRM 13 as off
    // Starts from 15 so that the new level 4 is a real change. In this state the setter writes the
    // register at once as well as marking the change.
    EXPECT_TRUE(set_sprm(13, 15));
    dvd_system_params.parental_changed = 0;
    DvdAppSetParentalLevel(4);
    EXPECT_EQ(get_sprm(13), 4);
    EXPECT_EQ(dvd_system_params.parental_changed, 1u);
    fNavRunning = 0;
    nav_state = NAV_STATE_IDLE;
    pgc_domain = DOMAIN_FIRST_PLAY;
}

TEST(DvdAppLanguages, TwoLetterCodesMapToTheirThreeLetterForms) {
    EXPECT_EQ(get_language_code(0x7074), 95);  // "pt" stands twice
    // The codes are two ASCII letters, here 'e' and 'n'. Two blanks and the unknown "xx" below
    // share the answer 16.
    EXPECT_EQ(get_language_code(0x656E), 1);
    EXPECT_EQ(get_language_code(0x2020), 16);
    EXPECT_EQ(get_language_code(0x7878), 16);
    fNavRunning = 1;
    pgc_gi = {};
    std::memset(&vtsi_mat, 0, sizeof vtsi_mat);
    vtsi_mat.vts_audio_count[1] = 3;
    const u16 codes[] = {0x6172, 0x647A, 0x7878};  // ar, dz (none), unknown
    for (u32 i = 0; i < 3; ++i) {
        vtsi_mat.vts_audio_attr[i].lang_code = codes[i];
        // Bit 0x80 enables the stream in the PGC. Without it the stream would not count as
        // present.
        pgc_gi.audio_control[i][0] = 0x80;
    }
    // The three letters are packed into one word: 'a', 'r', 'a' give 0x617261. A code with no
    // three-letter form and an unknown code both give 0.
    EXPECT_EQ(DvdAppGetAudioLanguage(0), 0x617261u);
    EXPECT_EQ(DvdAppGetAudioLanguage(1), 0u);
    EXPECT_EQ(DvdAppGetAudioLanguage(2), 0u);
    // Ordinals beyond the attribute table answer 0 or -1, never read past it.
    vtsi_mat.vts_audio_count[1] = 0x3F;
    // The count byte now claims 63 streams, so ordinal 8 is within the count and only the limit of
    // the 8-entry table can turn it away.
    EXPECT_EQ(DvdAppGetAudioLanguage(8), 0u);
    EXPECT_EQ(DvdAppGetAudioLanguage(0xFFFF), 0u);
    EXPECT_EQ(DvdAppGetSubtitleLanguage(40), 0u);
    pgc_domain = DOMAIN_TITLE;
    // The count says 63, but only three streams are enabled in the PGC, and those are what is
    // counted.
    EXPECT_EQ(DvdAppGetNumberOfAudio(), 3u);
    DVD_AUDIO_ATTRIBUTES attr{};
    EXPECT_EQ(DvdAppGetAudioAttributes(9, &attr), -1);
    EXPECT_EQ(DvdAppGetAudioAttributes(0, &attr), 0);
    EXPECT_EQ(attr.language, 0x617261u);
    fNavRunning = 0;
    pgc_domain = DOMAIN_FIRST_PLAY;
    pgc_gi = {};
    std::memset(&vtsi_mat, 0, sizeof vtsi_mat);
}

// The counts answer for the PGC that plays: a menu's streams are the menu
// attributes' (the video manager's or the title set's), whatever title set
// is loaded; first play has none.
TEST(DvdAppQueries, StreamCountsAreTheDomainsThatPlays) {
    // The flag alone makes the queries answer; no task is started in these tests.
    fNavRunning = 1;
    std::memset(&vtsi_mat, 0, sizeof vtsi_mat);
    std::memset(&vmgi_mat, 0, sizeof vmgi_mat);
    pgc_gi = {};
    vtsi_mat.vts_audio_count[1] = 3;
    vtsi_mat.vts_subp_count[1] = 4;
    vtsi_mat.vtsm_audio_count[1] = 2;  // more than a menu holds: each is still counted when enabled
    vtsi_mat.vtsm_subp_count[1] = 1;
    vmgi_mat.vmgm_audio_count[1] = 1;
    vmgi_mat.vmgm_subp_count[1] = 0;
    // Four streams of each kind are enabled, more than most of the counts above, so the attribute
    // count of the current domain is what limits the answer.
    for (u32 i = 0; i < 4; ++i) {
        pgc_gi.audio_control[i][0] = 0x80;
        pgc_gi.subp_control[i][0] = 0x80;
    }
    struct Case {
        u16 domain;
        u32 audio, subpictures;
    };
    // Each domain has its own pair of numbers, so reading the wrong table would show. First play
    // answers 0 although streams are enabled. In the title, audio stops at its count of 3 with
    // four streams enabled.
    const Case cases[] = {
        {DOMAIN_FIRST_PLAY, 0, 0},
        {DOMAIN_VMG_MENU, 1, 0},
        {DOMAIN_VTS_MENU, 2, 1},
        {DOMAIN_TITLE, 3, 4},
    };
    for (const Case& c : cases) {
        pgc_domain = c.domain;
        EXPECT_EQ(DvdAppGetNumberOfAudio(), c.audio) << "domain " << c.domain;
        EXPECT_EQ(DvdAppGetNumberOfSubtitles(), c.subpictures) << "domain " << c.domain;
    }
    // Streams the PGC leaves disabled are not counted, in a menu as in a title.
    pgc_gi.audio_control[0][0] = 0;
    // With stream 0 disabled, the video manager's single audio stream drops to 0, the title set
    // menu's two audio streams to 1 and its one sub-picture to 0.
    pgc_gi.subp_control[0][0] = 0;
    pgc_domain = DOMAIN_VMG_MENU;
    EXPECT_EQ(DvdAppGetNumberOfAudio(), 0u);
    pgc_domain = DOMAIN_VTS_MENU;
    EXPECT_EQ(DvdAppGetNumberOfAudio(), 1u);
    EXPECT_EQ(DvdAppGetNumberOfSubtitles(), 0u);
    // Counts above the tables stop at the tables' size.
    vtsi_mat.vts_audio_count[1] = 0x3F;
    // With all controls enabled and a count of 63, only the size of the table is left to hold the
    // answer at 8.
    for (auto& control : pgc_gi.audio_control) control[0] = 0x80;
    pgc_domain = DOMAIN_TITLE;
    EXPECT_EQ(DvdAppGetNumberOfAudio(), 8u);
    fNavRunning = 0;
    pgc_domain = DOMAIN_FIRST_PLAY;
    pgc_gi = {};
    std::memset(&vtsi_mat, 0, sizeof vtsi_mat);
    std::memset(&vmgi_mat, 0, sizeof vmgi_mat);
}

class DvdAppOnDisc : public dvdnav_test::DvdNavDiscTest {};

TEST_F(DvdAppOnDisc, QueriesAnswerFromTheLoadedTablesOfDvdIso) {
    ASSERT_TRUE(disc.insert(dvdnav_test::Fixture("dvd.iso"), true));
    ASSERT_GE(tt_srpti.number_of_titles, 1);
    // The loading steps build on each other: the title's start sector must be set before its title
    // set is loaded, and the title set and the domain must be in place before the PGC is parsed. A
    // failure ends the test, since the queries would then read empty tables.
    next_vts_sa = tt_srp[0].title_set_start;
    ASSERT_EQ(load_vtsi_with_fallback(), 0);
    u16 pgcn = 1;
    pgc_domain = DOMAIN_TITLE;
    ASSERT_EQ(parse_pgci(&pgcn), 0);
    fNavRunning = 1;
    // Makes title 1 the current one, so the chapter count is compared with entry 0 of the title
    // table.
    EXPECT_TRUE(set_sprm(4, 1));
    EXPECT_EQ(DvdAppGetNumberOfTitles(), tt_srpti.number_of_titles);
    EXPECT_EQ(DvdAppGetNumberOfChapters(), tt_srp[0].number_of_chapters);
    EXPECT_GE(DvdAppGetNumberOfAudio(), 1u);
    // The letters 'e', 'n', 'g' packed into one word, as in the language test.
    EXPECT_EQ(DvdAppGetAudioLanguage(0), 0x656E67u);
    DVD_VIDEO_ATTRIBUTES video{};
    EXPECT_EQ(DvdAppGetVideoAttributes(0, &video), 0);
    EXPECT_EQ(video.codec, 1u);  // MPEG-2
    // The flag and the domain are globals outside the disc rig's tables, so they go back to their
    // idle values by hand.
    fNavRunning = 0;
    pgc_domain = DOMAIN_FIRST_PLAY;
}

}  // namespace
