// The queries of the current title: its information bits from the title
// type, the clip and the index entry; its BD-J object number; the play state
// by module-manager state, engine state and rate; the repeat mode; the
// disc-unbound answer; and the top-menu rule over the IG stream's sub-path.
#include <cstring>
#include <functional>
#include <memory>
#include <sstream>

#include "bdj/bdj.h"
#include "core/bdrom/hdmvmod/cmdproc.h"
#include "os/os.h"
#include "queries_fixture.h"

namespace queriestest {
namespace {

// These tests set up a current title through the module manager's title type, PSR 4 and a loaded
// index or playlist, then check what the title queries make of it. Title information is a sum: the
// HDMV movie row for title 2 gives 5 for the type, 0x40000 for a numbered title and 32 for its
// access type. Answers that come from the BD-J module, the IG decoder or the clip are scripted
// through the doubles. The later tests also write engine fields and global handles directly, so
// each row sets everything it depends on before it calls the query.
TEST_F(Queries, TitleInfoJoinsTitleTypeClipTitleNumberAndAccessType) {
    LoadIndex("hdmv");  // titles 1 to 3 with access types 0, 1 and 2
    struct Case {
        u32 titleType;
        u32 title;
        u8 applicationType;  // 1 movie, 2 and 3 slide shows
        u32 info;
    } const cases[] = {
        {MODMGR_TITLE_BDJ_INTERACTIVE, 3, 1, 10 + 0x40000 + 64},
        {MODMGR_TITLE_HDMV_MOVIE, 2, 1, 5 + 0x40000 + 32},
        {MODMGR_TITLE_HDMV_MOVIE, 1, 2, 5 + 16 + 0x40000},
        {MODMGR_TITLE_HDMV_INTERACTIVE, 1, 3, 9 + 16 + 0x40000},
        {MODMGR_TITLE_BDJ_MOVIE, 1, 4, 6 + 0x40000},
        {MODMGR_TITLE_HDMV_INTERACTIVE, kModMgrTopMenu, 1, 9 + 0x20000},
        {MODMGR_TITLE_HDMV_MOVIE, kModMgrFirstPlayback, 1, 5 + 0x10000},
        {MODMGR_TITLE_HDMV_MOVIE, 9, 1, 5 + 0x40000},  // no such title: no access bits
        {MODMGR_TITLE_NONE, 3, 2, 0},
        {7, 3, 1, 0x40000 + 64},  // a title type the host has no bits for
    };
    for (const Case& c : cases) {
        Manager(c.titleType);
        SetPsr(4, c.title);
        Scripted().applicationType = c.applicationType;
        EXPECT_EQ(ModMgrGetTitleInfo(), c.info) << "title type " << c.titleType << ", title " << c.title
                                                << ", application " << +c.applicationType;
    }
}

// PSR 4 picks the index entry, and the entry's object name gives the number, so title 3 answers 3
// from 00003. An HDMV title and a title missing from the index both give -1, and only the log
// tells them apart.
TEST_F(Queries, BDJObjectNumberOfTheCurrentTitle) {
    LoadIndex("bdj");  // First Playback 00000, Top Menu 00001, titles 00002, HDMV, 00003
    Manager(MODMGR_TITLE_BDJ_MOVIE);
    struct Case {
        u32 title;
        i32 object;
    } const cases[] = {
        {kModMgrFirstPlayback, 0}, {kModMgrTopMenu, 1}, {1, 2}, {3, 3}, {2, -1}, {9, -1},
    };
    for (const Case& c : cases) {
        log_.clear();
        SetPsr(4, c.title);
        EXPECT_EQ(ModMgrGetBDJO(), c.object) << "title " << c.title;
        // The line is looked for in every row but expected in one: title 9 also fails, yet must
        // not be reported as a title of the wrong kind.
        EXPECT_EQ(log_.contains("ModMgrGetBDJO: title 2 is not a BDJ title"), c.title == 2) << c.title;
    }
}

// The number is read from at most five characters and ends at the first one that is not a digit.
// So 12a45 gives 12, ab123 gives 0 because it has no leading digit, and 0042. gives 42, which
// shows that leading zeros do not switch to octal.
TEST_F(Queries, BDJObjectNumberTakesOnlyTheNamesLeadingDigits) {
    LoadIndex("bdj");
    Manager(MODMGR_TITLE_BDJ_INTERACTIVE);
    SetPsr(4, 3);
    // The entry belongs to the loaded index, so changes made through this pointer are what the
    // next query reads.
    tagINDEX_OBJECT_db* entry = IndexGetTitle(3);
    ASSERT_NE(entry, nullptr);
    // The name has no terminator of its own: what follows it in the entry
    // must not join the number.
    entry->playback_type = 0x39393939;
    for (const auto& [name, number] :
         {std::pair{"12a45", 12}, {"ab123", 0}, {"99999", 99999}, {"0042.", 42}}) {
        // Exactly five bytes are copied and the literal's terminator is left out. For 99999, only
        // the field's length can then stop the read before the digits placed after it.
        std::memcpy(entry->bdjo_name, name, 5);
        EXPECT_EQ(ModMgrGetBDJO(), number) << name;
    }
}

// Adds to the shared fixture a check that the query has released playback control's semaphore on
// whichever path it returned by.
class PlayState : public Queries {
protected:
    // The playback-control semaphore is free again.
    void ExpectSemaphoreGivenBack(const std::string& what) {
        // The zero timeout makes a semaphore that is still held fail at once instead of blocking
        // the test.
        ASSERT_EQ(OS_SemTakeMsec(Engine().syncSemaphore, 0), 0) << what << ": semaphore still held";
        // The check took the semaphore itself, so it must give it back or the next row's query
        // would find it held.
        ASSERT_EQ(OS_SemGive(Engine().syncSemaphore), 0);
    }
};

// The rows show an order of precedence. A module manager with no title or stopped by the user
// answers before the engine is looked at, even though the engine is playing in those rows. A still
// then wins over paused, playing and held, and the rate matters only while playing. Going forward,
// 1 counts as paused, 2 to 999 as slow, 1000 as normal and 1001 as fast; going backward, 1 is also
// paused, 999 is slow and 1000 is already the backward state, 6.
TEST_F(PlayState, ByStateEngineStateAndRate) {
    struct Case {
        const char* name;
        u32 state;
        u32 titleType;
        u32 engine;
        u32 rate;
        bool backward;
        bool still;
        u32 title;
        u32 playState;
    } const cases[] = {
        {"no title", MODMGR_STATE_NO_TITLE, 1, PBC_STATE_PLAYING, 1000, false, false, 1, 1},
        {"stopped by the user", MODMGR_STATE_STOPPED, 1, PBC_STATE_PLAYING, 1000, false, false, 1, 0},
        {"stopped in First Playback", MODMGR_STATE_TITLE_ACTIVE, 1, PBC_STATE_STOPPED, 0, false, false, 65535,
         1},
        {"stopped in a title", MODMGR_STATE_TITLE_ACTIVE, 1, PBC_STATE_STOPPED, 0, false, false, 1, 2},
        {"stopped in a BD-J First Playback", MODMGR_STATE_TITLE_ACTIVE, 3, PBC_STATE_STOPPED, 0, false, false,
         65535, 2},
        {"stopped in BD-J interactive", MODMGR_STATE_TITLE_ACTIVE, 4, PBC_STATE_STOPPED, 0, false, false,
         65535, 2},
        {"created", MODMGR_STATE_CREATED, 0, PBC_STATE_STOPPED, 0, false, false, 65535, 1},
        {"paused", MODMGR_STATE_TITLE_ACTIVE, 1, PBC_STATE_PAUSED, 1000, false, false, 1, 3},
        {"paused on a still", MODMGR_STATE_TITLE_ACTIVE, 1, PBC_STATE_PAUSED, 1000, false, true, 1, 4},
        {"playing a still", MODMGR_STATE_TITLE_ACTIVE, 1, PBC_STATE_PLAYING, 2000, false, true, 1, 4},
        {"normal", MODMGR_STATE_TITLE_ACTIVE, 1, PBC_STATE_PLAYING, 1000, false, false, 1, 2},
        {"fast forward", MODMGR_STATE_TITLE_ACTIVE, 1, PBC_STATE_PLAYING, 1001, false, false, 1, 5},
        {"slow forward 999", MODMGR_STATE_TITLE_ACTIVE, 1, PBC_STATE_PLAYING, 999, false, false, 1, 7},
        {"slow forward 500", MODMGR_STATE_TITLE_ACTIVE, 1, PBC_STATE_PLAYING, 500, false, false, 1, 7},
        {"slow forward 2", MODMGR_STATE_TITLE_ACTIVE, 1, PBC_STATE_PLAYING, 2, false, false, 1, 7},
        {"rate 1", MODMGR_STATE_TITLE_ACTIVE, 1, PBC_STATE_PLAYING, 1, false, false, 1, 3},
        {"rate -1", MODMGR_STATE_TITLE_ACTIVE, 1, PBC_STATE_PLAYING, 1, true, false, 1, 3},
        {"slow backward -2", MODMGR_STATE_TITLE_ACTIVE, 1, PBC_STATE_PLAYING, 2, true, false, 1, 8},
        {"slow backward -500", MODMGR_STATE_TITLE_ACTIVE, 1, PBC_STATE_PLAYING, 500, true, false, 1, 8},
        {"slow backward -999", MODMGR_STATE_TITLE_ACTIVE, 1, PBC_STATE_PLAYING, 999, true, false, 1, 8},
        {"backward -1000", MODMGR_STATE_TITLE_ACTIVE, 1, PBC_STATE_PLAYING, 1000, true, false, 1, 6},
        {"fast backward", MODMGR_STATE_TITLE_ACTIVE, 1, PBC_STATE_PLAYING, 4000, true, false, 1, 6},
        {"held", MODMGR_STATE_TITLE_ACTIVE, 1, PBC_STATE_HELD, 500, false, false, 1, 2},
        {"held on a still", MODMGR_STATE_TITLE_ACTIVE, 1, PBC_STATE_HELD, 500, false, true, 1, 4},
        {"unknown engine state", MODMGR_STATE_TITLE_ACTIVE, 1, 9, 1000, false, false, 1, 9},
    };
    for (const Case& c : cases) {
        Manager(c.titleType, c.state);
        // The engine handle outlives the rows, so every engine field the query depends on is
        // assigned again below and nothing carries over.
        tagPBC_HANDLE& engine = Engine();
        engine.engineState = c.engine;
        engine.playRate = c.rate;
        // The rate is stored without a sign and the direction apart from it, so the row named -500
        // is a rate of 500 with this flag set.
        engine.playBackward = c.backward ? 1 : 0;
        engine.stillCountdown = c.still ? 1 : 0;
        SetPsr(4, c.title);
        EXPECT_EQ(MogMgrGetPlayState(), c.playState) << c.name;
        ExpectSemaphoreGivenBack(c.name);
    }
}

// A title's own repeat flag gives mode 2, and without it the answer falls back to playback
// control's mode, here 1. The flag has to belong to the running kind of title: an HDMV movie with
// only the BD-J flag set gives 1, and so does a BD-J movie with only the HDMV flag. Any nonzero
// BD-J value counts, as the row with 5 shows.
TEST_F(Queries, RepeatModeOfTheTitleOrElseOfPlaybackControl) {
    // A command processor whose movie program has title repeat on or off.
    auto processor = std::make_unique<tagCMDPROC_HANDLE>();
    // The global only borrows the processor, which this test owns.
    hCmdProc = processor.get();
    Engine().repeatMode = 1;
    struct Case {
        u32 titleType;
        u32 hdmvRepeat;
        u32 bdjRepeat;
        u32 mode;
    } const cases[] = {
        {MODMGR_TITLE_HDMV_MOVIE, 1, 0, 2},
        {MODMGR_TITLE_HDMV_INTERACTIVE, 1, 0, 2},
        {MODMGR_TITLE_HDMV_MOVIE, 0, 1, 1},
        {MODMGR_TITLE_BDJ_MOVIE, 0, 1, 2},
        {MODMGR_TITLE_BDJ_INTERACTIVE, 0, 5, 2},
        {MODMGR_TITLE_BDJ_MOVIE, 1, 0, 1},
        {MODMGR_TITLE_NONE, 1, 1, 1},
    };
    for (const Case& c : cases) {
        tagMODMGR_HANDLE& h = Manager(c.titleType);
        h.bdjTitleRepeat = c.bdjRepeat;
        processor->repeatOn = c.hdmvRepeat;
        EXPECT_EQ(ModMgrGetRepeatMode(), c.mode)
            << "title type " << c.titleType << ", HDMV repeat " << c.hdmvRepeat << ", BD-J " << c.bdjRepeat;
    }
    // The global is cleared before the processor is destroyed at the end of the test, so no later
    // query follows a dangling pointer. The loop uses EXPECT rather than ASSERT, so a failed row
    // cannot skip this line.
    hCmdProc = nullptr;
}

// The module is scripted to say yes, so a 0 in the first loop can only come from the title type.
// The second loop covers BD-J titles, where a successful answer replaces the stored flag and a
// failed one leaves it in force.
TEST_F(Queries, UnboundAsksTheBDJModuleOnlyInABDJTitle) {
    bdj_handle = 7;
    Scripted().unboundResult = 0;
    Scripted().unbound = 1;
    for (u32 type : {MODMGR_TITLE_NONE, MODMGR_TITLE_HDMV_MOVIE, MODMGR_TITLE_HDMV_INTERACTIVE}) {
        Manager(type);
        bdj_handle = 7;
        EXPECT_EQ(ModMgrIsUnbound(), 0u) << "title type " << type;
    }
    // The module must not even be asked outside a BD-J title, which the answer of 0 alone would
    // not show.
    EXPECT_TRUE(Calls().empty());

    // The before column is the flag already stored and the answer column is what the module would
    // write. An answer of 2 still yields 1, so the query returns a plain yes or no. With a result
    // of -1 the answer column has no effect, and the before value comes back.
    struct Case {
        u32 titleType;
        int result;
        u32 answer;
        u32 before;
        u32 unbound;
    } const cases[] = {
        {MODMGR_TITLE_BDJ_MOVIE, 0, 1, 0, 1},
        {MODMGR_TITLE_BDJ_INTERACTIVE, 0, 0, 1, 0},
        {MODMGR_TITLE_BDJ_INTERACTIVE, 0, 2, 0, 1},
        {MODMGR_TITLE_BDJ_MOVIE, -1, 0, 1, 1},  // a failed answer keeps the load's flag
        {MODMGR_TITLE_BDJ_MOVIE, -1, 1, 0, 0},
    };
    for (const Case& c : cases) {
        Manager(c.titleType);
        bdj_handle = 7;
        disc_unbound_app = c.before;
        Scripted().unboundResult = c.result;
        Scripted().unbound = c.answer;
        EXPECT_EQ(ModMgrIsUnbound(), c.unbound) << "answer " << c.result << "/" << c.answer;
        // The stored flag is compared only as zero or nonzero, because the query's own 0 or 1 is
        // checked separately above.
        EXPECT_EQ(disc_unbound_app != 0, c.unbound == 1);
    }
    // One call for each of the five BD-J rows, with the handle set above; the first loop added
    // none.
    EXPECT_EQ(Calls(), std::vector<std::string>(5, "BDJ_IsDiscUnboundApp(7)"));
}

// The task clears the flag while the module answers (an HDMV title starts, a
// misauthored disc runs its object disc-bound): the task's word stands over
// the module's older answer; with no write in between the answer is stored.
TEST_F(Queries, UnboundAnswerDoesNotOverwriteWhatTheTaskStoredMeanwhile) {
    struct Case {
        std::optional<u32> taskStores;
        u32 unbound;
    } const cases[] = {{0u, 0}, {std::nullopt, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.taskStores ? "task stores 0" : "no store");
        Manager(MODMGR_TITLE_BDJ_MOVIE);
        bdj_handle = 7;
        // Starting from 1 makes the scripted store of 0 a visible change, which the query can tell
        // from no store at all.
        disc_unbound_app = 1;
        Scripted().unboundResult = 0;
        Scripted().unbound = 1;
        // The double makes this store inside the module call on the same thread, so the order of
        // events is fixed and no second thread is needed.
        Scripted().taskStoresDuringCall = c.taskStores;
        EXPECT_EQ(ModMgrIsUnbound(), c.unbound);
        EXPECT_EQ(disc_unbound_app, c.unbound);
    }
}

// SetUp builds a title for which the answer is yes through the stream rule, so each test changes
// one condition and sees what that condition alone decides.
class TopMenu : public Queries {
protected:
    void SetUp() override {
        Queries::SetUp();
        Manager(MODMGR_TITLE_HDMV_INTERACTIVE, MODMGR_STATE_TITLE_ACTIVE, &engine_);
        LoadPlaylist("bdrom_play", 2);  // item 0: IG stream 1 on sub-path 0, an IG menu sub-path
        // Title 2 is not the top menu title, so the answer has to come from the stream and its
        // sub-path.
        SetPsr(4, 2);
        // The upper half is filled with set bits that the query must ignore to arrive at IG stream
        // 1.
        SetPsr(0, 0xFFFF0001u);
        SetPsr(7, 0);
        // The script is filled in after the base SetUp, whose Reset() would wipe it.
        Scripted().igModelResult = 0;
        Scripted().igModel = 0;
    }
    // The pointer is printed through a stream just as the double prints it, since its text form
    // depends on the library. The match also proves that the query passed on the manager's engine
    // handle.
    std::string ModelCall() const {
        std::ostringstream call;
        call << "PEiStreamCtrlGetIGUserInterfaceModel(" << static_cast<const void*>(&engine_) << ")";
        return call.str();
    }
    int engine_ = 0;
};

TEST_F(TopMenu, TheTopMenuTitleIsTheTopMenuWhateverItsStream) {
    SetPsr(4, 0x10000);  // title 0 in bits 0-15
    // With no IG stream the stream rule would say no, so a yes here comes from the title number
    // alone, and the empty call list confirms that the decoder was not asked.
    SetPsr(0, 0);
    log_.clear();
    EXPECT_EQ(ModMgrIsTopMenu(), 1u);
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(log_.text().rfind("ModMgrIsTopMenu --> enter()", 0), 0u) << "a bare line: " << log_.text();
}

TEST_F(TopMenu, AnAlwaysOnStreamOnAnIGMenuSubPathIsTheTopMenu) {
    EXPECT_EQ(ModMgrIsTopMenu(), 1u);
    EXPECT_EQ(Calls(), std::vector<std::string>{ModelCall()});
}

// Each row breaks one link in the chain from play item to IG stream, sub-path and user interface
// model. Rows with a log line are failed lookups, and rows without one are ordinary answers of no.
TEST_F(TopMenu, EveryOtherStreamIsNot) {
    struct Case {
        const char* name;
        std::function<void(TopMenu&, tagPLAYITEM_db&, tagSUBPATH_db&)> change;
        const char* line;  // null: none
    } const cases[] = {
        {"a pop-up menu", [](TopMenu&, tagPLAYITEM_db&, tagSUBPATH_db&) { Scripted().igModel = 1; }, nullptr},
        {"no user interface model",
         [](TopMenu&, tagPLAYITEM_db&, tagSUBPATH_db&) { Scripted().igModelResult = 1; },
         "ModMgrIsTopMenu: Failed to get IG user interface"},
        {"IG stream 0", [](TopMenu& t, tagPLAYITEM_db&, tagSUBPATH_db&) { t.SetPsr(0, 0); }, nullptr},
        {"IG stream 2 of 1", [](TopMenu& t, tagPLAYITEM_db&, tagSUBPATH_db&) { t.SetPsr(0, 2); }, nullptr},
        {"a play item beyond the playlist",
         [](TopMenu& t, tagPLAYITEM_db&, tagSUBPATH_db&) { t.SetPsr(7, 1); },
         "ModMgrIsTopMenu: Failed to get playitem!"},
        {"a sub-path beyond the playlist",
         [](TopMenu&, tagPLAYITEM_db& item, tagSUBPATH_db&) {
             // IG stream 1 is entry 0 of the table, and the playlist's only sub-path has number 0,
             // so a reference to 1 finds nothing.
             item.STN_table.IG[0].stream_entry.ref_to_SubPath_id = 1;
         },
         "ModMgrIsTopMenu: Failed to get subpath!"},
        {"a text subtitle sub-path",
         [](TopMenu&, tagPLAYITEM_db&, tagSUBPATH_db& sub) { sub.SubPath_type = 4; }, nullptr},
    };
    for (const Case& c : cases) {
        // Some rows change the loaded database in place, so it is thrown away and loaded afresh
        // before each row, or one row's damage would decide the next row's answer.
        TearDown();
        SetUp();
        tagPLAYITEM_db* item = nullptr;
        tagSUBPATH_db* subPath = nullptr;
        // The pointers are fetched again for each row because the reload has freed the entries the
        // previous ones pointed to.
        ASSERT_EQ(MPLSGetPlayItem(0, &item), 0);
        ASSERT_EQ(MPLSGetSubPath(0, &subPath), 0);
        // The rows rest on these two facts: a single IG stream puts stream 2 out of range, and a
        // sub-path of type 3 makes the change to 4 a real one.
        ASSERT_EQ(item->STN_table.number_of_IG_stream_entries, 1u);
        ASSERT_EQ(subPath->SubPath_type, 3u);
        c.change(*this, *item, *subPath);
        // Clearing the log here leaves only the query's own lines to be searched, not those from
        // loading the playlist.
        log_.clear();
        EXPECT_EQ(ModMgrIsTopMenu(), 0u) << c.name;
        if (c.line) {
            EXPECT_TRUE(log_.contains(c.line)) << c.name << ": " << log_.text();
        }
    }
}

}  // namespace
}  // namespace queriestest
