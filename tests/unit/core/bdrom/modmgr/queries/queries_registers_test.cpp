// The module manager's queries of its handle and of the player status
// registers: each register field over values whose other bits are set, the
// secondary-stream rules, the title-type rules, and what every query answers
// without a module manager.
#include <functional>

#include "core/bdrom/playctrl/api/playctrl.h"
#include "queries_fixture.h"

namespace queriestest {
namespace {

// These tests put chosen values into player status registers, call one query at a time and compare
// the answer with a table row. The fixture supplies the module manager through Manager() and the
// registers through SetPsr(), which creates the playback-control handle on first use. The
// registers live with that handle, so they keep their values when Manager() replaces the module
// manager between rows. The last test leaves the module manager out to pin each query's fallback
// answer and whether it logs.
struct FieldCase {
    const char* name;
    u32 (*query)();
    u32 psr;
    u32 value;
    u32 expected;
};

// The bits around each field are set to something else, so a mask that is too wide or a wrong
// shift changes the answer. With PSR 2 at 0xCABC1234, the low twelve bits give 0x234 and bits 16
// to 27 give 0xABC, while the flags in the top nibble must not leak into either.
TEST_F(Queries, RegisterQueriesAnswerTheirBitFieldOnly) {
    Manager(MODMGR_TITLE_HDMV_MOVIE);
    const FieldCase cases[] = {
        {"PG/TextST display on", ModMgrGetPGTextSTDisplayState, 2, 0x80000000u, 1},
        {"PG/TextST display off", ModMgrGetPGTextSTDisplayState, 2, 0x7FFFFFFFu, 0},
        {"PG/TextST stream", ModMgrGetCurrentPGTextST, 2, 0xCABC1234u, 0x234},
        {"PiP PG/TextST stream", ModMgrGetCurrentPipPGTextST, 2, 0xCABC1234u, 0xABC},
        {"text subtitle user style", ModMgrGetCurrentTextSTUserStyle, 12, 0x12345678u, 0x78},
        {"primary audio", ModMgrGetCurrentAudio, 1, 0xFFFFABCDu, 0xCD},
        {"angle", ModMgrGetCurrentAngle, 3, 0xFFFF1F02u, 0x02},
        {"title", ModMgrGetTitle, 4, 0x00012345u, 0x2345},
        {"play item", ModMgrGetPlayItem, 7, 0x00010003u, 3},
        {"secondary audio", ModMgrGetCurrentSecondaryAudio, 14, 0xC0FE1203u, 0x03},
        {"secondary video", ModMgrGetCurrentSecondaryVideo, 14, 0xC0FE1203u, 0x12},
    };
    for (const FieldCase& c : cases) {
        SetPsr(c.psr, c.value);
        EXPECT_EQ(c.query(), c.expected) << c.name;
    }
    // The log must lack this line, because a query that missed the handle could still return an
    // expected 0, as in the display-off row.
    EXPECT_FALSE(log_.contains("Module Manager not created!"));
}

// Two things must hold in PSR 14: bit 31 is set, and bits 8 to 15 hold a stream that is running.
// 0x80000500 passes with stream 5, 0x00000500 fails for lack of the flag, and 0x8000FE00 and
// 0x8000FF00 fail although the flag is set. Stream 0 counts as a real stream, so a zero field does
// not mean off.
TEST_F(Queries, SecondaryVideoIsOnOnlyForAStreamThatRunsAndIsShown) {
    Manager(MODMGR_TITLE_HDMV_MOVIE);
    struct Case {
        u32 psr14;
        u32 on;
    } const cases[] = {
        {0x80000000u, 1},  // stream 0 shown
        {0x80000500u, 1},  // stream 5 shown
        {0x00000500u, 0},  // stream 5 hidden
        {0x8000FE00u, 0},  // chosen but not running
        {0x8000FF00u, 0},  // no stream
        {0x4000FF00u, 0},  // audio flag alone
    };
    for (const Case& c : cases) {
        SetPsr(14, c.psr14);
        EXPECT_EQ(ModMgrIsSecondaryVideoOn(), c.on) << std::hex << c.psr14;
        // The PiP subtitle flag counts only over a secondary video that is on.
        SetPsr(2, 0x40000000u);
        EXPECT_EQ(ModMgrIsPipPGTextSTValid(), c.on) << std::hex << c.psr14;
        // This is every bit except bit 30, so the answer must be 0 even in the rows where the
        // secondary video is on.
        SetPsr(2, 0xBFFFFFFFu);
        EXPECT_EQ(ModMgrIsPipPGTextSTValid(), 0u) << std::hex << c.psr14;
    }
}

// Bit 30 of PSR 14 is the enable flag and the low byte is the stream, numbered from 1 and checked
// against the play item's stream count. With a count of 1, 0x40000001 is on and 0x40000002 is off.
TEST_F(Queries, SecondaryAudioIsOnOnlyForAStreamOfThePlayItem) {
    Manager(MODMGR_TITLE_HDMV_MOVIE);
    LoadPlaylist("pip", 1);  // one secondary audio stream per item
    SetPsr(7, 0);
    // The rows depend on this count: with two streams, the row for stream 2 would rightly be on.
    ASSERT_EQ(ModMgrGetNumberOfSecondaryAudio(), 1u);
    struct Case {
        u32 psr14;
        u32 on;
    } const cases[] = {
        {0x40000001u, 1},  // stream 1 enabled
        {0x00000001u, 0},  // stream 1 disabled
        {0x40000002u, 0},  // beyond the play item's streams
        {0x400000FFu, 0},  // none
        {0x80000001u, 0},  // the video flag alone
    };
    for (const Case& c : cases) {
        SetPsr(14, c.psr14);
        EXPECT_EQ(ModMgrIsSecondaryAudioOn(), c.on) << std::hex << c.psr14;
    }
}

// The chapter has two sources. Movie titles take it from PSR 5, while interactive titles work it
// out from the play item in PSR 7 and the time in PSR 8 against the playlist's marks. The
// registers are set to disagree, 7 against 3, so the answer shows which source was used.
TEST_F(Queries, TitleTypeDecidesWhatIsProhibitedAndWhereTheChapterComesFrom) {
    LoadPlaylist("hdmv_mini", 1);  // marks: item 0 at 0 and 2 s, item 1 at 0
    tagPLAYITEM_db* second = nullptr;
    ASSERT_EQ(MPLSGetPlayItem(1, &second), 0);
    SetPsr(7, 1);
    SetPsr(8, second->IN_time);  // the third mark
    // The set bit 16 must be dropped: only the low half, 7, is the chapter.
    SetPsr(5, 0x00010007u);
    struct Case {
        u32 titleType;
        u32 timeProhibited;
        u32 subtitleProhibited;
        u32 chapter;
    } const cases[] = {
        {MODMGR_TITLE_NONE, 1, 1, 0},
        {MODMGR_TITLE_HDMV_MOVIE, 0, 0, 7},
        {MODMGR_TITLE_HDMV_INTERACTIVE, 1, 0, 3},
        {MODMGR_TITLE_BDJ_MOVIE, 0, 0, 7},
        {MODMGR_TITLE_BDJ_INTERACTIVE, 1, 0, 3},
    };
    for (const Case& c : cases) {
        // A new manager is built for each title type, while the playlist and the registers set
        // above stay as they are.
        Manager(c.titleType);
        EXPECT_EQ(ModMgrIsTimeDisplayProhibited(), c.timeProhibited) << "title type " << c.titleType;
        EXPECT_EQ(ModMgrIsPGTextSTDisplayProhibited(), c.subtitleProhibited) << "title type " << c.titleType;
        EXPECT_EQ(ModMgrGetChapter(), c.chapter) << "title type " << c.titleType;
    }
}

TEST_F(Queries, HandleQueriesReadTheHandleAndTheLastStartedTitle) {
    int engine = 0;
    tagMODMGR_HANDLE& h = Manager(MODMGR_TITLE_HDMV_MOVIE, MODMGR_STATE_STOPPED, &engine);
    EXPECT_EQ(ModMgrGetState(), MODMGR_STATE_STOPPED);
    EXPECT_EQ(ModMgrGetPEHandle(), &engine);
    // The state is changed in the handle itself, with no new manager, so the second answer shows
    // that the query reads the handle at each call.
    h.state = MODMGR_STATE_TITLE_ACTIVE;
    EXPECT_EQ(ModMgrGetState(), MODMGR_STATE_TITLE_ACTIVE);
    EXPECT_EQ(ModMgrGetPrevTitleNumber(), kModMgrFirstPlayback);
    lastStartedTitle = 3;
    EXPECT_EQ(ModMgrGetPrevTitleNumber(), 3u);
    EXPECT_EQ(ModMgrGetLocationHandleSize(), 16928u);
    EXPECT_EQ(ModMgrConfigBDLiveStorage(1), 0);
}

// Manager() is not called here, so the fixture holds no module manager for the whole test. The
// answers are not uniform: most queries give 0, but the play state is 9, the state and the two
// prohibition queries are 1, and the BD-J object and storage queries are -1.
TEST_F(Queries, WithoutAModuleManagerEachQueryAnswersItsOwnValue) {
    // Registers and a playlist that would give other answers were a module
    // manager there.
    LoadPlaylist("hdmv", 1);
    Playing();
    SetPsr(1, 1);
    SetPsr(2, 0xC0000001u);
    SetPsr(4, 1);
    SetPsr(7, 0);
    SetPsr(14, 0xC0000101u);
    // The last started title is kept outside the handle, so its query still answers 2 and logs
    // nothing.
    lastStartedTitle = 2;
    tagZEBU_AUDIO_ATTR audio{};
    struct Case {
        const char* name;
        // The wide signed return type lets one table hold signed and unsigned answers, with -1
        // kept distinct from a large unsigned value.
        std::function<long long()> query;
        long long expected;
        bool logs;  // "<name>: Module Manager not created!"
    } const cases[] = {
        {"ModMgrGetLocationHandleSize", [] { return ModMgrGetLocationHandleSize(); }, 16928, false},
        {"ModMgrGetPEHandle", [] { return ModMgrGetPEHandle() == nullptr ? 0 : 1; }, 0, false},
        {"ModMgrGetPrevTitleNumber", [] { return ModMgrGetPrevTitleNumber(); }, 2, false},
        {"ModMgrGetState", [] { return ModMgrGetState(); }, 1, true},
        {"ModMgrIsTimeDisplayProhibited", [] { return ModMgrIsTimeDisplayProhibited(); }, 1, false},
        {"ModMgrIsPGTextSTDisplayProhibited", [] { return ModMgrIsPGTextSTDisplayProhibited(); }, 1, true},
        {"ModMgrGetPGTextSTDisplayState", [] { return ModMgrGetPGTextSTDisplayState(); }, 0, true},
        {"ModMgrGetCurrentPGTextST", [] { return ModMgrGetCurrentPGTextST(); }, 0, true},
        {"ModMgrIsPipPGTextSTValid", [] { return ModMgrIsPipPGTextSTValid(); }, 0, true},
        {"ModMgrGetCurrentAudio", [] { return ModMgrGetCurrentAudio(); }, 0, true},
        {"ModMgrGetTitle", [] { return ModMgrGetTitle(); }, 0, true},
        {"ModMgrIsSecondaryVideoOn", [] { return ModMgrIsSecondaryVideoOn(); }, 0, true},
        {"ModMgrIsSecondaryAudioOn", [] { return ModMgrIsSecondaryAudioOn(); }, 0, true},
        {"ModMgrGetNumberOfAudio", [] { return ModMgrGetNumberOfAudio(); }, 0, true},
        {"ModMgrGetNumberOfPGTextST", [] { return ModMgrGetNumberOfPGTextST(); }, 0, true},
        {"ModMgrGetNumberOfChapters", [] { return ModMgrGetNumberOfChapters(); }, 0, true},
        {"ModMgrGetTitleDuration", [] { return ModMgrGetTitleDuration(); }, 0, true},
        {"ModMgrGetChapter", [] { return ModMgrGetChapter(); }, 0, true},
        {"MogMgrGetPlayRate", [] { return MogMgrGetPlayRate(); }, 0, true},
        {"ModMgrConfigBDLiveStorage", [] { return ModMgrConfigBDLiveStorage(1); }, -1, true},
        {"ModMgrGetPrimaryAudioLanguageCode", [] { return ModMgrGetPrimaryAudioLanguageCode(0); }, 0, true},
        {"ModMgrGetPGTextSTLanguageCode", [] { return ModMgrGetPGTextSTLanguageCode(0); }, 0, true},
        {"ModMgrGetTitleInfo", [] { return ModMgrGetTitleInfo(); }, 0, true},
        {"ModMgrGetBDJO", [] { return ModMgrGetBDJO(); }, -1, true},
        {"MogMgrGetPlayState", [] { return MogMgrGetPlayState(); }, 9, true},
        {"ModMgrGetRepeatMode", [] { return ModMgrGetRepeatMode(); }, 0, true},
        {"ModMgrIsUnbound", [] { return ModMgrIsUnbound(); }, 0, true},
        {"ModMgrIsTopMenu", [] { return ModMgrIsTopMenu(); }, 0, true},
        // The attribute queries need no module manager.
        {"ModMgrGetPrimaryAudioAttributes", [&] { return ModMgrGetPrimaryAudioAttributes(0, &audio); }, 0,
         false},
    };
    for (const Case& c : cases) {
        // The log is emptied for each row, or a line left by an earlier query could stand in for a
        // missing one.
        log_.clear();
        EXPECT_EQ(c.query(), c.expected) << c.name;
        // The query's own name is part of the text searched for, so a line logged under another
        // query's name does not count.
        EXPECT_EQ(log_.contains(std::string(c.name) + ": Module Manager not created!"), c.logs) << c.name;
    }
    // The attributes started zeroed, so this value shows that the query filled them in without a
    // module manager.
    EXPECT_EQ(audio.reserved, 0x656E67u) << "the first audio stream of playlist 1 is English";
}

}  // namespace
}  // namespace queriestest
