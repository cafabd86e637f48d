// The DVD-VR adapter between the engine object and the DVD-VR navigator: its
// construction steps and what each failure leaves for the next start, the
// start and stop, the host commands it translates and the results it turns
// into refusals, the settings, and the queries whose answers it shapes. The
// reader's and engine's calls are recorded, the navigator's scripted
// (vrm_adapter_doubles.cpp).
#include "core/metanav/adapters/medianav_vrm.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/metanav/facade/metanav_facade_types.h"
#include "doubles/nav_engine_calls.h"
#include "recorders/log_capture.h"
#include "vrm_adapter_doubles.h"

namespace {

using navcalls::Call;
using Names = std::vector<std::string>;
using Commands = std::vector<std::pair<u32, u32>>;

u64 Word(const void* p) { return static_cast<u64>(reinterpret_cast<uintptr_t>(p)); }
// Entry 0 feeds the main input and entry 1 the secondary one. The engine and the reader are both
// given this pointer.
u64 Stream(int i) { return Word(cMediaNav::m_DataStreamLowBitrate[i].stream); }

// gVrm is a global holding both the navigator's script and what it was sent, so it is reset before
// each test; otherwise answers and commands of one test would carry over into the next.
class VrmAdapter : public ::testing::Test {
protected:
    void SetUp() override {
        gVrm = {};
        navcalls::Record();
    }
    void TearDown() override { navcalls::PassThrough(); }

    // Returns a working adapter with the reader and engine calls of its construction dropped, so a
    // test sees only what it causes itself.
    std::unique_ptr<cMediaNav_VRM> Built() {
        auto nav = std::make_unique<cMediaNav_VRM>(&loader_, &dr_, &pe_);
        navcalls::Clear();
        return nav;
    }
    // For queries expected to succeed: a result other than 0 fails the test here, and a value the
    // adapter never wrote comes back as 0xDEAD. Refused queries call NavGet directly. Note that
    // the parameter comes before the argument here, the reverse of NavGet.
    static u32 Get(cMediaNav_VRM& nav, _tagNAVGET id, uintptr_t parameter = 0, void* argument = nullptr) {
        u32 out = 0xDEAD;
        const u32 code = nav.NavGet(id, &out, argument, parameter);
        EXPECT_EQ(code, 0u) << id;
        return out;
    }

    LogCapture log_;

private:
    int loader_ = 0, dr_ = 0, pe_ = 0;
};

// ---- construction and shut-down ----

TEST_F(VrmAdapter, AFullConstructionSetsUpTwoInputsAndStartsTheNavigatorPlayingAll) {
    int dr = 0, pe = 0;
    // The loader handle may be null: the construction still completes.
    cMediaNav_VRM nav(nullptr, &dr, &pe);
    EXPECT_EQ(nav.IsAlive(), 1u);
    // For both inputs the engine is attached before the reader, and the main input is complete
    // before the secondary one begins.
    EXPECT_EQ(navcalls::Calls(), (std::vector<Call>{{"PEiStreamCtrlConfigure", {6, 1}},
                                                    {"DRIdentifyType", {4}},
                                                    {"PEiStreamCtrlAttachInputStream", {0, Stream(0)}},
                                                    {"DRAttachStream", {0, Stream(0)}},
                                                    {"PEiStreamCtrlAttachInputStream", {1, Stream(1)}},
                                                    {"DRAttachStream", {1, Stream(1)}}}));
    // The navigator is started by the constructor itself; no NavStart has been called at this
    // point.
    EXPECT_EQ(gVrm.startParams, (std::array<u32, 3>{1, 1, 0}));
}

TEST_F(VrmAdapter, EachFailingStepLeavesTheAdapterNotAliveAndItsShutDownFreesReaderAndEngine) {
    struct Case {
        const char* failing;
        const char* line;
        Names shutdown;
    };
    // Only the last case detaches, because only there were both inputs attached before the
    // failure. The script answers by name, so in the two attachment cases it is the main input's
    // call, the first of the pair, that fails. The two resets come in every case, even when the
    // engine was never configured.
    const std::vector<Case> cases{
        {"PEiStreamCtrlConfigure", "Failed to configure the PE for VRM", {"DRReset", "PEiStreamCtrlReset"}},
        {"DRIdentifyType", "Failed to configure the DR for VRM", {"DRReset", "PEiStreamCtrlReset"}},
        {"PEiStreamCtrlAttachInputStream",
         "Failed to attach the main input stream to the PE",
         {"DRReset", "PEiStreamCtrlReset"}},
        {"DRAttachStream",
         "Failed to attach the main input stream to the DR",
         {"DRReset", "PEiStreamCtrlReset"}},
        {"VrmAppInitialize",
         "Failed to initialize the VRM application",
         {"DRDetachStream", "DRDetachStream", "DRReset", "PEiStreamCtrlReset"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failing);
        gVrm = {};
        // Starts each round with a fresh script, so that the failure set for the previous case
        // does not hit this one as well.
        navcalls::Record();
        log_.clear();
        // The navigator has its own script in gVrm, so its failure is set there and not through
        // navcalls.
        if (std::string(c.failing) == "VrmAppInitialize")
            gVrm.initResult = 2;
        else
            navcalls::Answer(c.failing, 7);
        int dr = 0, pe = 0;
        auto nav = std::make_unique<cMediaNav_VRM>(nullptr, &dr, &pe);
        EXPECT_EQ(nav->IsAlive(), 0u);
        EXPECT_TRUE(log_.contains(std::string("cMediaNav_VRM::cMediaNav_VRM(): *** ERROR - ") + c.line));
        EXPECT_TRUE(log_.contains("cMediaNav_VRM::cMediaNav_VRM(): Shutting down all streams due to error"));
        navcalls::Record();  // the destruction's calls succeed
        nav.reset();
        // The plane is hidden first, whatever the construction had reached.
        Names expected{"PEiConfigureSetVideoPlaneVisible"};
        expected.insert(expected.end(), c.shutdown.begin(), c.shutdown.end());
        EXPECT_EQ(navcalls::Names(), expected);
    }
}

TEST_F(VrmAdapter, TheShutDownDetachesTheSecondaryStreamFirstAndResetsEvenAfterAFailure) {
    auto nav = Built();
    // Both detach calls fail. The second is still tried and both resets still follow, so one
    // failure does not leave the reader or the engine occupied.
    navcalls::Answer("DRDetachStream", 7);
    nav.reset();
    EXPECT_EQ(navcalls::Calls(), (std::vector<Call>{{"PEiConfigureSetVideoPlaneVisible", {1, 0}},
                                                    {"DRDetachStream", {1}},
                                                    {"DRDetachStream", {0}},
                                                    {"DRReset", {}},
                                                    {"PEiStreamCtrlReset", {}}}));
    EXPECT_TRUE(
        log_.contains("cMediaNav_VRM::~cMediaNav_VRM(): *** ERROR - Failed to shut down all streams"));
}

// ---- start, stop, settings ----

TEST_F(VrmAdapter, StartWithoutAutoPlayStopsTheNavigatorTwice) {
    auto nav = Built();
    EXPECT_EQ(nav->NavStart(), 0u);
    // Operation 15 is the stop, the same one the menu command sends during playback. The
    // constructor has already begun playback, so a start without auto-play has to end it; with
    // auto-play set, NavStart has nothing to send.
    EXPECT_EQ(gVrm.commands, (Commands{{15, 0}, {15, 0}}));
    gVrm.commands.clear();
    EXPECT_EQ(nav->NavSet(NAVSET_AUTO_PLAY, 1, nullptr), 0u);
    EXPECT_EQ(nav->NavStart(), 0u);
    EXPECT_TRUE(gVrm.commands.empty());
}

TEST_F(VrmAdapter, StopUninitialisesAndReportsAFailure) {
    auto nav = Built();
    EXPECT_EQ(nav->NavStop(), 0u);
    // The second NavStop asks the navigator again instead of remembering the first, which is how
    // the scripted failure comes to light.
    gVrm.uninitResult = 1;
    EXPECT_EQ(nav->NavStop(), 1u);
    EXPECT_TRUE(
        log_.contains("cMediaNav_VRM::NavStop(): *** ERROR - Failed to uninitialize the VRM application"));
}

TEST_F(VrmAdapter, TheTwoPreferencesAreLoggedAndPassedOn) {
    auto nav = Built();
    EXPECT_EQ(nav->NavSet(NAVSET_ORIGINAL_AUDIO, 1, nullptr), 0u);
    EXPECT_EQ(nav->NavSet(NAVSET_TEMP_ERASED_CELLS, 0, nullptr), 0u);
    EXPECT_EQ(nav->NavSet(NAVSET_AUDIO_LANGUAGE, 1, nullptr), 4u);
    // One entry in each list: the refused language setting reached neither of them.
    EXPECT_EQ(gVrm.originalAudioSet, (std::vector<u32>{1}));
    EXPECT_EQ(gVrm.erasedCellsSet, (std::vector<u32>{0}));
    EXPECT_TRUE(log_.contains("cMediaNav_VRM::NavSet: NAVSET_ORIGINAL_AUDIO cmd (17)"));
    EXPECT_TRUE(log_.contains("cMediaNav_VRM::NavSet: NAVSET_PLAYBACK_NORMAL_CELL cmd (18)"));
}

// ---- commands ----

TEST_F(VrmAdapter, HostCommandsBecomeTheNavigatorsOperations) {
    // The state is the navigator's at the moment of the command, since some translations depend on
    // it. The pair sent is the navigator's operation and its parameter.
    struct Case {
        const char* name;
        u32 command;
        u32 parameter;
        u32 state;
        std::pair<u32, u32> sent;
    };
    // Operation 28 stands in wherever nothing is to be done. A scan rate is passed on only if it
    // is a known one, otherwise as 0: 4000 stays, 3000 and 62 become 0. Backward rates are
    // negated, so 2000 is sent as -2000. Packed parameters go on whole: 2 | 3 << 8 is 2 + 768 =
    // 770 on both sides. The menu stops only in state 2; in state 3 it does nothing.
    const std::vector<Case> cases{
        {"pause on", ZEBU_COMMAND_PAUSE_ON, 0, 2, {17, 0}},
        {"play", ZEBU_COMMAND_PLAY, 0, 2, {0, 0}},
        {"forward 3000 is no rate", ZEBU_COMMAND_FWD_PLAY, 3000, 2, {12, 0}},
        {"forward 4000", ZEBU_COMMAND_FWD_PLAY, 4000, 2, {12, 4000}},
        {"backward 2000", ZEBU_COMMAND_BWD_PLAY, 2000, 2, {13, static_cast<u32>(-2000)}},
        {"backward 62 is no rate", ZEBU_COMMAND_BWD_PLAY, 62, 2, {13, 0}},
        // Negated in 64 bits: the lowest 32-bit word has no 32-bit negation.
        {"backward with the lowest word", ZEBU_COMMAND_BWD_PLAY, 0x80000000u, 2, {13, 0}},
        {"step", ZEBU_COMMAND_PAUSE_TOGGLE, 0, 2, {12, 1}},
        {"step back", ZEBU_COMMAND_STEP_BACKWARD, 0, 2, {13, 0xFFFFFFFF}},
        {"repeat off", ZEBU_COMMAND_REPEAT, 0, 2, {27, 0}},
        {"repeat all", ZEBU_COMMAND_REPEAT, 1, 2, {24, 1}},
        {"repeat program", ZEBU_COMMAND_REPEAT, 2, 2, {22, 2}},
        {"repeat playlist", ZEBU_COMMAND_REPEAT, 3, 2, {23, 3}},
        {"repeat entry point", ZEBU_COMMAND_REPEAT, 4, 2, {25, 4}},
        {"A-B", ZEBU_COMMAND_REPEAT, 5, 2, {26, 5}},
        {"6 acts as 5", ZEBU_COMMAND_REPEAT, 6, 2, {26, 6}},
        {"repeat 7 does nothing", ZEBU_COMMAND_REPEAT, 7, 2, {28, 7}},
        {"audio", ZEBU_COMMAND_AUDIO_STREAM, 2, 2, {19, 2}},
        {"menu while playing stops", ZEBU_COMMAND_MENU, 0, 2, {15, 0}},
        {"menu while paused", ZEBU_COMMAND_MENU, 0, 3, {28, 0}},
        {"program from an entry point", ZEBU_COMMAND_PLAY_PROGRAM_FROM_ENTRY, 2 | 3 << 8, 2, {5, 2 | 3 << 8}},
        {"playlist at a time", ZEBU_COMMAND_PLAY_PLAYLIST_FROM_TIME, 1 | 60 << 8, 2, {4, 1 | 60 << 8}},
        {"subtitles on", ZEBU_COMMAND_SUBTITLE_DISPLAY, 1, 2, {20, 1}},
        {"subtitles off", ZEBU_COMMAND_SUBTITLE_DISPLAY, 2, 2, {21, 2}},
        {"resume", ZEBU_COMMAND_RESUME, 0, 1, {16, 0}},
        {"still off", ZEBU_COMMAND_STILL_OFF, 0, 2, {14, 0}},
        {"all programs in INIT", ZEBU_COMMAND_PLAY_PROGRAMS, 0, 0, {0, 0}},
        {"all programs later", ZEBU_COMMAND_PLAY_PROGRAMS, 0, 2, {28, 0}},
        {"a command it does not know", ZEBU_COMMAND_ANGLE, 2, 2, {28, 2}},
    };
    auto nav = Built();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gVrm.commands.clear();
        gVrm.state = c.state;
        EXPECT_EQ(nav->NavCommandHandler(static_cast<ZEBU_COMMAND>(c.command), c.parameter), 0u);
        // Exactly one operation goes out for each command, and the result is 0 even for those that
        // could not be translated.
        EXPECT_EQ(gVrm.commands, (Commands{c.sent}));
    }
    EXPECT_TRUE(log_.contains("unknown ulInfo value in REPEAT COMMAND (7)"));
    EXPECT_TRUE(log_.contains("wrong nav status in PGPlay COMMAND"));
    EXPECT_TRUE(log_.contains("Could not translate incoming command (26)"));
}

TEST_F(VrmAdapter, RefusalsBecomeTheProhibitedEventAndOtherFailuresAreLogged) {
    auto nav = Built();
    // These three results mean that the navigator refuses the operation. Each raises the
    // prohibited event once, and the caller still gets a plain 1.
    for (u32 refusal : {3u, 4u, 5u}) {
        gVrm.commandResult = refusal;
        EXPECT_EQ(nav->NavCommandHandler(ZEBU_COMMAND_NEXT_CHAPTER, 0), 1u);
    }
    EXPECT_EQ(gVrm.prohibited, 3);
    gVrm.commandResult = 1;
    EXPECT_EQ(nav->NavCommandHandler(ZEBU_COMMAND_NEXT_CHAPTER, 0), 1u);
    // The count stays at 3, so an ordinary failure raises no event and is only logged.
    EXPECT_EQ(gVrm.prohibited, 3);
    EXPECT_TRUE(log_.contains("cMediaNav_VRM::NavCommandHandler(): *** ERROR - Failed to send VRM command"));
}

// ---- queries ----

TEST_F(VrmAdapter, TheHostStateDuringAScanFollowsItsRate) {
    auto nav = Built();
    struct Case {
        u32 state;
        i32 rate;
        u32 host;
    };
    // The rate decides only in state 4. There 125, 4000 and -2000 each have a host state of their
    // own, and -1 gives 1, the same as state 3. A rate of 1000 is unknown during a scan and gives
    // 67 with a log line, as does the unknown state 7; in state 2 the same rate is ignored.
    for (const Case c :
         {Case{0, 0, 56}, Case{1, 0, 3}, Case{2, 1000, 2}, Case{3, 0, 1}, Case{4, 125, 6}, Case{4, 4000, 8},
          Case{4, -2000, 9}, Case{4, -1, 1}, Case{4, 1000, 67}, Case{7, 0, 67}}) {
        gVrm.state = c.state;
        gVrm.rate = c.rate;
        EXPECT_EQ(Get(*nav, NAVGET_NAV_STATE), c.host) << c.state << " " << c.rate;
    }
    EXPECT_TRUE(log_.contains("cMediaNav_VRM::NavGet: *** ERROR - Unknown speed (1000)"));
    EXPECT_TRUE(log_.contains("cMediaNav_VRM::NavGet: *** ERROR - Unknown state (7)"));
}

// The time into the current entry point: 61 s 20 frames and 30 s 5 frames
// before entry point 3 at 25 frames are 92 s; 30 s 17 frames make 37 frames,
// one second and 12, rounded up to 93.
TEST_F(VrmAdapter, PlayTimeIntoTheEntryPointRoundsTheFramesOfThoseBefore) {
    auto nav = Built();
    gVrm.fps = 25;
    gVrm.info.sTime = {0, 3, 0, 0};  // 180 s
    // Indexed by entry point number, which counts from 1, so slot 0 is empty. The entries are
    // hours, minutes, seconds and frames: 1 min 1 s 20 frames and 30 s 5 frames. Their 25 frames
    // make one exact second, 61 + 30 + 1 = 92, with nothing left to round.
    gVrm.epDurations = {{}, {0, 1, 1, 20}, {0, 0, 30, 5}};
    gVrm.info.usEp = 3;
    EXPECT_EQ(Get(*nav, NAVGET_PLAY_TIME, 0), 180u - 92u);
    gVrm.epDurations[2] = {0, 0, 30, 17};
    EXPECT_EQ(Get(*nav, NAVGET_PLAY_TIME, 0), 180u - 93u);
    // Mode 2 gives the time into the program, with nothing subtracted.
    EXPECT_EQ(Get(*nav, NAVGET_PLAY_TIME, 2), 180u);
    // In the first entry point nothing lies before it, so mode 0 gives the full 180 as well.
    gVrm.info.usEp = 1;
    EXPECT_EQ(Get(*nav, NAVGET_PLAY_TIME, 0), 180u);
    // An unknown mode is not a failure: the value is 0, the result is 0 and a line is logged.
    EXPECT_EQ(Get(*nav, NAVGET_PLAY_TIME, 7), 0u);
    EXPECT_TRUE(log_.contains("cMediaNav_VRM::NavGet: PLAY TIME - Unknown TimeMode[7]"));
}

TEST_F(VrmAdapter, AnEntryPointsDurationIsABcdTimeCodeWithTheFrameRateBits) {
    auto nav = Built();
    gVrm.epCount = 2;
    gVrm.epDurations = {{}, {}, {1, 2, 3, 4}};
    tagZEBU_VRM_INFO info{1, 0, 1, 0, 2};
    // One byte each for hours, minutes, seconds and frames. The top two bits of the frame byte
    // carry the rate: frame 04 becomes C4 with both set and, at 25 frames a second, 44 with only
    // the lower one set.
    EXPECT_EQ(Get(*nav, NAVGET_ENTRYPOINT_DURATION, reinterpret_cast<uintptr_t>(&info)), 0x010203C4u);
    gVrm.fps = 25;
    EXPECT_EQ(Get(*nav, NAVGET_ENTRYPOINT_DURATION, reinterpret_cast<uintptr_t>(&info)), 0x01020344u);
    // Without entry points the whole program is entry point 0.
    gVrm.epCount = 0;
    gVrm.epAsked.clear();
    (void)Get(*nav, NAVGET_ENTRYPOINT_DURATION, reinterpret_cast<uintptr_t>(&info));
    // The caller asked for entry point 2, but the navigator is asked for 0.
    EXPECT_EQ(gVrm.epAsked, (std::vector<u16>{0}));
}

TEST_F(VrmAdapter, EntryPointCountsAndTheCurrentOneNeverAnswer0) {
    auto nav = Built();
    // Before the first entry point the navigator reports 0, which is raised to 1; a program whose
    // entry point count is 0 likewise counts as having one.
    gVrm.info.usEp = 0;
    EXPECT_EQ(Get(*nav, NAVGET_CURRENT_CHAPTER), 1u);
    tagZEBU_VRM_INFO program{1, 0, 2, 0, 0};
    gVrm.epCount = 0;
    EXPECT_EQ(Get(*nav, NAVGET_NUMBER_OF_ENTRYPOINTS, reinterpret_cast<uintptr_t>(&program)), 1u);
    gVrm.epCount = 4;
    EXPECT_EQ(Get(*nav, NAVGET_NUMBER_OF_ENTRYPOINTS, reinterpret_cast<uintptr_t>(&program)), 4u);
    // With 3 as its first member the record is refused with 1, where the same query with 1 there
    // was answered.
    tagZEBU_VRM_INFO other{3, 0, 2, 0, 0};
    u32 out = 0;
    EXPECT_EQ(nav->NavGet(NAVGET_NUMBER_OF_ENTRYPOINTS, &out, nullptr, reinterpret_cast<uintptr_t>(&other)),
              1u);
}

TEST_F(VrmAdapter, TheKindOfPlaybackMapsByMeaning) {
    auto nav = Built();
    struct Case {
        u32 mode;
        u32 host;
    };
    // The host's numbers do not follow the order of the navigator's modes, so the mapping is
    // checked value by value.
    for (const Case c :
         {Case{VRM_PII_MODE_ALL_PG, 1}, Case{VRM_PII_MODE_ONE_PG, 3}, Case{VRM_PII_MODE_PL, 2}}) {
        gVrm.info.ulMode = c.mode;
        EXPECT_EQ(Get(*nav, NAVGET_PLAYBACK_INFO), c.host) << c.mode;
    }
    gVrm.infoResult = 4;
    u32 out = 9;
    EXPECT_EQ(nav->NavGet(NAVGET_PLAYBACK_INFO, &out, nullptr, 0), 1u);
    // The 9 set beforehand is overwritten with 0, so a failed query leaves no old value behind.
    EXPECT_EQ(out, 0u);
}

// Choices count from 1: a dual-mono stream offers three.
TEST_F(VrmAdapter, TheSelectedAudioChoiceAfterADualMonoStream) {
    auto nav = Built();
    gVrm.audioCount = 6;
    // Both streams are dual mono, so choices 1 to 3 belong to stream 0 and 4 to 6 to stream 1.
    // Within a stream, mode 4 is the first choice, 1 the second and 2 the third. Stream 1 in mode
    // 2 is therefore 3 + 3 = 6, and stream 0 gives 1 for mode 4 and 2 for mode 1.
    gVrm.audio[0][1] = 1;
    gVrm.audio[1][1] = 1;
    gVrm.stream = 1;
    gVrm.mode = 2;
    EXPECT_EQ(Get(*nav, NAVGET_SELECTED_AUDIO_STREAM), 6u);
    gVrm.stream = 0;
    gVrm.mode = 4;
    EXPECT_EQ(Get(*nav, NAVGET_SELECTED_AUDIO_STREAM), 1u);
    gVrm.mode = 1;
    EXPECT_EQ(Get(*nav, NAVGET_SELECTED_AUDIO_STREAM), 2u);
}

// Neither stream dual mono: choice 1 is stream 0, 2 stream 1, no choice
// names a stream beyond the two.
TEST_F(VrmAdapter, AudioAttributesNameOnlyTheTwoStreams) {
    auto nav = Built();
    gVrm.audioCount = 2;
    // The first index is the stream; the second is 0 for the coding and 1 for the channel mode.
    // The channel mode is handed on unchanged, while the navigator's coding 4 becomes the host's
    // 2.
    gVrm.audio[0][0] = 0;
    gVrm.audio[0][1] = 2;
    gVrm.audio[1][0] = 4;
    gVrm.audio[1][1] = 6;
    tagZEBU_AUDIO_ATTR attr{};
    EXPECT_EQ(Get(*nav, NAVGET_PRIMARY_AUDIO_ATTRIBUTES, 1, &attr), 0u);
    EXPECT_EQ(attr.coding, 0u);
    EXPECT_EQ(attr.channelMode, 2u);
    EXPECT_EQ(attr.samplingFrequency, 7u);
    EXPECT_EQ(Get(*nav, NAVGET_PRIMARY_AUDIO_ATTRIBUTES, 2, &attr), 0u);
    EXPECT_EQ(attr.coding, 2u);
    EXPECT_EQ(attr.channelMode, 6u);
    // The values just outside the range on either side: choices start at 1, and two streams that
    // are not dual mono offer two.
    for (uintptr_t choice : {0u, 3u}) {
        u32 out = 0;
        EXPECT_EQ(nav->NavGet(NAVGET_PRIMARY_AUDIO_ATTRIBUTES, &out, &attr, choice), 1u) << choice;
        EXPECT_EQ(out, 2u);  // the count, as when it fails
    }
}

TEST_F(VrmAdapter, RepeatModesAndRatesAsTheHostNamesThem) {
    auto nav = Built();
    for (u32 mode = 0; mode <= 6; ++mode) {
        gVrm.repeat = mode;
        // Modes 0 to 5 move up by one, so 5 becomes 6, and the unknown mode 6 becomes 0.
        EXPECT_EQ(Get(*nav, NAVGET_REPEAT_MODE), mode <= 5 ? mode + 1 : 0u) << mode;
    }
    gVrm.rate = -8000;
    EXPECT_EQ(Get(*nav, NAVGET_PLAY_RATE), static_cast<u32>(-8000));
    // A rate the host has no name for is answered as 0, and the query still succeeds.
    gVrm.rate = 300;
    EXPECT_EQ(Get(*nav, NAVGET_PLAY_RATE), 0u);
}

TEST_F(VrmAdapter, AThumbnailOfAnotherKindAndQueriesItDoesNotKnowAreRefused) {
    auto nav = Built();
    tag_ZEBU_THUMBNAIL_INFO info{};
    info.kind = 2;
    u32 out = 0;
    EXPECT_EQ(nav->NavGet(NAVGET_REQUEST_THUMBNAIL, &out, &info, 0), 1u);
    info.kind = 0;
    EXPECT_EQ(nav->NavGet(NAVGET_REQUEST_THUMBNAIL, &out, &info, 0), 0u);
    // An unknown query leaves the caller's value as it was, unlike the Video CD adapter, which
    // sets it to 0 in the same case.
    out = 0x55;
    EXPECT_EQ(nav->NavGet(NAVGET_ACTIVE_MEDIUM, &out, nullptr, 0), 4u);
    EXPECT_EQ(out, 0x55u);
    EXPECT_TRUE(log_.contains("cMediaNav_VRM::NavGet: *** ERROR - Command not implemented (66)"));
    // A null result pointer is refused with 1 even for a query the adapter knows.
    EXPECT_EQ(nav->NavGet(NAVGET_NAV_STATE, nullptr, nullptr, 0), 1u);
}

}  // namespace
