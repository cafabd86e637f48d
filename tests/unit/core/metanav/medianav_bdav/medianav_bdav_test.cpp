// The BDAV adapter between the engine object and the BDAV application: its
// construction steps and what a failure leaves, the start, stop and commands
// it forwards, the settings, the queries it shapes (chapters with the "First
// Chapter", names cut to the host's buffer, the PIN) and the thumbnail
// requests. The reader's and engine's calls are recorded, the application's
// scripted (bdav_adapter_doubles.cpp).
#include "core/metanav/adapters/medianav_bdav.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "bdav_adapter_doubles.h"
#include "doubles/nav_engine_calls.h"
#include "recorders/log_capture.h"
#include "usrapi/usrapi.h"

namespace {

using navcalls::Call;
using Commands = std::vector<std::pair<u32, u32>>;
using Strings = std::vector<std::string>;

// Recorded calls hold their arguments as 64-bit numbers, so an expected pointer has to be widened
// the same way before it is compared.
u64 Word(const void* p) { return static_cast<u64>(reinterpret_cast<uintptr_t>(p)); }
// Input 0 is expected to use entry 0 of the high bitrate table and input 1 entry 1 of the low
// bitrate table, so the index follows the input number.
u64 High() { return Word(cMediaNav::m_DataStreamHighBitrate[0].stream); }
u64 Low() { return Word(cMediaNav::m_DataStreamLowBitrate[1].stream); }
// NavGet receives the host's record as an integer parameter; this makes one from a record's
// address.
uintptr_t Address(const void* p) { return reinterpret_cast<uintptr_t>(p); }

// Every test starts with an empty script and a running recorder. The adapter itself is built in
// the test body, because several tests must script the doubles before or after the construction.
class BdavAdapter : public ::testing::Test {
protected:
    void SetUp() override {
        // The script is a global and would otherwise carry the previous test's marks, results and
        // lists over.
        gBdav = {};
        navcalls::Record();
        navcalls::RecordHookups();
    }
    void TearDown() override { navcalls::PassThrough(); }

    // The recorder is cleared after the construction, so a later Calls() or Names() lists only
    // what the test itself caused. The BDAV script is not cleared here, which keeps marks and
    // names set before this call.
    std::unique_ptr<cMediaNav_BDAV> Built() {
        auto nav = std::make_unique<cMediaNav_BDAV>(&loader_, &dr_, &pe_);
        navcalls::Clear();
        return nav;
    }
    // The answer of a query that must succeed.
    static u32 Get(cMediaNav_BDAV& nav, _tagNAVGET id, uintptr_t parameter = 0, void* argument = nullptr) {
        // A value no tested query answers: if NavGet did not write its result, 0xDEAD would come
        // back and the caller's comparison would fail.
        u32 out = 0xDEAD;
        EXPECT_EQ(nav.NavGet(id, &out, argument, parameter), 0u) << id;
        return out;
    }
    // The code of a query, with `out` as it came.
    static u32 Code(cMediaNav_BDAV& nav, _tagNAVGET id, u32& out, uintptr_t parameter = 0,
                    void* argument = nullptr) {
        // Preset again on every call, so a test that expects 0 after a failure proves that the
        // adapter wrote it.
        out = 0xDEAD;
        return nav.NavGet(id, &out, argument, parameter);
    }

    LogCapture log_;

private:
    // The adapter is given the addresses of these three. As fixture members they outlive the
    // adapter, which the test body owns, and so are still there during its destruction.
    int loader_ = 0, dr_ = 0, pe_ = 0;
};

// ---- construction and shut-down ----

TEST_F(BdavAdapter, AFullConstructionSetsUpTwoTransportStreamInputsAndStartsTheApplication) {
    int dr = 0, pe = 0;
    cMediaNav_BDAV nav(nullptr, &dr, &pe);
    EXPECT_EQ(nav.IsAlive(), 1u);
    // The list is compared as a whole, so an extra call or another order fails as well. For each
    // input the stream is attached with DRAttachStream first and to the engine second, and input 0
    // is complete before input 1 begins.
    EXPECT_EQ(navcalls::Calls(), (std::vector<Call>{{"DRIdentifyType", {9}},
                                                    {"PEiStreamCtrlConfigure", {17, 1}},
                                                    {"PEiStreamCtrlSetGraphicsMode", {8}},
                                                    {"DRAttachStream", {0, High()}},
                                                    {"PEiStreamCtrlAttachInputStream", {0, High()}},
                                                    {"DRAttachStream", {1, Low()}},
                                                    {"PEiStreamCtrlAttachInputStream", {1, Low()}}}));
}

// The cases run through the construction in its order, failing one step at a time, and then
// compare the calls of the destruction.
TEST_F(BdavAdapter, EachFailingStepLeavesTheAdapterNotAliveAndItsDestructionUndoesOnlyWhatWasSetUp) {
    struct Case {
        const char* failing;
        int nth;  // which call of that name fails
        const char* line;
        Strings shutdown;
        // Zero in all rows: an application that was never initialised, or whose initialisation
        // failed, must not be uninitialised.
        int uninitialised;
    };
    // The two resets come in every row, while DRDetachStream appears once per successful
    // DRAttachStream. When the engine refuses input 0, one stream is already attached and one
    // detach follows; when the application fails at the end, both are attached and two follow.
    const std::vector<Case> cases{
        {"DRIdentifyType", 1, "cMediaNav_BDAV: DRIdentifyType failed", {"PEiStreamCtrlReset", "DRReset"}, 0},
        {"PEiStreamCtrlConfigure", 1, "cMediaNav_BDAV: Failed to configure PE", {"PEiStreamCtrlReset", "DRReset"}, 0},
        {"PEiStreamCtrlSetGraphicsMode",
         1,
         "cMediaNav_BDAV: Failed to set PE graphics mode",
         {"PEiStreamCtrlReset", "DRReset"},
         0},
        {"DRAttachStream", 1, "cMediaNav_BDAV: Failed to attach stream to DR", {"PEiStreamCtrlReset", "DRReset"}, 0},
        {"PEiStreamCtrlAttachInputStream",
         1,
         "cMediaNav_BDAV: Failed to attach stream to PE",
         {"PEiStreamCtrlReset", "DRDetachStream", "DRReset"},
         0},
        {"BDAVAppInitialize",
         1,
         "cMediaNav_BDAV: Failed to initialize the BDAV Nav",
         {"PEiStreamCtrlReset", "DRDetachStream", "DRDetachStream", "DRReset"},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failing);
        // SetUp ran once for the whole test, so every case renews the script, the recorder and the
        // log itself; a failure scripted for one case would otherwise reach the next.
        gBdav = {};
        navcalls::Record();
        navcalls::RecordHookups();
        log_.clear();
        // The application's initialisation is answered from gBdav and not by the recorder, so its
        // failure has to be scripted there.
        if (std::string(c.failing) == "BDAVAppInitialize")
            gBdav.initResult = -6;
        else
            navcalls::Answer(c.failing, 7);
        int dr = 0, pe = 0;
        auto nav = std::make_unique<cMediaNav_BDAV>(nullptr, &dr, &pe);
        EXPECT_EQ(nav->IsAlive(), 0u);
        EXPECT_TRUE(log_.contains(c.line)) << log_.text();
        // Recording afresh also drops the construction's calls, so the names compared below are
        // those of the destruction alone.
        navcalls::Record();  // the destruction's calls succeed
        nav.reset();
        EXPECT_EQ(navcalls::Names(), c.shutdown);
        EXPECT_EQ(gBdav.uninitCalls, c.uninitialised);
    }
}

TEST_F(BdavAdapter, TheDestructionUninitialisesResetsTheEngineAndDetachesStreamOneBeforeZero) {
    auto nav = Built();
    // Scripted after the construction, this failure shows that the destruction logs it and still
    // goes through the reset, both detaches and the final DRReset.
    gBdav.uninitResult = -6;
    nav.reset();
    EXPECT_EQ(gBdav.uninitCalls, 1);
    EXPECT_TRUE(log_.contains("~cMediaNav_BDAV: Failed to uninitialize the BDAV Nav"));
    EXPECT_EQ(navcalls::Calls(), (std::vector<Call>{{"PEiStreamCtrlReset", {}},
                                                    {"DRDetachStream", {1}},
                                                    {"DRDetachStream", {0}},
                                                    {"DRReset", {}}}));
}

// ---- start, stop, commands, settings ----

TEST_F(BdavAdapter, StartPlaysOnlyWithAutoPlayAndStopAndCommandsPassThroughTurningFailuresIntoOne) {
    auto nav = Built();
    // Auto play has not been set yet, so the start succeeds without sending a command.
    EXPECT_EQ(nav->NavStart(), 0u);
    EXPECT_TRUE(gBdav.commands.empty());
    EXPECT_EQ(nav->NavSet(NAVSET_AUTO_PLAY, 1, nullptr), 0u);
    EXPECT_EQ(nav->NavStart(), 0u);
    EXPECT_EQ(nav->NavStop(), 0u);
    EXPECT_EQ(nav->NavCommandHandler(ZEBU_COMMAND_GOTO_TITLE, 0x00010003), 0u);
    // Code 5 comes from the second start, 7 from the stop and 30 from the title command, whose
    // parameter is passed on unchanged. The first start left no entry.
    EXPECT_EQ(gBdav.commands, (Commands{{5, 0}, {7, 0}, {30, 0x00010003}}));

    // Auto play is still on here, so the start does send its command and meets the failure; the
    // application's -6 reaches the host as 1.
    gBdav.commandResult = -6;
    EXPECT_EQ(nav->NavStart(), 1u);
    EXPECT_EQ(nav->NavStop(), 1u);
    EXPECT_EQ(nav->NavCommandHandler(ZEBU_COMMAND_NEXT_CHAPTER, 0), 1u);
    for (const char* caller : {"NavStart", "NavStop", "NavCommandHandler"})
        EXPECT_TRUE(log_.contains(std::string(caller) + ": Failure sending playback command")) << caller;
}

TEST_F(BdavAdapter, SettingsReachTheApplicationWithTheDirectoryInTheLowByte) {
    auto nav = Built();
    // 0x103 has a bit set above the low byte; the application must see directory 3, not 259.
    EXPECT_EQ(nav->NavSet(NAVSET_LOAD_DIRECTORY, 0x103, nullptr), 0u);
    EXPECT_EQ(nav->NavSet(NAVSET_UNLOAD_DIRECTORY, 0x103, nullptr), 0u);
    EXPECT_EQ(nav->NavSet(NAVSET_UNLOCK_DIRECTORY, 2, nullptr), 0u);
    // These ids are accepted with 0, and the exact list below shows that none of them reached the
    // application.
    for (const _tagNAVSET ignored : {NAVSET_NETWORK_ACCESS, NAVSET_TEMP_ERASED_CELLS, NAVSET_MENU_LANGUAGE,
                                     NAVSET_BDLIVE_STORAGE})
        EXPECT_EQ(nav->NavSet(ignored, 1, nullptr), 0u);
    EXPECT_EQ(gBdav.settings, (Strings{"load 3", "unload 3", "protected 2 1"}));

    // One scripted code serves all four setters; each must turn it into 1 and write a log line of
    // its own.
    gBdav.setResult = -5;
    EXPECT_EQ(nav->NavSet(NAVSET_LOAD_DIRECTORY, 0, nullptr), 1u);
    EXPECT_EQ(nav->NavSet(NAVSET_UNLOAD_DIRECTORY, 0, nullptr), 1u);
    EXPECT_EQ(nav->NavSet(NAVSET_UNLOCK_DIRECTORY, 0, nullptr), 1u);
    EXPECT_EQ(nav->NavSet(NAVSET_ORIGINAL_AUDIO, 0, nullptr), 1u);
    for (const char* line : {"NavSet: Failure loading directory", "NavSet: Failure unloading directory",
                             "NavSet: Failure unlocking directory", "NavSet: Failure setting auxiliary audio mode"})
        EXPECT_TRUE(log_.contains(line)) << line;
}

// The host's original audio is the auxiliary audio off, both ways.
TEST_F(BdavAdapter, OriginalAudioInvertsTheAuxiliaryAudioSwitchOnSetAndGet) {
    auto nav = Built();
    EXPECT_EQ(nav->NavSet(NAVSET_ORIGINAL_AUDIO, 1, nullptr), 0u);
    EXPECT_EQ(nav->NavSet(NAVSET_ORIGINAL_AUDIO, 0, nullptr), 0u);
    // Original audio 1 switches the auxiliary audio off and 0 switches it on, in the order of the
    // two calls.
    EXPECT_EQ(gBdav.settings, (Strings{"aux 0", "aux 1"}));
    gBdav.auxiliary = 0;
    EXPECT_EQ(Get(*nav, NAVGET_IS_ORIGINAL_AUDIO_ON), 1u);
    gBdav.auxiliary = 1;
    EXPECT_EQ(Get(*nav, NAVGET_IS_ORIGINAL_AUDIO_ON), 0u);
}

// ---- chapters ----

struct ChapterCase {
    // Used as the suffix of the generated test's name, so it may hold only letters, digits and
    // underscores and must be unique in the list.
    const char* name;
    std::vector<BdavMark> marks;
    // The number of chapters the host is told, including a First Chapter that has no mark.
    u32 playmarks;
    // The mark index of chapter 0, 1, 2...; -1: no such chapter (1).
    std::vector<int> indexes;
};

class BdavChapters : public BdavAdapter, public ::testing::WithParamInterface<ChapterCase> {};

// Counting and translating must agree: a chapter number below the count has an index, and the
// first number past it must fail.
TEST_P(BdavChapters, CountAndTranslateTheHostsChapterNumbers) {
    const ChapterCase& c = GetParam();
    gBdav.marks = c.marks;
    auto nav = Built();
    // The words are the mark type, 0 for chapters, then the chapter number, the directory and the
    // playlist.
    tagZEBU_PLAYMARK_INFO info{0, 0, 1, 2};
    EXPECT_EQ(Get(*nav, NAVGET_NUMBER_OF_PLAYMARKS, Address(&info)), c.playmarks);
    for (size_t n = 0; n < c.indexes.size(); ++n) {
        SCOPED_TRACE(n);
        info.playmark = static_cast<u32>(n);
        // A value no case expects, so an index that was not written fails the comparison.
        u16 index = 0x1234;
        const i32 r = cMediaNav_BDAV::translatePlaymarkID(info, index);
        if (c.indexes[n] < 0) {
            EXPECT_EQ(r, 1);
        } else {
            EXPECT_EQ(r, 0);
            // The First Chapter's 0xFFFF is 65535 in the int list and so is not mistaken for the
            // negative entry that means no such chapter.
            EXPECT_EQ(index, static_cast<u16>(c.indexes[n]));
        }
    }
}

// Types 4 and 5 count as chapters, the others do not. With the first chapter mark at 9000, chapter
// 0 covers the stretch before it and has no mark: the count is 2 + 1 = 3, chapter 0 gives 0xFFFF,
// and chapter 1 gives mark 0. With a chapter mark at 0 nothing is added, and the indexes skip
// foreign types, as in 0 and 3. A list without chapter marks has no First Chapter either.
INSTANTIATE_TEST_SUITE_P(
    Marks, BdavChapters,
    ::testing::Values(ChapterCase{"FirstChapterMarkAtTheStart", {{1, 0}, {4, 0}, {4, 60}}, 2, {1, 2, -1}},
                      ChapterCase{"FirstChapterMarkLater", {{4, 9000}, {5, 9500}}, 3, {0xFFFF, 0, 1, -1}},
                      ChapterCase{"OtherTypesBetween", {{4, 0}, {2, 30}, {3, 40}, {5, 50}}, 2, {0, 3, -1}},
                      ChapterCase{"NoChapterMarks", {{1, 0}, {2, 0}, {3, 10}}, 0, {-1, -1}},
                      ChapterCase{"NoMarks", {}, 0, {-1}}),
    [](const auto& info) { return std::string(info.param.name); });

// A chapter lasts until the next chapter mark: 9000 - 0 for the First Chapter, 9500 - 9000 = 500
// for the next, and 12000 - 9500 = 2500 for the last, which has the playlist's duration as its
// end.
TEST_F(BdavAdapter, TheFirstChapterStartsThePlaylistAndLastsUntilTheFirstMarkTheLastRunsToTheEnd) {
    gBdav.marks = {{4, 9000, "Opening"}, {5, 9500, "Finale"}};
    gBdav.playlistDuration = 12000;
    auto nav = Built();
    char name[kZebuNameBytes];
    struct Row {
        u32 chapter;
        u32 time, duration;
        const char* name;
    };
    for (const Row& row : {Row{0, 0, 9000, "First Chapter"}, Row{1, 9000, 500, "Opening"},
                           Row{2, 9500, 2500, "Finale"}}) {
        SCOPED_TRACE(row.chapter);
        const tagZEBU_PLAYMARK_INFO info{0, row.chapter, 0, 0};
        EXPECT_EQ(Get(*nav, NAVGET_PLAYMARK_TIME, Address(&info)), row.time);
        EXPECT_EQ(Get(*nav, NAVGET_PLAYMARK_DURATION, Address(&info)), row.duration);
        // With no zero left in the buffer, the string comparison passes only if the adapter writes
        // the terminator itself.
        std::fill(std::begin(name), std::end(name), 'x');
        EXPECT_EQ(Get(*nav, NAVGET_PLAYMARK_NAME, Address(&info), name), 0u);
        EXPECT_STREQ(name, row.name);
    }
    // The First Chapter's time and name come from no mark query.
    gBdav.markQueries.clear();
    const tagZEBU_PLAYMARK_INFO first{0, 0, 0, 0};
    EXPECT_EQ(Get(*nav, NAVGET_PLAYMARK_NAME, Address(&first), name), 0u);
    // The type and time of mark 0 are still asked for, since they decide whether a First Chapter
    // exists; there must be no "name 0".
    EXPECT_EQ(gBdav.markQueries, (Strings{"type 0", "time 0"}));
}

// Two codes are kept apart here: a chapter number that cannot be translated answers -6, while the
// count and missing pointers answer 1.
TEST_F(BdavAdapter, AMarkTypeOtherThanChapterAndFailedMarkQueriesAnswerTheirCodes) {
    gBdav.marks = {{4, 0}, {4, 60}, {5, 120}};
    auto nav = Built();
    char name[kZebuNameBytes]{};
    u32 out = 0;
    // The first word is the mark type; 1 is not the chapter type, so the request must fail
    // although the playlist has chapters.
    const tagZEBU_PLAYMARK_INFO wrongType{1, 0, 0, 0};
    EXPECT_EQ(Code(*nav, NAVGET_NUMBER_OF_PLAYMARKS, out, Address(&wrongType)), 1u);
    EXPECT_EQ(out, 0u);
    EXPECT_TRUE(log_.contains("NavGet: Invalid mark info"));
    for (const _tagNAVGET id : {NAVGET_PLAYMARK_TIME, NAVGET_PLAYMARK_DURATION, NAVGET_PLAYMARK_NAME}) {
        EXPECT_EQ(Code(*nav, id, out, Address(&wrongType), name), static_cast<u32>(-6)) << id;
        // The result was 0xDEAD before the call, so a failed query must have set it to 0.
        EXPECT_EQ(out, 0u);
    }
    EXPECT_TRUE(log_.contains("translatePlaymarkID: Invalid mark type"));
    EXPECT_TRUE(log_.contains("NavGet: Failed to translate playmark ID"));

    // A failed type query answers the chapters counted before it, with 1.
    gBdav.markTypeFailsAt = 2;
    const tagZEBU_PLAYMARK_INFO chapters{0, 0, 0, 0};
    EXPECT_EQ(Code(*nav, NAVGET_NUMBER_OF_PLAYMARKS, out, Address(&chapters)), 1u);
    // Marks 0 and 1 were counted before mark 2 failed. The first mark is at 0, so no First Chapter
    // is added to the two.
    EXPECT_EQ(out, 2u);
    EXPECT_TRUE(log_.contains("NavGet: Failed to get mark type"));

    // Marks that cannot be counted: -6 for the translation, 1 for the count.
    gBdav.markCountResult = -5;
    EXPECT_EQ(Code(*nav, NAVGET_NUMBER_OF_PLAYMARKS, out, Address(&chapters)), 1u);
    EXPECT_EQ(Code(*nav, NAVGET_PLAYMARK_TIME, out, Address(&chapters)), static_cast<u32>(-6));
    EXPECT_TRUE(log_.contains("translatePlaymarkID: Failed to get number of marks"));

    // Without the host's record or buffer nothing is read.
    EXPECT_EQ(Code(*nav, NAVGET_PLAYMARK_TIME, out, 0), 1u);
    // The mark count still fails at this point, and a translation would answer -6; the 1 shows
    // that the missing buffer is noticed before any mark is looked up.
    EXPECT_EQ(Code(*nav, NAVGET_PLAYMARK_NAME, out, Address(&chapters), nullptr), 1u);
    EXPECT_EQ(Code(*nav, NAVGET_NUMBER_OF_PLAYMARKS, out, 0), 1u);
    EXPECT_TRUE(log_.contains("NavGet: NULL pointer"));
}

// ---- names, PIN, directories ----

TEST_F(BdavAdapter, NamesAreCopiedWithTheirZeroAndCutToTheHostsBuffer) {
    // Longer than the host's buffer, so the copy has to be cut.
    const std::string longName(400, 'n');
    gBdav.directoryName = longName.c_str();
    gBdav.playlistName = "Evening news";
    gBdav.marks = {{4, 0, longName.c_str()}};
    auto nav = Built();
    // The 16 bytes beyond the host's size are a guard area: the adapter knows only kZebuNameBytes,
    // and an 'x' right behind it proves that the copy stopped in time.
    char buffer[kZebuNameBytes + 16];
    std::fill(std::begin(buffer), std::end(buffer), 'x');
    EXPECT_EQ(Get(*nav, NAVGET_DIRECTORY_NAME, 0x102, buffer), 0u);
    // The last byte of the host's buffer goes to the terminator, which leaves kZebuNameBytes - 1
    // characters of the name.
    EXPECT_EQ(std::string(buffer), std::string(kZebuNameBytes - 1, 'n'));
    EXPECT_EQ(buffer[kZebuNameBytes], 'x');  // nothing past the host's buffer

    std::fill(std::begin(buffer), std::end(buffer), 'x');
    const tagZEBU_PLAYMARK_INFO mark{0, 0, 0, 0};
    EXPECT_EQ(Get(*nav, NAVGET_PLAYMARK_NAME, Address(&mark), buffer), 0u);
    EXPECT_EQ(std::string(buffer).size(), kZebuNameBytes - 1);
    EXPECT_EQ(buffer[kZebuNameBytes], 'x');

    // 0x00030005 is split into directory 3 and playlist 5, as the list of names asked for
    // confirms.
    EXPECT_EQ(Get(*nav, NAVGET_PLAYLIST_NAME, 0x00030005, buffer), 0u);
    EXPECT_STREQ(buffer, "Evening news");
    EXPECT_EQ(gBdav.namesAsked, (Strings{"directory 2", "playlist 3 5"}));

    // No name: the buffer is left as it was.
    gBdav.playlistName = nullptr;
    buffer[0] = 'q';
    // The application answers -2 for the missing name, yet the query succeeds, so the host cannot
    // tell from the code that nothing was copied.
    EXPECT_EQ(Get(*nav, NAVGET_PLAYLIST_NAME, 0, buffer), 0u);
    EXPECT_EQ(buffer[0], 'q');
    u32 out = 0;
    EXPECT_EQ(Code(*nav, NAVGET_DIRECTORY_NAME, out, 0, nullptr), 1u);
    EXPECT_EQ(Code(*nav, NAVGET_PLAYLIST_NAME, out, 0, nullptr), 1u);
}

TEST_F(BdavAdapter, ThePinComesBackAsFourDigitValuesTheFirstInTheTopByteAndIsNeverLogged) {
    gBdav.pin[0] = '1';
    gBdav.pin[1] = '9';
    gBdav.pin[2] = '0';
    gBdav.pin[3] = '7';
    auto nav = Built();
    // The application gives characters and the host gets their digit values, a byte each: '1',
    // '9', '0', '7' become 01, 09, 00, 07.
    EXPECT_EQ(Get(*nav, NAVGET_DIRECTORY_PIN, 1), 0x01090007u);
    EXPECT_FALSE(log_.contains("1907"));
    // A PIN that cannot be read matches no PIN the host may be given.
    gBdav.pinResult = -2;
    u32 out = 0;
    EXPECT_EQ(Code(*nav, NAVGET_DIRECTORY_PIN, out, 7), 1u);
    // No byte of a readable PIN exceeds 9, so a word of all ones cannot equal one; a 0 would have
    // been the PIN 0000.
    EXPECT_EQ(out, 0xFFFFFFFFu);
}

TEST_F(BdavAdapter, ADirectoryIsLockedWhileProtectedAndNotEnabled) {
    auto nav = Built();
    struct Row {
        int mode, enabled;
        u32 locked;
    };
    // All four combinations are tried: only protected mode 1 with enabled 0 counts as locked, and
    // an unprotected directory is open whatever the switch says.
    for (const Row& row : {Row{0, 0, 0}, Row{0, 1, 0}, Row{1, 0, 1}, Row{1, 1, 0}}) {
        gBdav.protectedMode = row.mode;
        gBdav.enabled = row.enabled;
        EXPECT_EQ(Get(*nav, NAVGET_IS_DIRECTORY_LOCKED, 0), row.locked) << row.mode << row.enabled;
    }
}

TEST_F(BdavAdapter, IdsWithoutARowAnswerZeroWithoutALogLine) {
    auto nav = Built();
    // The two cast numbers go through the same default as the named ids: success, with the result
    // set to 0.
    for (const _tagNAVGET id : {NAVGET_LOCATION, NAVGET_NUMBER_OF_ANGLES, NAVGET_BD3D_MODE,
                                static_cast<_tagNAVGET>(81), static_cast<_tagNAVGET>(200)})
        EXPECT_EQ(Get(*nav, id), 0u) << id;
    // These two answer a fixed 1; nothing has been scripted for them.
    EXPECT_EQ(Get(*nav, NAVGET_SUBTITLE_STATE), 1u);
    EXPECT_EQ(Get(*nav, NAVGET_TIME_DISPLAY_STATE), 1u);
    EXPECT_TRUE(log_.text().empty()) << log_.text();
}

// The packed word carries the directory in bits 16-23 and the playlist in
// bits 0-15; a plain one the directory or mode in its low byte.
TEST_F(BdavAdapter, QueryParametersReachTheApplicationAsTheirWordsPackThem) {
    auto nav = Built();
    struct Row {
        _tagNAVGET id;
        uintptr_t parameter;
        const char* asked;
        u32 out;
    };
    // The duration is returned as scripted, whereas the other expected results are fixed in the
    // doubles or, for the play time, computed as 40 plus the mode.
    gBdav.playlistDuration = 95;
    // 0x00040102 splits into directory 4 and playlist 0x0102, which is 258. For the plain words
    // the higher byte is dropped: 0x0203 asks for directory 3 and 0x0105 for mode 5. The number of
    // titles is the number of playlists of directory 0, whatever the parameter holds.
    for (const Row& row : {Row{NAVGET_PLAYLIST_DURATION, 0x00040102, "duration 4 258", 95},
                           Row{NAVGET_CHAR_SET_CODE, 0x00020009, "charset 2 9", 0x10},
                           Row{NAVGET_NUMBER_OF_PLAYLISTS, 0x0203, "playlists 3", 7},
                           Row{NAVGET_NUMBER_OF_TITLES, 0x0203, "playlists 0", 7},
                           Row{NAVGET_PLAY_TIME, 0x0105, "play time 5", 45}}) {
        SCOPED_TRACE(row.asked);
        gBdav.asked.clear();
        EXPECT_EQ(Get(*nav, row.id, row.parameter), row.out);
        EXPECT_EQ(gBdav.asked, (Strings{row.asked}));
    }
    // The record time fills the host's record and answers 0 whatever the application said.
    tagZEBU_DATE_TIME when{};
    gBdav.asked.clear();
    // The double fills in the year despite this code, so the checks below see both the written
    // record and the swallowed failure.
    gBdav.queryResult = -2;
    EXPECT_EQ(Get(*nav, NAVGET_PLAYLIST_CREATION_TIME, 0x00010003, &when), 0u);
    EXPECT_EQ(gBdav.asked, (Strings{"record time 1 3"}));
    EXPECT_EQ(when.year, 2009);
    // The audio attributes fail with the application.
    tagZEBU_AUDIO_ATTR attr{};
    u32 out = 0;
    // The same scripted failure that the creation time hides comes back as 1 here.
    EXPECT_EQ(Code(*nav, NAVGET_PRIMARY_AUDIO_ATTRIBUTES, out, 1, &attr), 1u);
    gBdav.queryResult = 0;
    EXPECT_EQ(Code(*nav, NAVGET_PRIMARY_AUDIO_ATTRIBUTES, out, 1, &attr), 0u);
    EXPECT_EQ(out, 0u);
}

// ---- thumbnails ----

TEST_F(BdavAdapter, ThumbnailRequestsPassTheRecordAndThePointerSizedContextByKind) {
    gBdav.marks = {{1, 0}, {4, 30}, {4, 60}};
    auto nav = Built();
    tag_ZEBU_THUMBNAIL_INFO directory{}, playlist{}, mark{};
    directory.kind = 2;
    directory.identification[0] = 0x103;
    playlist.kind = 3;
    playlist.identification[0] = 0x00020007;
    mark.kind = 4;
    // Mark 0 is not a chapter mark and the first one is at 30, so chapter 0 is the First Chapter,
    // chapter 1 is mark 1 and chapter 2 is mark 2. The application must therefore be asked for
    // mark 2 of playlist 4 in directory 1.
    const tagZEBU_PLAYMARK_INFO second{0, 2, 1, 4};  // a First Chapter before mark 1
    // For a mark, the identification words hold a whole playmark record; for the other two kinds
    // only the first word is used, plain or packed.
    std::memcpy(mark.identification, &second, sizeof second);
    // A context above 32 bits arrives whole.
    const uintptr_t context = sizeof(void*) == 8 ? uintptr_t(0x1234567890) : uintptr_t(0x12345678);
    for (auto* record : {&directory, &playlist, &mark}) EXPECT_EQ(Get(*nav, NAVGET_REQUEST_THUMBNAIL, context, record), 0u);
    void* const caller = reinterpret_cast<void*>(context);
    // The addresses are compared, so the application must receive the host's own record, and the
    // context without loss.
    EXPECT_EQ(gBdav.thumbnails, (std::vector<BdavThumbnailCall>{{2, 3, 0, 0, &directory, caller},
                                                                {3, 2, 7, 0, &playlist, caller},
                                                                {4, 1, 4, 2, &mark, caller}}));
    EXPECT_TRUE(gBdav.events.empty());
    EXPECT_EQ(Get(*nav, NAVGET_CANCEL_THUMBNAIL), 0u);
    EXPECT_EQ(gBdav.cancels, 1);
}

TEST_F(BdavAdapter, TheFirstChaptersThumbnailFailsAtOnceAndBadRequestsAreRefused) {
    // The only chapter mark is at 9000, so the zeroed identification below, chapter 0, means the
    // First Chapter, which has no mark to take a picture from.
    gBdav.marks = {{4, 9000}};
    auto nav = Built();
    tag_ZEBU_THUMBNAIL_INFO mark{};
    mark.kind = 4;
    int host = 0;
    EXPECT_EQ(Get(*nav, NAVGET_REQUEST_THUMBNAIL, Address(&host), &mark), 0u);
    EXPECT_TRUE(gBdav.thumbnails.empty());
    // The request itself answers 0 and the failure arrives as an event instead, carrying the kind
    // 4, the index 0xFFFF of the First Chapter and the host's context.
    EXPECT_EQ(gBdav.events, (std::vector<BdavStatusEvent>{{USR_EVENT_THUMBNAIL_FAILED, 4, 0xFFFF, Address(&host)}}));

    u32 out = 0;
    // The first identification word is the mark type, so the translation fails and its -6 is
    // returned directly.
    mark.identification[0] = 1;  // not a chapter mark
    EXPECT_EQ(Code(*nav, NAVGET_REQUEST_THUMBNAIL, out, 0, &mark), static_cast<u32>(-6));
    tag_ZEBU_THUMBNAIL_INFO program{};  // a DVD-VR kind
    EXPECT_EQ(Code(*nav, NAVGET_REQUEST_THUMBNAIL, out, 0, &program), 1u);
    EXPECT_TRUE(log_.contains("NavGet: Invalid thumbnail type"));
    EXPECT_EQ(Code(*nav, NAVGET_REQUEST_THUMBNAIL, out, 0, nullptr), 1u);
    EXPECT_TRUE(log_.contains("NavGet: NULL pointer"));
    EXPECT_TRUE(gBdav.thumbnails.empty());
    // Still the one event from the First Chapter: a refused request reports by its code and sends
    // no event.
    EXPECT_EQ(gBdav.events.size(), 1u);
}

}  // namespace
