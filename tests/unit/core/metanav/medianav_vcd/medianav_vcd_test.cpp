// The Video CD adapter between the engine object and the Video CD navigator:
// its construction steps and what each failure leaves, the video type by
// format, the start (also by a resumed location), the stop, the settings it
// takes and the queries whose answers it shapes itself. The reader, engine
// and navigator calls are recorded and scripted (vcd_adapter_doubles.cpp),
// so no disc, decoder or "VCDTask" is needed.
#include "core/metanav/adapters/medianav_vcd.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/vcd/pbc/pbc.h"
#include "recorders/log_capture.h"
#include "doubles/nav_engine_calls.h"

namespace {

using navcalls::Call;
using Names = std::vector<std::string>;

// The default of Build, and the same 1 that FullConstruction expects as the first argument of
// PEiStreamCtrlConfigure, so the two change together.
constexpr unsigned int kVideoCd = 1;
constexpr unsigned int kSuperVideoCd = 0;

// The recorder keeps arguments as 64-bit words, so a pointer is compared by its address. The
// doubles convert their pointers in the same way, and the two conversions have to agree for a
// recorded call to match.
u64 Word(const void* p) { return static_cast<u64>(reinterpret_cast<uintptr_t>(p)); }

// Recording lasts from SetUp to TearDown. An adapter owned by a test body is destroyed before
// TearDown runs, so the calls of its destructor are still recorded and do not pass through to the
// real functions.
class VcdAdapter : public ::testing::Test {
protected:
    void SetUp() override { navcalls::Record(); }
    void TearDown() override { navcalls::PassThrough(); }

    // Handles the recorded calls never look behind.
    cMediaNav_VCD* Build(unsigned int streamType = kVideoCd) {
        // The caller owns the adapter. The construction calls stay in the record, for the tests
        // that check them.
        return new cMediaNav_VCD(&loader_, &dr_, &pe_, streamType);
    }
    // A built adapter with an empty record.
    cMediaNav_VCD* Built() {
        cMediaNav_VCD* nav = Build();
        navcalls::Clear();
        return nav;
    }
    // The first entry of the static stream table. The engine's input and the reader are both
    // attached to this one pointer, so FullConstruction uses it twice.
    static u64 ReaderStream() { return Word(cMediaNav::m_DataStreamLowBitrate[0].stream); }
    std::vector<u64> Handles() { return {Word(&loader_), Word(&dr_), Word(&pe_)}; }

    LogCapture log_;

private:
    // Three separate variables give three different addresses, so handles passed to
    // VcdAppInitialize in the wrong order show up as a mismatch.
    int loader_ = 0, dr_ = 0, pe_ = 0;
};

// ---- construction ----

std::vector<Call> FullConstruction(u64 stream, std::vector<u64> handles) {
    // The expected order of a construction in which nothing fails: engine first, then reader, then
    // navigator. The step tests compare a leading part of this list, so a step moved or added in
    // the adapter has to be moved or added here and callsMade recounted.
    return {{"PEiStreamCtrlConfigure", {1, 1}},
            {"PEiStreamCtrlAttachInputStream", {0, stream}},
            {"PEiStreamCtrlDemuxAddVideoPS", {0xE0, 0xFFFFFFFF, 0, 3, 1, 0}},
            {"DRIdentifyType", {1}},
            {"DRAttachStream", {0, stream}},
            {"DRQueueControl", {0, 0}},
            {"VcdAppInitialize", std::move(handles)}};
}

// One row for each construction step. The failing call is itself counted in callsMade: when the
// input attachment fails, the count is 2, the configuration that succeeded and the attachment that
// did not.
struct StepCase {
    const char* name;
    const char* failingCall;  // null: nothing fails
    const char* line;
    size_t callsMade;  // of the full sequence, up to the failing call
    Names undone;      // what the destruction gives back before hiding the video
};

class VcdAdapterSteps : public VcdAdapter, public ::testing::WithParamInterface<StepCase> {};

// One body serves both outcomes: the row without a failing call checks the full construction, the
// others a construction cut short. The record is read twice, after the constructor and again after
// the destructor.
TEST_P(VcdAdapterSteps, StopAtTheFirstFailureAndTheDestructionGivesBackWhatNoNavigatorTook) {
    const StepCase c = GetParam();
    // The 7 is simply a nonzero answer, which the adapter takes as a failure in each of the
    // scripted calls.
    if (c.failingCall) navcalls::Answer(c.failingCall, 7);
    std::unique_ptr<cMediaNav_VCD> nav(Build());
    // A failed constructor does not throw. It leaves an object that reports itself not alive,
    // which still has to be destroyed and has to give back what it had taken.
    EXPECT_EQ(nav->IsAlive(), c.failingCall ? 0u : 1u);
    if (c.line) {
        EXPECT_TRUE(log_.contains(c.line)) << log_.text();
    }
    const std::vector<Call> all = FullConstruction(ReaderStream(), Handles());
    // The whole record must equal this leading part, so the comparison also proves that nothing
    // ran after the failure. For "Attach" the count 5 ends at DRAttachStream, and neither
    // DRQueueControl nor VcdAppInitialize may appear.
    EXPECT_EQ(navcalls::Calls(),
              std::vector<Call>(all.begin(), all.begin() + static_cast<long>(c.callsMade)));
    // Drops the construction calls, so that the names compared below come from the destructor
    // alone.
    navcalls::Clear();
    nav.reset();
    // The reader is given back first, then the video plane is hidden and stream control reset.
    // Those last two run in each row, even where PEiStreamCtrlConfigure itself failed. For "Queue"
    // the full list is DRDetachStream, DRReset, PEiConfigureSetVideoPlaneVisible,
    // PEiStreamCtrlReset.
    Names expected = c.undone;
    expected.insert(expected.end(), {"PEiConfigureSetVideoPlaneVisible", "PEiStreamCtrlReset"});
    EXPECT_EQ(navcalls::Names(), expected);
    // The name alone would also match a call that shows the plane, so the arguments are compared
    // too; the closing 0 is the one that hides it.
    EXPECT_EQ(navcalls::Named("PEiConfigureSetVideoPlaneVisible"),
              (std::vector<Call>{{"PEiConfigureSetVideoPlaneVisible", {1, 0}}}));
}

// The undone lists follow what the adapter holds at the time of the failure: nothing of the reader
// up to "Identify", a reset from the attachment on, a detach as well once the attachment has
// succeeded. They are empty again from VcdAppInitialize on, where a second release by the adapter
// would repeat the navigator's own.
INSTANTIATE_TEST_SUITE_P(
    Steps, VcdAdapterSteps,
    ::testing::Values(
        // Once the navigator is set up, its own tear-down gives the reader back.
        StepCase{"AllSucceed", nullptr, nullptr, 7, {}},
        StepCase{"Configure",
                 "PEiStreamCtrlConfigure",
                 "cMetaNav::StartVCDNav -- PEiStreamCtrlConfigure FAILED",
                 1,
                 {}},
        StepCase{"Input",
                 "PEiStreamCtrlAttachInputStream",
                 "cMetaNav::StartVCDNav -- PEiStreamCtrlAttachInputStream FAILED",
                 2,
                 {}},
        StepCase{"Video",
                 "PEiStreamCtrlDemuxAddVideoPS",
                 "cMetaNav::StartVCDNav -- PEiStreamCtrlDemuxAddVideoPS FAILED",
                 3,
                 {}},
        StepCase{"Identify", "DRIdentifyType", "DRIdentifyType FAILED", 4, {}},
        StepCase{"Attach",
                 "DRAttachStream",
                 "cMetaNav::StartVCDNav -- Could not attach stream to DR",
                 5,
                 {"DRReset"}},
        StepCase{"Queue",
                 "DRQueueControl",
                 "cMetaNav::StartVCDNav -- Could not enable DR play queue",
                 6,
                 {"DRDetachStream", "DRReset"}},
        // A failed set-up has already torn itself down, reader included.
        StepCase{
            "Navigator", "VcdAppInitialize", "cMetaNav::StartVCDNav: Could not initialize VCD nav!", 7, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The format's maker slot hands the stream type on: a Video CD configures
// stream type 1 with MPEG-1 video (3), a Super Video CD type 0 with MPEG-2 (0).
TEST_F(VcdAdapter, TheFormatChoosesTheStreamTypeAndTheVideoType) {
    struct Case {
        tag_ZEBU_MEDIA_FORMAT format;
        u32 vcd;
        u64 streamType;
        u64 videoType;
    };
    // The fixture's handles are private to it, so this test brings its own.
    int loader = 0, dr = 0, pe = 0;
    for (const Case c : {Case{MEDIA_FORMAT_VCD, 1, 1, 3}, Case{MEDIA_FORMAT_SVCD, 0, 0, 0}}) {
        // Without this the second round would still find the first round's PEiStreamCtrlConfigure
        // call, and the lists of one element below would not match.
        navcalls::Clear();
        MetaNavAdapterArgs args;
        args.loader = &loader;
        args.dr = &dr;
        args.pe = &pe;
        args.format = c.format;
        args.vcd = c.vcd;
        // Goes through the factory and not the constructor, because the choice by format is what
        // is tested. The adapter comes back as the base type and is deleted through it.
        std::unique_ptr<cMediaNav> nav(MetaNavMakeAdapter(args));
        ASSERT_NE(nav, nullptr) << c.format;
        EXPECT_EQ(nav->IsAlive(), 1u);
        EXPECT_EQ(navcalls::Named("PEiStreamCtrlConfigure"),
                  (std::vector<Call>{{"PEiStreamCtrlConfigure", {c.streamType, 1}}}));
        EXPECT_EQ(
            navcalls::Named("PEiStreamCtrlDemuxAddVideoPS"),
            (std::vector<Call>{{"PEiStreamCtrlDemuxAddVideoPS", {0xE0, 0xFFFFFFFF, 0, c.videoType, 1, 0}}}));
    }
}

// The adapter is deleted by hand, so that the log and the record can be read once the destructor
// has finished.
TEST_F(VcdAdapter, FailingCallsOfTheDestructionAreLogged) {
    cMediaNav_VCD* nav = Built();
    navcalls::Answer("PEiConfigureSetVideoPlaneVisible", 1);
    navcalls::Answer("PEiStreamCtrlReset", 1);
    delete nav;
    EXPECT_TRUE(log_.contains("PEiConfigureSetVideoPlaneVisible() -- FAILED")) << log_.text();
    EXPECT_TRUE(log_.contains("PEiStreamCtrlReset() -- FAILED")) << log_.text();
    // Both are tried although the first failed.
    EXPECT_EQ(navcalls::Names(), (Names{"PEiConfigureSetVideoPlaneVisible", "PEiStreamCtrlReset"}));
}

// ---- start, stop and commands ----

TEST_F(VcdAdapter, StartStartsTheTaskAndAFailedSpawnIsAFailedStart) {
    // The navigator answers 0 or -1, the adapter 0 or 1. Each round builds a new adapter, because
    // one that has been started would not call VcdAppStartNav again.
    for (const i32 spawned : {0, -1}) {
        std::unique_ptr<cMediaNav_VCD> nav(Built());
        navcalls::Answer("VcdAppStartNav", spawned);
        EXPECT_EQ(nav->NavStart(), spawned == 0 ? 0u : 1u);
        EXPECT_EQ(navcalls::Names(), (Names{"VcdAppStartNav"}));
    }
}

// Stream control is reset once: after NavStop's reset it is no longer
// configured, and the destructor's would fail. A reset that failed is tried
// again by the destructor.
TEST_F(VcdAdapter, StopEndsTheNavigatorThenResetsTheStreamsOnceAndAFailingResetIsOnlyLogged) {
    std::unique_ptr<cMediaNav_VCD> nav(Built());
    // No NavStart came before, yet the navigator is torn down all the same: the constructor has
    // already initialized it.
    EXPECT_EQ(nav->NavStop(), 0u);
    EXPECT_EQ(navcalls::Names(), (Names{"VcdAppUnInitialize", "PEiStreamCtrlReset"}));
    navcalls::Clear();
    nav.reset();
    // After a stop only the plane is left to hide. Neither the navigator nor the reader is
    // released a second time.
    EXPECT_EQ(navcalls::Names(), (Names{"PEiConfigureSetVideoPlaneVisible"}));
    EXPECT_FALSE(log_.contains("PEiStreamCtrlReset() -- FAILED"));

    nav.reset(Built());
    navcalls::Answer("PEiStreamCtrlReset", 1);
    // The failing reset does not change the result of NavStop; the log line is its only trace.
    EXPECT_EQ(nav->NavStop(), 0u);
    EXPECT_TRUE(log_.contains("PEiStreamCtrlReset() -- FAILED")) << log_.text();
    navcalls::Clear();
    // Lets the second attempt succeed. That it is made at all shows in the names recorded below.
    navcalls::Answer("PEiStreamCtrlReset", 0);
    nav.reset();
    EXPECT_EQ(navcalls::Names(), (Names{"PEiConfigureSetVideoPlaneVisible", "PEiStreamCtrlReset"}));
}

TEST_F(VcdAdapter, CommandsPassToTheNavigatorWithTheirWholeParameterAndAFailureIsOne) {
    std::unique_ptr<cMediaNav_VCD> nav(Built());
    // Started first, because a play-location command to a navigator not yet started would add a
    // VcdAppStartNav to the record.
    ASSERT_EQ(nav->NavStart(), 0u);
    navcalls::Clear();
    vcd::tagNAV_VCD_LOCATION location{};
    // A location travels as an address inside the command parameter. Cutting the parameter to 32
    // bits would lose the upper half of a 64-bit address, which the comparison with the recorded
    // word can reveal.
    const uintptr_t address = reinterpret_cast<uintptr_t>(&location);
    EXPECT_EQ(nav->NavCommandHandler(ZEBU_COMMAND_NUMBER, 2), 0u);
    EXPECT_EQ(nav->NavCommandHandler(ZEBU_COMMAND_PLAY_LOCATION, address), 0u);
    navcalls::Answer("VcdAppCommandHandler", -1);
    EXPECT_EQ(nav->NavCommandHandler(ZEBU_COMMAND_RESUME, 0), 1u);
    // A started navigator is not started again by a location.
    EXPECT_EQ(navcalls::Calls(),
              (std::vector<Call>{{"VcdAppCommandHandler", {ZEBU_COMMAND_NUMBER, 2}},
                                 {"VcdAppCommandHandler", {ZEBU_COMMAND_PLAY_LOCATION, address}},
                                 {"VcdAppCommandHandler", {ZEBU_COMMAND_RESUME, 0}}}));
    // Exactly one line for three commands: the two that succeeded log nothing.
    EXPECT_EQ(log_.count("cMetaNav::CommandHandler: Failure sending VCD command"), 1u) << log_.text();
}

// The engine resumes a saved location with the play-location command and no NavStart: the
// adapter starts the task first, once, so that the location's key finds it.
TEST_F(VcdAdapter, ALocationBeforeAnyStartStartsTheNavigatorOnce) {
    std::unique_ptr<cMediaNav_VCD> nav(Built());
    vcd::tagNAV_VCD_LOCATION location{};
    location.size = 16;
    const uintptr_t address = reinterpret_cast<uintptr_t>(&location);
    EXPECT_EQ(nav->NavCommandHandler(ZEBU_COMMAND_PLAY_LOCATION, address), 0u);
    EXPECT_EQ(nav->NavCommandHandler(ZEBU_COMMAND_PLAY_LOCATION, address), 0u);
    EXPECT_EQ(nav->NavStart(), 0u);
    // There were three occasions to start and one VcdAppStartNav, placed ahead of the first
    // command. The second location and the later NavStart find the task running, and that NavStart
    // still answers 0.
    EXPECT_EQ(navcalls::Calls(),
              (std::vector<Call>{{"VcdAppStartNav", {}},
                                 {"VcdAppCommandHandler", {ZEBU_COMMAND_PLAY_LOCATION, address}},
                                 {"VcdAppCommandHandler", {ZEBU_COMMAND_PLAY_LOCATION, address}}}));
}

TEST_F(VcdAdapter, OtherCommandsBeforeTheStartStartNothing) {
    std::unique_ptr<cMediaNav_VCD> nav(Built());
    // Only a location starts the task. PLAY is forwarded as it is and does not mark the navigator
    // as started, so the NavStart that follows still has to start it.
    EXPECT_EQ(nav->NavCommandHandler(ZEBU_COMMAND_PLAY, 0), 0u);
    EXPECT_EQ(nav->NavStart(), 0u);
    EXPECT_EQ(navcalls::Names(), (Names{"VcdAppCommandHandler", "VcdAppStartNav"}));
}

TEST_F(VcdAdapter, ALocationWhoseStartFailsIsNotForwardedAndIsAFailure) {
    std::unique_ptr<cMediaNav_VCD> nav(Built());
    navcalls::Answer("VcdAppStartNav", -1);
    vcd::tagNAV_VCD_LOCATION location{};
    EXPECT_EQ(nav->NavCommandHandler(ZEBU_COMMAND_PLAY_LOCATION, reinterpret_cast<uintptr_t>(&location)), 1u);
    // VcdAppCommandHandler is absent: with no task running the location is dropped, and the caller
    // learns of it from the result 1.
    EXPECT_EQ(navcalls::Names(), (Names{"VcdAppStartNav"}));
    EXPECT_TRUE(log_.contains("cMetaNav::CommandHandler: Could not start VCD nav for the location"))
        << log_.text();
}

// ---- settings ----

TEST_F(VcdAdapter, TheFourSettingsReachTheNavigatorAndEveryOtherIdIsFourWithoutALine) {
    // Each setting is sent as 0x1234 and arrives as 0x34, because the navigator's setters take one
    // byte and the upper bits are cut off.
    std::unique_ptr<cMediaNav_VCD> nav(Built());
    const std::vector<std::pair<_tagNAVSET, Call>> taken{
        {NAVSET_ASPECT_RATIO, {"VcdAppSetAspectRatio", {0x34}}},
        {NAVSET_VIDEO_FORMAT, {"VcdAppSetVideoFormat", {0x34}}},
        {NAVSET_DIGITAL_AUDIO_OUTPUT, {"VcdAppSetDigitalAudioOutput", {0x34}}},
        {NAVSET_PBC_MODE, {"VcdAppSetPBCMode", {0x34}}},
    };
    for (const auto& [id, call] : taken) {
        navcalls::Clear();
        // The navigator's answer to an output setting means nothing.
        navcalls::Answer(call.name, -1);
        EXPECT_EQ(nav->NavSet(id, 0x1234, nullptr), 0u) << id;
        EXPECT_EQ(navcalls::Calls(), std::vector<Call>{call}) << id;
    }
    navcalls::Clear();
    log_.clear();
    // Ids the adapter does not take are answered with 4, with no call to the navigator and no log
    // line, so a caller can tell them from a failure, which is 1 elsewhere.
    for (_tagNAVSET id :
         {NAVSET_MENU_LANGUAGE, NAVSET_AUDIO_LANGUAGE, NAVSET_SUBTITLE_LANGUAGE, NAVSET_COUNTRY_CODE,
          NAVSET_PARENTAL_LEVEL, NAVSET_AUTO_PLAY, NAVSET_TV_TYPE, NAVSET_BD3D_MODE})
        EXPECT_EQ(nav->NavSet(id, 1, nullptr), 4u) << id;
    EXPECT_TRUE(navcalls::Calls().empty());
    EXPECT_EQ(log_.text(), "");
}

// ---- queries ----

struct QueryCase {
    // One row is one NavGet: the id and parameter going in, the navigator call expected with its
    // scripted answer, and the value and result coming out. callArgs stays empty for getters that
    // take no argument.
    const char* name;
    _tagNAVGET id;
    uintptr_t parameter;
    const char* call;  // the navigator's call answering it; null: none
    i32 answer;        // the call's scripted answer
    u32 out;
    u32 code;
    std::vector<u64> callArgs{};
};

class VcdAdapterQueries : public VcdAdapter, public ::testing::WithParamInterface<QueryCase> {};

TEST_P(VcdAdapterQueries, AnswerFromTheNavigator) {
    const QueryCase c = GetParam();
    std::unique_ptr<cMediaNav_VCD> nav(Built());
    if (c.call) navcalls::Answer(c.call, c.answer);
    // A marker that no row expects. The rows with code 4 expect 0, so they also prove that the
    // adapter clears the value for an id it does not answer.
    u32 out = 0xDEAD;
    EXPECT_EQ(nav->NavGet(c.id, &out, nullptr, c.parameter), c.code);
    EXPECT_EQ(out, c.out);
    const std::vector<Call> expected = c.call ? std::vector<Call>{{c.call, c.callArgs}} : std::vector<Call>{};
    EXPECT_EQ(navcalls::Calls(), expected);
    // Unanswered ids are not logged.
    EXPECT_EQ(log_.text(), "");
}

// The values show the conversions. A rate of -2000 comes out as its 32-bit pattern, 4294967296 -
// 2000 = 0xFFFFF830. Time modes are cut to one byte, so 0x103 asks for mode 3 and 0x100 for mode
// 0. Mode 5 does not reach the navigator as 5 but asks for its mode 1. Rows with a null call are
// answered by the adapter alone.
INSTANTIATE_TEST_SUITE_P(
    Queries, VcdAdapterQueries,
    ::testing::Values(
        QueryCase{"HandleSize", NAVGET_LOCATION_HANDLE_SIZE, 0, "VcdAppGetLocationHandleSize", 16, 16, 0},
        QueryCase{"State", NAVGET_NAV_STATE, 0, "VcdAppGetPlayState", 8, 8, 0},
        QueryCase{"BackwardRate", NAVGET_PLAY_RATE, 0, "VcdAppGetPlayRate", -2000, 0xFFFFF830u, 0},
        QueryCase{"ChapterTimeOfAWideMode", NAVGET_CHAPTER_TIME, 0x103, "VcdAppGetPlayTime", 61, 61, 0, {3}},
        QueryCase{"DiscElapsed", NAVGET_PLAY_TIME, 2, "VcdAppGetPlayTime", 125, 125, 0, {2}},
        QueryCase{"ElapsedOfAWideMode", NAVGET_PLAY_TIME, 0x100, "VcdAppGetPlayTime", 7, 7, 0, {0}},
        // Without a base value the track-remaining total adds 0.
        QueryCase{"TrackRemainingTotalWithoutBase", NAVGET_PLAY_TIME, 5, "VcdAppGetPlayTime", 40, 40, 0, {1}},
        QueryCase{"DiscTotal", NAVGET_PLAY_TIME, 4, "VcdAppGetPlayTime", 300, 300, 0, {4}},
        QueryCase{"Title", NAVGET_CURRENT_TITLE, 0, nullptr, 0, 1, 0},
        QueryCase{"TitleInfo", NAVGET_TITLE_INFO, 0, "VcdAppGetTitleInfo", 2048, 2048, 0},
        QueryCase{"Chapter", NAVGET_CURRENT_CHAPTER, 0, "VcdAppGetCurrentChapter", 1, 1, 0},
        QueryCase{"Chapters", NAVGET_NUMBER_OF_CHAPTERS, 0, "VcdAppGetNumberOfChapters", 2, 2, 0},
        QueryCase{"Unbound", NAVGET_IS_UNBOUND, 0, nullptr, 0, 0, 0},
        QueryCase{"TimeDisplay", NAVGET_TIME_DISPLAY_STATE, 0, nullptr, 0, 1, 0},
        QueryCase{"Repeat", NAVGET_REPEAT_MODE, 0, "VcdAppGetRepeatMode", 5, 5, 0},
        // The count the navigator writes, not its result.
        QueryCase{"AudioStreams", NAVGET_NUMBER_OF_AUDIO_STREAMS, 0, "VcdAppGetNumberOfAudio", 6, 6, 0},
        QueryCase{"AudioStream", NAVGET_SELECTED_AUDIO_STREAM, 0, "VcdAppGetCurrentAudio", 2, 2, 0},
        QueryCase{"Pbc", NAVGET_IS_PBC_ON, 0, "VcdAppIsPBCOn", 1, 1, 0},
        QueryCase{"Random", NAVGET_IS_RANDOM_PLAYBACK_ON, 0, "VcdAppGetRandomMode", 1, 1, 0},
        QueryCase{"Titles", NAVGET_NUMBER_OF_TITLES, 0, nullptr, 0, 0, 4},
        QueryCase{"Subtitles", NAVGET_NUMBER_OF_SUBTITLE_STREAMS, 0, nullptr, 0, 0, 4},
        QueryCase{"Custom", NAVGET_CUSTOM_INFO, 0, nullptr, 0, 0, 4},
        QueryCase{"CdText", NAVGET_CD_TEXT, 0, nullptr, 0, 0, 4},
        QueryCase{"BeyondTheTable", NAVGET_CHAR_SET_CODE, 0, nullptr, 0, 0, 4}),
    [](const auto& info) { return std::string(info.param.name); });

// Only the track-remaining total (5) adds the caller's base value; the disc
// total (4) and the plain modes ignore it.
TEST_F(VcdAdapter, TotalPlayTimeAddsTheBaseValueOnlyToTheTrackRemaining) {
    std::unique_ptr<cMediaNav_VCD> nav(Built());
    navcalls::Answer("VcdAppGetPlayTime", 6);
    u32 base = 100, out = 0;
    // The navigator says 6 each time. With the base of 100, mode 5 gives 106, while modes 4 and 2
    // stay at 6.
    for (const auto& [mode, expected] : std::vector<std::pair<uintptr_t, u32>>{{5, 106}, {4, 6}, {2, 6}}) {
        EXPECT_EQ(nav->NavGet(NAVGET_PLAY_TIME, &out, &base, mode), 0u) << mode;
        EXPECT_EQ(out, expected) << mode;
    }
    EXPECT_EQ(navcalls::Calls(),
              (std::vector<Call>{
                  {"VcdAppGetPlayTime", {1}}, {"VcdAppGetPlayTime", {4}}, {"VcdAppGetPlayTime", {2}}}));
}

TEST_F(VcdAdapter, TheLocationGoesToTheCallersRecordAndAFailureIsOneWithOutZero) {
    std::unique_ptr<cMediaNav_VCD> nav(Built());
    vcd::tagNAV_VCD_LOCATION record{};
    const u64 address = Word(&record);
    // Two different negative answers, because the adapter turns each of them into the same 1.
    for (const i32 result : {0, -1, -3}) {
        navcalls::Clear();
        log_.clear();
        navcalls::Answer("VcdAppGetLocation", result);
        // Starts as a marker, so the 0 expected below must have been written by the adapter. It is
        // 0 on success too, since the location goes to the record and not to this value.
        u32 out = 0xDEAD;
        EXPECT_EQ(nav->NavGet(NAVGET_LOCATION, &out, &record, 15), result == 0 ? 0u : 1u) << result;
        EXPECT_EQ(out, 0u);
        // The caller's pointer is passed on as the record, and the query's parameter, 15, as the
        // size in bytes, unchanged.
        EXPECT_EQ(navcalls::Calls(), (std::vector<Call>{{"VcdAppGetLocation", {address, 15}}}));
        EXPECT_EQ(log_.contains("cMetaNav::GetLocation -- failed to get location from vcd nav!"), result != 0)
            << log_.text();
    }
}

}  // namespace
