// The host's queries: their answers while the application is not
// initialised, what each forwards to the module manager and how it converts
// the answer, the play-state table, the attribute records, the play location
// and the title count of the loaded index.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "appset_fixture.h"
#include "core/bdrom/modmgr/manager/modmgr.h"

namespace appsettest {
namespace {

using QueriesTest = AppSet;

// One host getter wrapped as a call without arguments. The 64-bit result holds signed and unsigned
// answers alike, so -1 from an i32 getter and a large u32 can both be compared without a cast.
struct Getter {
    const char* name;
    std::function<i64()> get;
    // What the getter gives while the flag is clear: 0 for most, -1 for those that fill a record,
    // and a value of its own for the play state (67) and the 3D mode (2).
    i64 notInitialised;
};

// Every getter that tests the flag, with the stream argument 1 where it
// takes one.
std::vector<Getter> FlagTestingGetters() {
    // Static, because the lambdas below run after this function has returned and still write
    // through these addresses; it also lets them name the records without a capture.
    static tagZEBU_VIDEO_ATTR video[1];
    static tagZEBU_AUDIO_ATTR audio[1];
    static tagMODMGR_LOCATION location;
    // Each name must be the function's own, since the test searches the log for it followed by the
    // refusal. BDROMAppGetNumberOfTitles and BDROMAppGetLocationHandleSize are left out because
    // they answer without the flag.
    return {
        {"BDROMAppGetLocation", [] { return BDROMAppGetLocation(&location, sizeof location); }, -1},
        {"BDROMAppGetPlayState", BDROMAppGetPlayState, 67},
        {"BDROMAppGetPlayRate", BDROMAppGetPlayRate, 0},
        {"BDROMAppGetPlayTime", [] { return BDROMAppGetPlayTime(2); }, 0},
        {"BDROMAppGetCurrentTitle", BDROMAppGetCurrentTitle, 0},
        {"BDROMAppGetTitleInfo", BDROMAppGetTitleInfo, 0},
        {"BDROMAppGetCurrentChapter", BDROMAppGetCurrentChapter, 0},
        {"BDROMAppGetNumberOfChapters", BDROMAppGetNumberOfChapters, 0},
        {"BDROMAppGetNumberOfSubtitles", BDROMAppGetNumberOfSubtitles, 0},
        {"BDROMAppGetNumberOfPipSubtitles", BDROMAppGetNumberOfPipSubtitles, 0},
        {"BDROMAppIsPopupOn", BDROMAppIsPopupOn, 0},
        {"BDROMAppIsUnbound", BDROMAppIsUnbound, 0},
        {"BDROMAppIsSubtitleOn", BDROMAppIsSubtitleOn, 0},
        {"BDROMAppIsPipSubtitleValid", BDROMAppIsPipSubtitleValid, 0},
        {"BDROMAppGetCurrentSubtitleStream", BDROMAppGetCurrentSubtitleStream, 0},
        {"BDROMAppGetCurrentPipSubtitleStream", BDROMAppGetCurrentPipSubtitleStream, 0},
        {"BDROMAppGetNumberOfTextSubtitleStyles", BDROMAppGetNumberOfTextSubtitleStyles, 0},
        {"BDROMAppGetCurrentTextSTUserStyle", BDROMAppGetCurrentTextSTUserStyle, 0},
        {"BDROMAppGetSubtitleLanguage", [] { return BDROMAppGetSubtitleLanguage(1); }, 0},
        {"BDROMAppGetPipSubtitleLanguage", [] { return BDROMAppGetPipSubtitleLanguage(1); }, 0},
        {"BDROMAppGetSubtitleState", BDROMAppGetSubtitleState, 0},
        {"BDROMAppGetTimeDisplayState", BDROMAppGetTimeDisplayState, 0},
        {"BDROMAppGetNumberOfAngles", BDROMAppGetNumberOfAngles, 0},
        {"BDROMAppGetCurrentAngle", BDROMAppGetCurrentAngle, 0},
        {"BDROMAppGetRepeatMode", BDROMAppGetRepeatMode, 0},
        {"BDROMAppGetNumberOfAudio", BDROMAppGetNumberOfAudio, 0},
        {"BDROMAppGetCurrentAudio", BDROMAppGetCurrentAudio, 0},
        {"BDROMAppGetPrimaryAudioLanguage", [] { return BDROMAppGetPrimaryAudioLanguage(1); }, 0},
        {"BDROMAppGetSecondaryAudioLanguage", [] { return BDROMAppGetSecondaryAudioLanguage(1); }, 0},
        {"BDROMAppGetPrimaryVideoAttributes", [] { return BDROMAppGetPrimaryVideoAttributes(1, video); }, -1},
        {"BDROMAppGetSecondaryVideoAttributes", [] { return BDROMAppGetSecondaryVideoAttributes(1, video); },
         -1},
        {"BDROMAppGetPrimaryAudioAttributes", [] { return BDROMAppGetPrimaryAudioAttributes(1, audio); }, -1},
        {"BDROMAppGetSecondaryAudioAttributes", [] { return BDROMAppGetSecondaryAudioAttributes(1, audio); },
         -1},
        {"BDROMAppGetNumberOfSecondaryVideo", BDROMAppGetNumberOfSecondaryVideo, 0},
        {"BDROMAppGetCurrentSecondaryVideo", BDROMAppGetCurrentSecondaryVideo, 0},
        {"BDROMAppIsSecondaryVideoOn", BDROMAppIsSecondaryVideoOn, 0},
        {"BDROMAppGetNumberOfSecondaryAudio", BDROMAppGetNumberOfSecondaryAudio, 0},
        {"BDROMAppGetCurrentSecondaryAudio", BDROMAppGetCurrentSecondaryAudio, 0},
        {"BDROMAppIsSecondaryAudioOn", BDROMAppIsSecondaryAudioOn, 0},
        {"BDROMAppGet3DMode", BDROMAppGet3DMode, 2},
        {"BDROMAppIs3DCapable", BDROMAppIs3DCapable, 0},
    };
}

TEST_F(QueriesTest, NotInitialisedEachGetterLogsItsNameAndGivesItsNeutralAnswerWithoutAsking) {
    Initialised(false);
    for (const Getter& getter : FlagTestingGetters()) {
        Reset();
        // Some names begin others, and the lines pile up across rounds, so each getter starts from
        // an empty log.
        log_.clear();
        // Taken before the checks, as the log and the noted calls mean nothing until the getter
        // has run.
        const i64 answer = getter.get();
        EXPECT_EQ(answer, getter.notInitialised) << getter.name;
        EXPECT_TRUE(log_.contains(std::string(getter.name) + ": BD-ROM App not initialized!")) << getter.name;
        // The refusal has to come before the module manager is asked; a getter that asked first
        // and discarded the answer would fail here.
        EXPECT_TRUE(Calls().empty()) << getter.name << " asked " << ::testing::PrintToString(Calls());
    }
}

// Scripts one query per row and checks both directions: the argument on its way down and the
// answer on its way back.
TEST_F(QueriesTest, EachGetterForwardsToItsQueryAndConvertsTheAnswer) {
    // The answer is what the module manager is made to say and expected is what the host should
    // see; they differ where the getter narrows or inverts.
    struct Row {
        const char* getter;
        std::function<i64()> get;
        const char* query;
        i64 answer;
        i64 expected;
        // Null for a query without an argument; the loop then builds "query()" itself.
        const char* call;  // the call noted, when it carries an argument
    };
    // The title and chapter keep only their low 16 bits, so 0x5FFFE gives 0xFFFE and 0x70003 gives
    // 3, while the title info passes whole. Stream arguments are cut the same way: 0x50002 asks
    // for 0x2 and 0xFFFF0001 for 0x1. The two state getters invert, since their queries say
    // "prohibited": 1 gives 0 and 0 gives 1. The play rate keeps its sign, -2000.
    const Row rows[] = {
        {"PlayRate", BDROMAppGetPlayRate, "MogMgrGetPlayRate", -2000, -2000, nullptr},
        {"CurrentTitle", BDROMAppGetCurrentTitle, "ModMgrGetTitle", 0x5FFFE, 0xFFFE, nullptr},
        {"TitleInfo", BDROMAppGetTitleInfo, "ModMgrGetTitleInfo", 0x30002, 0x30002, nullptr},
        {"CurrentChapter", BDROMAppGetCurrentChapter, "ModMgrGetChapter", 0x70003, 3, nullptr},
        {"NumberOfChapters", BDROMAppGetNumberOfChapters, "ModMgrGetNumberOfChapters", 12, 12, nullptr},
        {"NumberOfSubtitles", BDROMAppGetNumberOfSubtitles, "ModMgrGetNumberOfPGTextST", 4, 4, nullptr},
        {"IsPopupOn", BDROMAppIsPopupOn, "ModMgrIsPopupOn", 1, 1, nullptr},
        {"IsUnbound", BDROMAppIsUnbound, "ModMgrIsUnbound", 1, 1, nullptr},
        {"IsSubtitleOn", BDROMAppIsSubtitleOn, "ModMgrGetPGTextSTDisplayState", 1, 1, nullptr},
        {"IsPipSubtitleValid", BDROMAppIsPipSubtitleValid, "ModMgrIsPipPGTextSTValid", 1, 1, nullptr},
        {"CurrentSubtitleStream", BDROMAppGetCurrentSubtitleStream, "ModMgrGetCurrentPGTextST", 2, 2,
         nullptr},
        {"TextSubtitleStyles", BDROMAppGetNumberOfTextSubtitleStyles, "ModMgrGetNumberOfTextSubtitleStyles",
         5, 5, nullptr},
        {"TextSTUserStyle", BDROMAppGetCurrentTextSTUserStyle, "ModMgrGetCurrentTextSTUserStyle", 3, 3,
         nullptr},
        {"SubtitleLanguage", [] { return BDROMAppGetSubtitleLanguage(0x50002); },
         "ModMgrGetPGTextSTLanguageCode", 0x656E67, 0x656E67, "ModMgrGetPGTextSTLanguageCode(0x2)"},
        {"SubtitleState shown", BDROMAppGetSubtitleState, "ModMgrIsPGTextSTDisplayProhibited", 0, 1, nullptr},
        {"SubtitleState prohibited", BDROMAppGetSubtitleState, "ModMgrIsPGTextSTDisplayProhibited", 1, 0,
         nullptr},
        {"TimeDisplayState shown", BDROMAppGetTimeDisplayState, "ModMgrIsTimeDisplayProhibited", 0, 1,
         nullptr},
        {"TimeDisplayState prohibited", BDROMAppGetTimeDisplayState, "ModMgrIsTimeDisplayProhibited", 1, 0,
         nullptr},
        {"NumberOfAngles", BDROMAppGetNumberOfAngles, "ModMgrGetNumberOfAngles", 3, 3, nullptr},
        {"CurrentAngle", BDROMAppGetCurrentAngle, "ModMgrGetCurrentAngle", 2, 2, nullptr},
        {"RepeatMode", BDROMAppGetRepeatMode, "ModMgrGetRepeatMode", 1, 1, nullptr},
        {"NumberOfAudio", BDROMAppGetNumberOfAudio, "ModMgrGetNumberOfAudio", 3, 3, nullptr},
        {"CurrentAudio", BDROMAppGetCurrentAudio, "ModMgrGetCurrentAudio", 2, 2, nullptr},
        {"PrimaryAudioLanguage", [] { return BDROMAppGetPrimaryAudioLanguage(0x10003); },
         "ModMgrGetPrimaryAudioLanguageCode", 0x667261, 0x667261, "ModMgrGetPrimaryAudioLanguageCode(0x3)"},
        {"SecondaryAudioLanguage", [] { return BDROMAppGetSecondaryAudioLanguage(0xFFFF0001); },
         "ModMgrGetSecondaryAudioLanguageCode", 0x6A706E, 0x6A706E,
         "ModMgrGetSecondaryAudioLanguageCode(0x1)"},
        {"NumberOfSecondaryVideo", BDROMAppGetNumberOfSecondaryVideo, "ModMgrGetNumberOfSecondaryVideo", 2, 2,
         nullptr},
        {"CurrentSecondaryVideo", BDROMAppGetCurrentSecondaryVideo, "ModMgrGetCurrentSecondaryVideo", 1, 1,
         nullptr},
        {"IsSecondaryVideoOn", BDROMAppIsSecondaryVideoOn, "ModMgrIsSecondaryVideoOn", 1, 1, nullptr},
        {"NumberOfSecondaryAudio", BDROMAppGetNumberOfSecondaryAudio, "ModMgrGetNumberOfSecondaryAudio", 2, 2,
         nullptr},
        {"CurrentSecondaryAudio", BDROMAppGetCurrentSecondaryAudio, "ModMgrGetCurrentSecondaryAudio", 1, 1,
         nullptr},
        {"IsSecondaryAudioOn", BDROMAppIsSecondaryAudioOn, "ModMgrIsSecondaryAudioOn", 1, 1, nullptr},
    };
    for (const Row& row : rows) {
        // Clears the previous row's answer and call; without it the list compared below would grow
        // with each row.
        Reset();
        Script(row.query, row.answer);
        EXPECT_EQ(row.get(), row.expected) << row.getter;
        const std::string call = row.call ? row.call : std::string(row.query) + "()";
        // Compares the whole list, not just the calls of this query, so a getter that asked twice
        // or asked something else as well would fail.
        EXPECT_EQ(Calls(), std::vector<std::string>{call}) << row.getter;
    }
}

// The position in the table is the module manager's state and the entry is the host's, so state 1
// gives 56 and state 4 gives 57.
TEST_F(QueriesTest, PlayStatesMapToTheHostsAndAnUnknownOneTo67) {
    const u32 host[] = {3, 56, 2, 1, 57, 8, 9, 6, 7};
    for (u32 state = 0; state < std::size(host); ++state) {
        Script("MogMgrGetPlayState", state);
        EXPECT_EQ(BDROMAppGetPlayState(), host[state]) << "state " << state;
    }
    // The table has nine entries, 0 to 8, so 9 is the first state past its end. The largest u32
    // checks that a huge state isn't used as an index or taken for a negative one. The result, 67,
    // is also the answer while not initialised.
    for (u32 state : {9u, 100u, 0xFFFFFFFFu}) {
        Script("MogMgrGetPlayState", state);
        EXPECT_EQ(BDROMAppGetPlayState(), 67u) << "state " << state;
    }
}

// Each getter runs twice, first with a query that succeeds and then with one that fails, against
// the same record.
TEST_F(QueriesTest, AttributeGettersFillTheCallersRecordOrLogTheirLine) {
    tagZEBU_VIDEO_ATTR video{};
    tagZEBU_AUDIO_ATTR audio{};
    // The record and its size say where the bytes should land, without the loop having to know
    // whether they are video or audio.
    struct Row {
        const char* name;
        const char* query;
        std::function<i32(u32)> get;
        const void* record;
        size_t size;
    };
    // The getters share one record per kind and capture it by reference, so both records have to
    // outlive the rows.
    const Row rows[] = {
        {"BDROMAppGetPrimaryVideoAttributes", "ModMgrGetPrimaryVideoAttributes",
         [&](u32 n) { return BDROMAppGetPrimaryVideoAttributes(n, &video); }, &video, sizeof video},
        {"BDROMAppGetSecondaryVideoAttributes", "ModMgrGetSecondaryVideoAttributes",
         [&](u32 n) { return BDROMAppGetSecondaryVideoAttributes(n, &video); }, &video, sizeof video},
        {"BDROMAppGetPrimaryAudioAttributes", "ModMgrGetPrimaryAudioAttributes",
         [&](u32 n) { return BDROMAppGetPrimaryAudioAttributes(n, &audio); }, &audio, sizeof audio},
        {"BDROMAppGetSecondaryAudioAttributes", "ModMgrGetSecondaryAudioAttributes",
         [&](u32 n) { return BDROMAppGetSecondaryAudioAttributes(n, &audio); }, &audio, sizeof audio},
    };
    for (const Row& row : rows) {
        Reset();
        log_.clear();
        // Both records are zeroed for every row: the bytes left by the primary getter would
        // otherwise make the secondary one seem to have filled its record.
        std::memset(&video, 0, sizeof video);
        std::memset(&audio, 0, sizeof audio);
        Script(row.query, 0);
        EXPECT_EQ(row.get(4), 0) << row.name;
        EXPECT_EQ(static_cast<const u8*>(row.record)[row.size - 1], 0xA5)
            << row.name << ": record not filled";
        // Has to stand before the second call below, which would add another entry to the list.
        EXPECT_EQ(CallsOf(row.query), std::vector<std::string>{std::string(row.query) + "(0x4)"});
        EXPECT_FALSE(log_.contains("Failed to get attributes")) << row.name;

        // Replaces the answer but keeps the log, which is why the absence of the failure line is
        // checked above and its presence only after this.
        Script(row.query, -1);
        EXPECT_EQ(row.get(4), -1) << row.name;
        EXPECT_TRUE(log_.contains(std::string(row.name) + ": Failed to get attributes")) << row.name;
    }
}

// Covers the answers passed on or folded into -1, then the order of the two refusals.
TEST_F(QueriesTest, LocationAnswersFilledBusyOrFailedAndRefusesANullBlockFirst) {
    static tagMODMGR_LOCATION block;
    // The module manager's answer, the host's result and whether a failure is logged. 0 and 1 pass
    // through silently; -1 and any other value, here 5, become -1 with the line.
    struct Row {
        i64 manager;
        i32 expected;
        bool failureLine;
    };
    for (const Row& row : {Row{0, 0, false}, Row{1, 1, false}, Row{-1, -1, true}, Row{5, -1, true}}) {
        Reset();
        log_.clear();
        // The first row marks the block valid; without clearing it, the busy row would still find
        // the 1.
        block = {};
        Script("ModMgrGetLocation", row.manager);
        EXPECT_EQ(BDROMAppGetLocation(&block, kModMgrLocationSize), row.expected)
            << "manager " << row.manager;
        // The host's size reaches the module manager unchanged: kModMgrLocationSize is 0x4220.
        EXPECT_EQ(Calls(), std::vector<std::string>{"ModMgrGetLocation(0x4220)"});
        EXPECT_EQ(block.valid, row.manager == 0 ? 1u : 0u) << "the caller's block is the one filled";
        EXPECT_EQ(log_.contains("BDROMAppGetLocation: failed to get location!"), row.failureLine);
    }

    // The same result with the flag set and clear shows that the pointer is tested first: -2 and
    // the NULL line both times, and no word about initialisation.
    for (bool initialised : {true, false}) {
        Initialised(initialised);
        Reset();
        log_.clear();
        // Scripted to succeed, so a call that slipped through would be noted and fail the last
        // check without reaching the engine.
        Script("ModMgrGetLocation", 0);
        EXPECT_EQ(BDROMAppGetLocation(nullptr, kModMgrLocationSize), -2);
        EXPECT_TRUE(log_.contains("BDROMAppGetLocation: NULL pointer!"));
        EXPECT_FALSE(log_.contains("not initialized"));
        EXPECT_TRUE(Calls().empty());
    }
}

// These two queries work without the flag: the title count reads the index database and the handle
// size is a constant.
TEST_F(QueriesTest, TitleCountIsTheLoadedIndexsAndNeedsNoInitialisation) {
    Initialised(false);
    // Must come before the index is loaded; it shows that a missing database counts as 0 titles
    // and not as an error.
    EXPECT_EQ(BDROMAppGetNumberOfTitles(), 0u);  // no index database
    LoadIndex("hdmv");
    EXPECT_EQ(BDROMAppGetNumberOfTitles(), 3u);  // bd_info: HDMV titles 3
    // The flag is still clear here, so a getter that tested it would have left its refusal in the
    // log.
    EXPECT_FALSE(log_.contains("not initialized"));
    EXPECT_EQ(BDROMAppGetLocationHandleSize(), kModMgrLocationSize);
}

}  // namespace
}  // namespace appsettest
