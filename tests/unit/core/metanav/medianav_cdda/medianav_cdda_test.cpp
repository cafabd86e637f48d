// The audio CD adapter between the engine object and the audio CD navigator:
// its construction steps and what each failure leaves, the start playing or
// stopped, the stop, the settings and the queries whose answers it shapes
// itself. The reader, engine and navigator calls are recorded and scripted
// (cdda_adapter_doubles.cpp), so no disc or decoder is needed.
#include "core/metanav/adapters/medianav_cdda.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recorders/log_capture.h"
#include "doubles/nav_engine_calls.h"

namespace {

using navcalls::Call;
using Names = std::vector<std::string>;

// SetUp turns recording on before a test body runs and TearDown turns it off after it. Each test
// deletes its adapter inside the body, so the destructor's calls are recorded too instead of
// reaching the real entries.
class CddaAdapter : public ::testing::Test {
protected:
    void SetUp() override { navcalls::Record(); }
    void TearDown() override { navcalls::PassThrough(); }

    // The caller owns the result and must delete it before the test ends. The adapter gets the
    // addresses of the fixture's three ints, which live as long as the fixture and so outlast it.
    cMediaNav_CDDA* Build() { return new cMediaNav_CDDA(&loader_, &dr_, &pe_); }
    static u64 ReaderStream() {
        return static_cast<u64>(reinterpret_cast<uintptr_t>(cMediaNav::m_DataStreamLowBitrate[0].stream));
    }
    u64 Handle(int& h) { return static_cast<u64>(reinterpret_cast<uintptr_t>(&h)); }
    // The same addresses as Build passes, in the argument order of CddaAppInitialize and
    // CddaAppInitialize_Stop, so one list serves as the expected arguments of both.
    std::vector<u64> Handles() { return {Handle(loader_), Handle(dr_), Handle(pe_)}; }

    LogCapture log_;

private:
    int loader_ = 0, dr_ = 0, pe_ = 0;
};

// ---- construction ----

struct StepCase {
    const char* name;
    const char* failingCall;  // null: nothing fails
    const char* line;
    // The failing call itself counts, because it is recorded before its scripted answer is
    // returned. For Identify this is 3: configure, attach input, identify.
    size_t callsMade;  // of the full sequence, up to the failing call
    // Compared in order. It is empty up to a failing DRIdentifyType, DRReset alone once
    // DRAttachStream was tried and failed, and DRDetachStream before DRReset once the stream was
    // attached.
    Names undone;      // what the destruction gives back
};

// The order matters: a failing step is checked by comparing the recorded calls with a prefix of
// this list, so a new construction call must be inserted at its real place and the callsMade
// values after it raised.
std::vector<Call> FullConstruction(u64 stream) {
    return {{"PEiStreamCtrlConfigure", {2, 1}},
            {"PEiStreamCtrlAttachInputStream", {0, stream}},
            {"DRIdentifyType", {0}},
            {"DRAttachStream", {0, stream}},
            {"DRQueueControl", {0, 0}}};
}

class CddaAdapterSteps : public CddaAdapter, public ::testing::WithParamInterface<StepCase> {};

TEST_P(CddaAdapterSteps, StopAtTheFirstFailureAndTheDestructionGivesBackTheReader) {
    const StepCase c = GetParam();
    // Has to come before Build, since the constructor itself makes these calls. The 7 is also what
    // the Input case expects to find in its log line as 0x7.
    if (c.failingCall) navcalls::Answer(c.failingCall, 7);
    cMediaNav_CDDA* nav = Build();
    // The stream is a static member of the base class, read only after construction so that the
    // expectation uses the value in place once the adapter is built.
    const u64 stream = ReaderStream();
    EXPECT_EQ(nav->IsAlive(), c.failingCall ? 0u : 1u);
    if (c.line) {
        EXPECT_TRUE(log_.contains(c.line)) << log_.text();
    }
    // Cutting the list at callsMade also proves that nothing runs after a failure: with Attach
    // failing, a recorded DRQueueControl would make the lists differ in length.
    const std::vector<Call> all = FullConstruction(stream);
    EXPECT_EQ(navcalls::Calls(),
              std::vector<Call>(all.begin(), all.begin() + static_cast<long>(c.callsMade)));
    // Drops the construction calls, so that the names compared below come from the destructor
    // alone.
    navcalls::Clear();
    delete nav;
    EXPECT_EQ(navcalls::Names(), c.undone);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, CddaAdapterSteps,
    ::testing::Values(
        // A built adapter gives the reader back only when no navigator took it over.
        StepCase{"AllSucceed", nullptr, nullptr, 5, {"DRDetachStream", "DRReset"}},
        StepCase{"Configure",
                 "PEiStreamCtrlConfigure",
                 "cMetaNav::StartCDDANav -- PEiStreamCtrlConfigure FAILED",
                 1,
                 {}},
        StepCase{"Input",
                 "PEiStreamCtrlAttachInputStream",
                 "cMetaNav::StartCDDANav -- PEiStreamCtrlAttachInputStream FAILED (0x7)",
                 2,
                 {}},
        StepCase{"Identify", "DRIdentifyType", "cMetaNav::StartCDDANav -- DRIdentifyType Failed", 3, {}},
        StepCase{"Attach",
                 "DRAttachStream",
                 "cMetaNav::StartCDDANav -- Could not attach stream to DR",
                 4,
                 {"DRReset"}},
        StepCase{"Queue",
                 "DRQueueControl",
                 "cMetaNav::StartCDDANav -- Could not enable DR play queue",
                 5,
                 {"DRDetachStream", "DRReset"}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- start and stop ----

struct StartCase {
    const char* name;
    u32 autoPlay;
    // Both failing cases use different negative values, -1 and -2, and both expect 1 from
    // NavStart: the navigator's own code is not passed on.
    i32 result;  // of the navigator's start
    const char* call;
    u32 expect;
    const char* line;  // null: none of the start lines
};

class CddaAdapterStart : public CddaAdapter, public ::testing::WithParamInterface<StartCase> {};

TEST_P(CddaAdapterStart, TheAutoPlayFlagChoosesPlayingOrStoppedAndAFailureIsOne) {
    const StartCase c = GetParam();
    cMediaNav_CDDA* nav = Build();
    // The flag has to be set before NavStart, which reads it to choose the call. The answer 1 is
    // what NavSet gives for this id even though the value is kept.
    ASSERT_EQ(nav->NavSet(NAVSET_AUTO_PLAY, c.autoPlay, nullptr), 1u);
    navcalls::Clear();
    navcalls::Answer(c.call, c.result);
    EXPECT_EQ(nav->NavStart(), c.expect);
    EXPECT_EQ(navcalls::Calls(), (std::vector<Call>{{c.call, Handles()}}));
    // Both lines are checked in every case, so a failure must log its own line and not the other
    // one. In StoppedFails the first must be absent and the second present; with a null line both
    // must be absent.
    for (const char* line : {"cMetaNav::StartCDDANav: Could not initialize CDDA nav!",
                             "cMetaNav::StartCDDANav: Could not Pause initialize CDDA nav!"})
        EXPECT_EQ(log_.contains(line), c.line && std::string(c.line) == line) << line << "\n" << log_.text();
    // The navigator owns the reader from its start on: its uninitialisation gives it back.
    navcalls::Clear();
    // The names below cover the stop and the destruction together, so the destructor must add no
    // DRDetachStream or DRReset of its own. This is expected after a failed start as well, as the
    // failing cases run through here too.
    EXPECT_EQ(nav->NavStop(), 0u);
    delete nav;
    EXPECT_EQ(navcalls::Names(), (Names{"CddaAppUnInitialize", "PEiStreamCtrlReset"}));
}

INSTANTIATE_TEST_SUITE_P(
    Start, CddaAdapterStart,
    ::testing::Values(StartCase{"Playing", 1, 0, "CddaAppInitialize", 0, nullptr},
                      StartCase{"AnyNonZeroFlagPlays", 0x80, 0, "CddaAppInitialize", 0, nullptr},
                      StartCase{"Stopped", 0, 0, "CddaAppInitialize_Stop", 0, nullptr},
                      StartCase{"PlayingFails", 1, -1, "CddaAppInitialize", 1,
                                "cMetaNav::StartCDDANav: Could not initialize CDDA nav!"},
                      StartCase{"StoppedFails", 0, -2, "CddaAppInitialize_Stop", 1,
                                "cMetaNav::StartCDDANav: Could not Pause initialize CDDA nav!"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CddaAdapter, AFailingStreamResetIsLoggedAndTheStopStillSucceeds) {
    cMediaNav_CDDA* nav = Build();
    // NavStart is never called here, so this also covers stopping an adapter that was built but
    // not started.
    navcalls::Answer("PEiStreamCtrlReset", 1);
    EXPECT_EQ(nav->NavStop(), 0u);
    EXPECT_TRUE(log_.contains("PEiStreamCtrlReset() -- FAILED")) << log_.text();
    delete nav;
}

TEST_F(CddaAdapter, CommandsPassToTheNavigatorAndAFailureIsOne) {
    cMediaNav_CDDA* nav = Build();
    navcalls::Clear();
    EXPECT_EQ(nav->NavCommandHandler(ZEBU_COMMAND_GOTO_CHAPTER, 3), 0u);
    // Scripted between the two commands, so the first succeeds and the second fails. The single
    // log line counted at the end therefore belongs to the second.
    navcalls::Answer("CddaAppCommandHandler", -1);
    EXPECT_EQ(nav->NavCommandHandler(ZEBU_COMMAND_FWD_PLAY, 4000), 1u);
    EXPECT_EQ(navcalls::Calls(),
              (std::vector<Call>{{"CddaAppCommandHandler", {ZEBU_COMMAND_GOTO_CHAPTER, 3}},
                                 {"CddaAppCommandHandler", {ZEBU_COMMAND_FWD_PLAY, 4000}}}));
    EXPECT_EQ(log_.count("cMetaNav::CommandHandler: Failure sending CDDA command"), 1u);
    delete nav;
}

// ---- settings ----

TEST_F(CddaAdapter, VideoFormatSendsTheSplashEventAndAnsweredZeroEvenWhenItCannot) {
    cMediaNav_CDDA* nav = Build();
    for (i32 sent : {0, 1}) {
        navcalls::Clear();
        log_.clear();
        navcalls::Answer("UsrEventHandler", sent);
        EXPECT_EQ(nav->NavSet(NAVSET_VIDEO_FORMAT, 3, nullptr), 0u);
        // The requested format, 3, appears nowhere in the event: its type and parameters are the
        // same whether or not sending succeeds.
        EXPECT_EQ(navcalls::Calls(), (std::vector<Call>{{"UsrEventHandler", {61, 1, 1, 0}}}));
        EXPECT_EQ(log_.contains("cMediaNav_CDDA::NavSet() -- Unable to send response"), sent != 0)
            << log_.text();
    }
    delete nav;
}

TEST_F(CddaAdapter, EveryOtherSettingIsAStubAnsweringOneAndAutoPlayIsKeptAsWell) {
    cMediaNav_CDDA* nav = Build();
    for (_tagNAVSET id : {NAVSET_AUTO_PLAY, NAVSET_MENU_LANGUAGE, NAVSET_PARENTAL_LEVEL, NAVSET_BD3D_MODE}) {
        // Cleared for each id, so the count of one is per setting and not a running total.
        log_.clear();
        EXPECT_EQ(nav->NavSet(id, 1, nullptr), 1u) << id;
        EXPECT_EQ(log_.count("src/core/metanav/medianav_cdda::NavSet stub"), 1u) << id << log_.text();
    }
    navcalls::Clear();
    (void)nav->NavStart();
    // Auto-play was set to 1 first and three other settings followed. CddaAppInitialize rather
    // than CddaAppInitialize_Stop shows that the flag was kept and that none of them reset it.
    EXPECT_EQ(navcalls::Names(), (Names{"CddaAppInitialize"}));
    delete nav;
}

// ---- queries ----

struct QueryCase {
    const char* name;
    _tagNAVGET id;
    // Its meaning depends on the id: the track for NAVGET_CHAPTER_TIME, the mode for
    // NAVGET_PLAY_TIME, and 0 in the other rows.
    uintptr_t parameter;
    const char* call;  // the navigator's call answering it; null: none
    i32 answer;        // the call's scripted answer
    u32 out;
    // 0 for an id the adapter answers, whether from the navigator or with a fixed value, and 4 for
    // one it does not.
    u32 code;
    // Left empty for the getters that take no argument. For play time it holds the mode after
    // translation, which can differ from the parameter.
    std::vector<u64> callArgs{};
};

class CddaAdapterQueries : public CddaAdapter, public ::testing::WithParamInterface<QueryCase> {};

TEST_P(CddaAdapterQueries, AnswerFromTheNavigator) {
    const QueryCase c = GetParam();
    cMediaNav_CDDA* nav = Build();
    navcalls::Clear();
    if (c.call) navcalls::Answer(c.call, c.answer);
    // A start value that no case expects, so an untouched output is noticed. The rows with code 4
    // expect 0, so the output must be written even when the id is not answered.
    u32 out = 0xDEAD;
    EXPECT_EQ(nav->NavGet(c.id, &out, nullptr, c.parameter), c.code);
    EXPECT_EQ(out, c.out);
    // With no call named, the expected list is empty: a fixed answer must not touch the navigator
    // at all.
    const std::vector<Call> expected = c.call ? std::vector<Call>{{c.call, c.callArgs}} : std::vector<Call>{};
    EXPECT_EQ(navcalls::Calls(), expected);
    // Unanswered ids are not logged.
    EXPECT_FALSE(log_.contains("Not Implemented")) << log_.text();
    delete nav;
}

// Play-time modes are reduced to their low byte, so 0x102 reaches the navigator as 2. The total
// modes are translated: 5 asks for mode 1 and 4 asks for mode 3.
INSTANTIATE_TEST_SUITE_P(
    Queries, CddaAdapterQueries,
    ::testing::Values(
        // The navigator's playing and paused are the engine's paused and playing.
        QueryCase{"StatePlaying", NAVGET_NAV_STATE, 0, "CddaAppGetState", 1, 2, 0},
        QueryCase{"StatePaused", NAVGET_NAV_STATE, 0, "CddaAppGetState", 2, 1, 0},
        QueryCase{"StateStopped", NAVGET_NAV_STATE, 0, "CddaAppGetState", 3, 3, 0},
        QueryCase{"StateForward", NAVGET_NAV_STATE, 0, "CddaAppGetState", 4, 8, 0},
        QueryCase{"StateBackward", NAVGET_NAV_STATE, 0, "CddaAppGetState", 5, 9, 0},
        QueryCase{"StateNone", NAVGET_NAV_STATE, 0, "CddaAppGetState", 0, 0, 0},
        QueryCase{"StateUnknown", NAVGET_NAV_STATE, 0, "CddaAppGetState", 6, 0, 0},
        QueryCase{"Rate", NAVGET_PLAY_RATE, 0, "CddaAppGetPlayRate", 4000, 4000, 0},
        QueryCase{"TrackLength", NAVGET_CHAPTER_TIME, 2, "CddaAppGetChapterTotalTime", 4, 4, 0, {2}},
        QueryCase{"TrackElapsed", NAVGET_PLAY_TIME, 0, "CddaAppGetPlayTime", 3, 3, 0, {0}},
        QueryCase{"DiscElapsedOfAWideMode", NAVGET_PLAY_TIME, 0x102, "CddaAppGetPlayTime", 7, 7, 0, {2}},
        // Total-time modes without a base value: the base counts as 0.
        QueryCase{"TrackRemainingTotal", NAVGET_PLAY_TIME, 5, "CddaAppGetPlayTime", 6, 6, 0, {1}},
        QueryCase{"DiscRemainingTotal", NAVGET_PLAY_TIME, 4, "CddaAppGetPlayTime", 9, 9, 0, {3}},
        QueryCase{"Track", NAVGET_CURRENT_CHAPTER, 0, "CddaAppGetCurrentTrack", 2, 2, 0},
        QueryCase{"Tracks", NAVGET_NUMBER_OF_CHAPTERS, 0, "CddaAppGetNumberOfTracks", 3, 3, 0},
        QueryCase{"Repeat", NAVGET_REPEAT_MODE, 0, "CddaAppGetRepeatMode", 2, 2, 0},
        QueryCase{"Random", NAVGET_IS_RANDOM_PLAYBACK_ON, 0, "CddaAppIsRandomPlaybackOn", 1, 1, 0},
        QueryCase{"Title", NAVGET_CURRENT_TITLE, 0, nullptr, 0, 0, 0},
        QueryCase{"TitleInfo", NAVGET_TITLE_INFO, 0, nullptr, 0, 0, 0},
        QueryCase{"Unbound", NAVGET_IS_UNBOUND, 0, nullptr, 0, 0, 0},
        QueryCase{"TimeDisplay", NAVGET_TIME_DISPLAY_STATE, 0, nullptr, 0, 1, 0},
        QueryCase{"AudioStreams", NAVGET_NUMBER_OF_AUDIO_STREAMS, 0, nullptr, 0, 1, 0},
        QueryCase{"AudioStream", NAVGET_SELECTED_AUDIO_STREAM, 0, nullptr, 0, 1, 0},
        QueryCase{"Titles", NAVGET_NUMBER_OF_TITLES, 0, nullptr, 0, 0, 4},
        QueryCase{"Location", NAVGET_LOCATION, 0, nullptr, 0, 0, 4},
        QueryCase{"PlaybackInfo", NAVGET_PLAYBACK_INFO, 0, nullptr, 0, 0, 4},
        QueryCase{"BeyondTheTable", NAVGET_CHAR_SET_CODE, 0, nullptr, 0, 0, 4}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CddaAdapter, TotalPlayTimeAddsTheCallersBaseValue) {
    cMediaNav_CDDA* nav = Build();
    // One scripted answer serves all three queries below: 6 plus the base of 100 gives 106 for
    // modes 5 and 4, and mode 2 gives the bare 6.
    navcalls::Answer("CddaAppGetPlayTime", 6);
    u32 base = 100, out = 0;
    EXPECT_EQ(nav->NavGet(NAVGET_PLAY_TIME, &out, &base, 5), 0u);
    EXPECT_EQ(out, 106u);
    EXPECT_EQ(nav->NavGet(NAVGET_PLAY_TIME, &out, &base, 4), 0u);
    EXPECT_EQ(out, 106u);
    // Other modes ignore it.
    EXPECT_EQ(nav->NavGet(NAVGET_PLAY_TIME, &out, &base, 2), 0u);
    EXPECT_EQ(out, 6u);
    // Named picks out this one call, so the construction calls still in the record do not matter
    // and no Clear is needed.
    EXPECT_EQ(navcalls::Named("CddaAppGetPlayTime"),
              (std::vector<Call>{
                  {"CddaAppGetPlayTime", {1}}, {"CddaAppGetPlayTime", {3}}, {"CddaAppGetPlayTime", {2}}}));
    delete nav;
}

TEST_F(CddaAdapter, CdTextPassesTheRequestAndBufferAndItsResultIsTheValue) {
    cMediaNav_CDDA* nav = Build();
    navcalls::Clear();
    // The request travels as an address in NavGet's integer parameter, while the buffer takes the
    // pointer argument that play time uses for its base value.
    const u32 request[2] = {0x80, 2};
    char buffer[2050] = {};
    u32 out = 0;
    navcalls::Answer("CddaAppGetCDText", -1);
    EXPECT_EQ(nav->NavGet(NAVGET_CD_TEXT, &out, buffer, reinterpret_cast<uintptr_t>(request)), 0u);
    // The navigator's -1 comes out as an unsigned value while NavGet still returns 0, so a failed
    // text request shows only in the output and not in the return code.
    EXPECT_EQ(out, 0xFFFFFFFFu);
    // The double records the two words read through the request pointer, but only the address of
    // the buffer, so the buffer's contents are not checked here.
    EXPECT_EQ(navcalls::Calls(),
              (std::vector<Call>{
                  {"CddaAppGetCDText", {0x80, 2, static_cast<u64>(reinterpret_cast<uintptr_t>(buffer))}}}));
    delete nav;
}

}  // namespace
