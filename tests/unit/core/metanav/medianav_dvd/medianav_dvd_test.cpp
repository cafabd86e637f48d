// The DVD adapter between the engine object and the DVD-Video navigator: its
// construction steps and what each failure leaves, the auto-play start, and
// the settings and queries whose answers it shapes itself. The reader, engine
// and navigator calls are recorded and scripted (nav_engine_calls.h), so no
// disc or decoder is needed.
#include "core/metanav/adapters/medianav_dvd.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "adapter_doubles.h"
#include "cPEStreamMessage.h"
#include "core/dvd/vm/dvd_regs.h"
#include "core/metanav/engine/metanav.h"
#include "recorders/log_capture.h"
#include "doubles/nav_engine_calls.h"
#include "usrapi/usrapi.h"

namespace {

using navcalls::Call;
using Names = std::vector<std::string>;

// Both texts are matched as substrings of the captured log, doubled word included, so they change
// only together with the adapter's own log lines.
constexpr const char* kNotImplementedGet =
    "src/core/metanav/medianav_dvd::NavGet NavGet Command Not Implemented!";
constexpr const char* kNotImplementedSet =
    "src/core/metanav/medianav_dvd::NavSet NavSet Command Not Implemented!";

// Keeps recording on from before the adapter is built until the test is over. Each test makes its
// adapter with Build() and deletes it in its own body, so that the destructor's calls are still
// recorded and can be checked, and do not reach a real reader, engine or navigator with the
// address of a plain integer as a handle.
class DvdAdapter : public ::testing::Test {
protected:
    // Must come before Build(), because the constructor already calls the reader, the engine and
    // the navigator.
    void SetUp() override { navcalls::Record(); }
    void TearDown() override {
        navcalls::PassThrough();
        // Zero disarms the failure. An armed size that no allocation has used up would otherwise
        // fail the first allocation of that size in a later test.
        FailNextAllocationOf(0);
    }

    // Handles the recorded calls never look behind.
    cMediaNav_DVD* Build() { return new cMediaNav_DVD(&loader_, &dr_, &pe_); }
    // The address the reader and the engine must both be given.
    static u64 ReaderStream() {
        return static_cast<u64>(reinterpret_cast<uintptr_t>(cMediaNav::m_DataStreamLowBitrate[0].stream));
    }

    LogCapture log_;

private:
    int loader_ = 0, dr_ = 0, pe_ = 0;
};

// ---- construction ----

struct StepCase {
    const char* name;
    const char* failingCall;  // null: nothing fails
    const char* line;
    // Counts the failing call too: DRIdentifyType is second in the sequence, so its row says 2.
    size_t callsMade;  // of the full sequence below, up to the failing call
    Names undone;      // what the destruction gives back before hiding the video
};

// The construction's calls with their arguments, in order.
std::vector<Call> FullConstruction(u64 stream) {
    // The same stream address goes to the reader and to the engine. DvdAppInitialize is recorded
    // without its arguments, so the handles passed to it are not compared here.
    return {{"PEiStreamCtrlConfigure", {5, 1}},
            {"DRIdentifyType", {3}},
            {"DRAttachStream", {0, stream}},
            {"DRQueueControl", {0, 0}},
            {"PEiStreamCtrlAttachInputStream", {0, stream}},
            {"PEiStreamCtrlDemuxAddVideoPS", {0xE0, 0xFFFFFFFF, 0, 0, 1, 0}},
            {"DvdAppInitialize", {}}};
}

class DvdAdapterSteps : public DvdAdapter, public ::testing::WithParamInterface<StepCase> {};

// One failing call ends the construction, and the destructor gives the reader back only as far as
// it was taken. With DRQueueControl answering -1 the first four calls are seen, and the deletion
// makes DRDetachStream and DRReset before the two closing calls. With DRAttachStream failing
// nothing is attached, so DRReset stands alone before them.
TEST_P(DvdAdapterSteps, StopAtTheFirstFailureAndTheDestructionGivesBackTheReader) {
    const StepCase c = GetParam();
    // Scripted before Build(), as the failing call is made inside the constructor.
    if (c.failingCall) navcalls::Answer(c.failingCall, -1);
    cMediaNav_DVD* nav = Build();
    ASSERT_NE(nav, nullptr);
    const u64 stream = ReaderStream();
    // The constructor cannot return a failure: the object exists either way, and IsAlive() tells
    // whether its construction succeeded.
    EXPECT_EQ(nav->IsAlive(), c.failingCall ? 0u : 1u);
    if (c.line) {
        EXPECT_TRUE(log_.contains(c.line)) << log_.text();
    }
    const std::vector<Call> all = FullConstruction(stream);
    // The recorded list must equal a prefix of the full sequence, so a call made after the
    // failure, left out or out of order shows up as well.
    EXPECT_EQ(navcalls::Calls(),
              std::vector<Call>(all.begin(), all.begin() + static_cast<long>(c.callsMade)));

    navcalls::Clear();
    delete nav;
    Names expect = c.undone;
    for (const char* name : {"PEiConfigureSetVideoPlaneVisible", "PEiStreamCtrlReset"})
        expect.push_back(name);
    EXPECT_EQ(navcalls::Names(), expect);
    EXPECT_EQ(navcalls::Named("PEiConfigureSetVideoPlaneVisible"),
              (std::vector<Call>{{"PEiConfigureSetVideoPlaneVisible", {1, 0}}}));
}

// The base's failure (no reader streams) comes before any call: the first row
// fails the first low-bit-rate message block instead of a call.
INSTANTIATE_TEST_SUITE_P(
    Steps, DvdAdapterSteps,
    ::testing::Values(
        StepCase{"AllSucceed", nullptr, nullptr, 7, {}},
        StepCase{"Configure", "PEiStreamCtrlConfigure", "PEiStreamCtrlConfigure FAILED", 1, {}},
        StepCase{"Identify", "DRIdentifyType", "DvdAppInitialize() - DRIdentifyType FAILED", 2, {}},
        StepCase{
            "Attach", "DRAttachStream", "DvdAppInitialize() - Could not attach stream to DR", 3, {"DRReset"}},
        StepCase{"Queue",
                 "DRQueueControl",
                 "DvdAppInitialize() - Could not enable DR play queue",
                 4,
                 {"DRDetachStream", "DRReset"}},
        StepCase{"Input",
                 "PEiStreamCtrlAttachInputStream",
                 "PEiStreamCtrlAttachInputStream FAILED",
                 5,
                 {"DRDetachStream", "DRReset"}},
        StepCase{"Video",
                 "PEiStreamCtrlDemuxAddVideoPS",
                 "PEiStreamCtrlDemuxAddVideoPS FAILED",
                 6,
                 {"DRDetachStream", "DRReset"}},
        // The navigator's own start gives the reader back when it fails.
        StepCase{
            "Navigator", "DvdAppInitialize", "cMetaNav::StartDVDNav: Could not initialize DVD nav!", 7, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The failure is matched on the exact size of the block, depth times message size. If the base
// asked for its first block in another size, the failure would stay armed, the construction would
// go on and IsAlive() would answer 1.
TEST_F(DvdAdapter, WithoutReaderStreamsItMakesNoCallAndIsNotAlive) {
    FailNextAllocationOf(cMediaNav::kLowBitrateDepth * kStreamMessageSize);
    cMediaNav_DVD* nav = Build();
    ASSERT_NE(nav, nullptr);
    EXPECT_EQ(nav->IsAlive(), 0u);
    EXPECT_TRUE(log_.contains("COULD NOT CREATE STREAMS")) << log_.text();
    EXPECT_TRUE(navcalls::Calls().empty());
    delete nav;
}

// A failing first call must not keep the second from being made. The scripted answer is 1, not -1
// as in the step table: a positive result counts as a failure too.
TEST_F(DvdAdapter, FailuresOfTheDestructionsCallsAreLoggedAndBothAreMade) {
    cMediaNav_DVD* nav = Build();
    navcalls::Clear();
    navcalls::Answer("PEiConfigureSetVideoPlaneVisible", 1);
    navcalls::Answer("PEiStreamCtrlReset", 1);
    delete nav;
    EXPECT_EQ(navcalls::Names(), (Names{"PEiConfigureSetVideoPlaneVisible", "PEiStreamCtrlReset"}));
    EXPECT_TRUE(log_.contains("PEiConfigureSetVideoPlaneVisible() -- FAILED")) << log_.text();
    EXPECT_TRUE(log_.contains("PEiStreamCtrlReset() -- FAILED")) << log_.text();
}

// ---- the engine object's start with a failing construction ----

class DvdStartFailure : public DvdAdapter, public ::testing::WithParamInterface<StepCase> {
protected:
    void SetUp() override {
        DvdAdapter::SetUp();
        ASSERT_EQ(UsrInitialize(), 0);
        ASSERT_EQ(UsrRegisterCallback(&DvdStartFailure::OnEvent, this), 0);
        engine_ = new cMetaNav();
        cMetaNav::m_PE = &pe_;
        engine_->m_hDR = &dr_;
        // Auto-play is on, so a missing DvdAppStartNav comes from the failed construction and not
        // from the setting.
        engine_->m_OptiAutoPlay = 1;
    }
    void TearDown() override {
        // m_PE is static and would outlive the fixture with a dangling address. Both handles are
        // cleared before the deletion, so the engine's destructor finds none of the fixture's
        // integers.
        cMetaNav::m_PE = nullptr;
        engine_->m_hDR = nullptr;
        delete engine_;
        (void)UsrUninitialize();
        DvdAdapter::TearDown();
    }
    static i32 OnEvent(ZEBU_STATUS_EVENT* event, void* self) {
        static_cast<DvdStartFailure*>(self)->events_.push_back(*event);
        return 0;
    }

    cMetaNav* engine_ = nullptr;
    std::vector<ZEBU_STATUS_EVENT> events_;
    // Own integers, because those of DvdAdapter are private to it.
    int pe_ = 0, dr_ = 0;
};

// Starts with a medium other than the disc, so that p2 shows the event carries the medium given to
// LocalStartNav(). The failed start answers 1 and leaves no adapter and no active format behind.
TEST_P(DvdStartFailure, FailsTheStartWithEvent14AndStopsWhatWasBuilt) {
    const StepCase c = GetParam();
    navcalls::Answer(c.failingCall, -1);
    EXPECT_EQ(engine_->LocalStartNav(MEDIA_FORMAT_DVD_V, nullptr, MEDIUM_USB_A, 0), 1u);
    EXPECT_TRUE(log_.contains(c.line)) << log_.text();
    EXPECT_EQ(engine_->m_MediaNav.load(), nullptr);
    EXPECT_EQ(engine_->m_ActiveFormat.load(), MEDIA_FORMAT_NOTHING_FOUND);
    ASSERT_EQ(events_.size(), 1u);
    EXPECT_EQ(events_[0].type, u32{USR_EVENT_MEDIUM_FORMATS});
    EXPECT_EQ(events_[0].p1, uintptr_t{0xFFFFFFFF});
    EXPECT_EQ(events_[0].p2, uintptr_t{MEDIUM_USB_A});
    // Not alive: no settings, no start; the navigator is told to stop all the same.
    EXPECT_TRUE(navcalls::Named("DvdAppStartNav").empty());
    EXPECT_EQ(navcalls::Named("DvdAppUnInitialize").size(), 1u);
}

// Lines are matched as substrings. This suite reads neither callsMade nor undone, hence 0 and an
// empty list; and it has no row without a failure, because the test scripts failingCall
// unconditionally.
INSTANTIATE_TEST_SUITE_P(
    Steps, DvdStartFailure,
    ::testing::Values(
        StepCase{"Configure", "PEiStreamCtrlConfigure", "PEiStreamCtrlConfigure FAILED", 0, {}},
        StepCase{"Identify", "DRIdentifyType", "DRIdentifyType FAILED", 0, {}},
        StepCase{"Attach", "DRAttachStream", "Could not attach stream to DR", 0, {}},
        StepCase{"Queue", "DRQueueControl", "Could not enable DR play queue", 0, {}},
        StepCase{"Input", "PEiStreamCtrlAttachInputStream", "PEiStreamCtrlAttachInputStream FAILED", 0, {}},
        StepCase{"Video", "PEiStreamCtrlDemuxAddVideoPS", "PEiStreamCtrlDemuxAddVideoPS FAILED", 0, {}},
        StepCase{"Navigator", "DvdAppInitialize", "Could not initialize DVD nav!", 0, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- auto-play ----

struct AutoPlayCase {
    const char* name;
    std::vector<u32> flags;  // NavSet 15 values, in order
    bool starts;
};

class DvdAutoPlay : public DvdAdapter, public ::testing::WithParamInterface<AutoPlayCase> {};

// Each NavSet overwrites the one before, and a nonzero value means on: {1, 0} ends on 0 and makes
// no call, {7} starts like {1}. NavStart() answers 0 in either case, so its result does not tell
// whether the navigator was started.
TEST_P(DvdAutoPlay, StartsTheNavigatorOnlyWhenTheLastFlagIsSet) {
    const AutoPlayCase c = GetParam();
    cMediaNav_DVD* nav = Build();
    for (u32 flag : c.flags) EXPECT_EQ(nav->NavSet(NAVSET_AUTO_PLAY, flag, nullptr), 0u);
    navcalls::Clear();
    EXPECT_EQ(nav->NavStart(), 0u);
    EXPECT_EQ(navcalls::Names(), c.starts ? Names{"DvdAppStartNav"} : Names{});
    // A failing post of the start message is not the start's failure.
    navcalls::Answer("DvdAppStartNav", -1);
    EXPECT_EQ(nav->NavStart(), 0u);
    delete nav;
}

INSTANTIATE_TEST_SUITE_P(Flags, DvdAutoPlay,
                         ::testing::Values(AutoPlayCase{"NeverSet", {}, false},
                                           AutoPlayCase{"Cleared", {0}, false},
                                           AutoPlayCase{"Set", {1}, true},
                                           AutoPlayCase{"AnyNonZero", {7}, true},
                                           AutoPlayCase{"SetThenCleared", {1, 0}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- commands and stop ----

TEST_F(DvdAdapter, CommandsGoToTheNavigatorUnchangedAndItsRefusalIsAFailure) {
    cMediaNav_DVD* nav = Build();
    navcalls::Clear();
    // Its own address serves as a full pointer-sized value, so a parameter cut to 32 bits on the
    // way would fail the comparison below where addresses are wider.
    const uintptr_t location = reinterpret_cast<uintptr_t>(&location);  // a play location carries an address
    EXPECT_EQ(nav->NavCommandHandler(ZEBU_COMMAND_PLAY_LOCATION, location), 0u);
    EXPECT_EQ(nav->NavCommandHandler(ZEBU_COMMAND_MEDIA_DIALOG_REFUSE, 3), 0u);  // the navigator decides
    EXPECT_FALSE(log_.contains("Failure sending DVD command"));
    navcalls::Answer("DvdAppCommandHandler", -1);
    EXPECT_EQ(nav->NavCommandHandler(ZEBU_COMMAND_NEXT_CHAPTER, 0), 1u);
    EXPECT_TRUE(log_.contains("cMetaNav::CommandHandler: Failure sending DVD command"));
    EXPECT_EQ(navcalls::Calls(),
              (std::vector<Call>{{"DvdAppCommandHandler", {ZEBU_COMMAND_PLAY_LOCATION, location}},
                                 {"DvdAppCommandHandler", {ZEBU_COMMAND_MEDIA_DIALOG_REFUSE, 3}},
                                 {"DvdAppCommandHandler", {ZEBU_COMMAND_NEXT_CHAPTER, 0}}}));
    navcalls::Clear();
    EXPECT_EQ(nav->NavStop(), 0u);
    EXPECT_EQ(navcalls::Names(), Names{"DvdAppUnInitialize"});
    delete nav;
}

// ---- settings ----

TEST_F(DvdAdapter, TheParentalLevelOffReachesTheNavigatorAs15) {
    cMediaNav_DVD* nav = Build();
    struct Row {
        // 31 is 0x1F, with the low four bits set, so it arrives as 15, as does 0x10F. 0x104 has
        // them at 4 and keeps its low byte, 4.
        u32 host;
        u8 navigator;
    };
    // The low four bits all set mean off, whatever the rest; else the low byte.
    for (const Row r :
         {Row{255, 15}, Row{15, 15}, Row{31, 15}, Row{0x10F, 15}, Row{3, 3}, Row{8, 8}, Row{0x104, 4}}) {
        // No row expects 1, so a setting that never arrived would be noticed.
        dvd_system_params.parental_level = 1;
        EXPECT_EQ(nav->NavSet(NAVSET_PARENTAL_LEVEL, r.host, nullptr), 0u);
        EXPECT_EQ(dvd_system_params.parental_level, r.navigator) << r.host;
    }
    delete nav;
}

TEST_F(DvdAdapter, SettingsItDoesNotTakeAreLoggedAndAnswered0) {
    cMediaNav_DVD* nav = Build();
    // Compared afterwards, to show that ignored settings change none of the navigator's parameters
    // even though they are answered 0.
    const DVD_SYSTEM_PARAMS before = dvd_system_params;
    for (u32 id : {7u, 10u, 13u, 14u, 16u, 23u, 99u}) {
        // Without clearing, the first id's line would satisfy the check for the rest.
        log_.clear();
        EXPECT_EQ(nav->NavSet(static_cast<_tagNAVSET>(id), 1, nullptr), 0u) << id;
        EXPECT_TRUE(log_.contains(kNotImplementedSet)) << id << log_.text();
    }
    EXPECT_EQ(std::memcmp(&before, &dvd_system_params, sizeof before), 0);
    delete nav;
}

// ---- queries ----

TEST_F(DvdAdapter, QueriesItDoesNotAnswerGive4AndOut0) {
    cMediaNav_DVD* nav = Build();
    std::vector<u32> ids{4, 12, 13, 16, 18, 19, 20, 22, 32, 34};
    for (u32 id = 36; id <= 90; ++id) ids.push_back(id);
    for (u32 id : ids) {
        log_.clear();
        // A value none of these queries should produce, to tell an output set to 0 from one left
        // alone.
        u32 out = 0xDEADBEEF;
        EXPECT_EQ(nav->NavGet(static_cast<_tagNAVGET>(id), &out, nullptr, 0), u32{NAVGET_NOT_ANSWERED}) << id;
        EXPECT_EQ(out, 0u) << id;
        EXPECT_TRUE(log_.contains(kNotImplementedGet)) << id;
    }
    // Answered ones are not logged so.
    log_.clear();
    u32 out = 7;
    EXPECT_EQ(nav->NavGet(NAVGET_TIME_DISPLAY_STATE, &out, nullptr, 0), u32{NAVGET_OK});
    EXPECT_EQ(out, 1u);
    EXPECT_EQ(nav->NavGet(NAVGET_IS_UNBOUND, &out, nullptr, 0), u32{NAVGET_OK});
    EXPECT_EQ(out, 0u);
    EXPECT_FALSE(log_.contains("Not Implemented"));
    delete nav;
}

// Only 0 and 1 are results in their own right: 1 means nothing to report and is not logged. The
// other rows, the positive 2 included, become NAVGET_FAILED with a log line.
TEST_F(DvdAdapter, TheLocationQueryTurnsTheNavigatorsResultIntoTheEnginesCode) {
    cMediaNav_DVD* nav = Build();
    struct Row {
        i32 navigator;
        u32 code;
        bool logged;
    };
    u8 record[176] = {};
    for (const Row r :
         {Row{0, NAVGET_OK, false}, Row{1, NAVGET_NOTHING_TO_REPORT, false}, Row{-1, NAVGET_FAILED, true},
          Row{-3, NAVGET_FAILED, true}, Row{2, NAVGET_FAILED, true}}) {
        log_.clear();
        navcalls::Clear();
        navcalls::Answer("DvdAppGetLocation", r.navigator);
        u32 out = 0xDEADBEEF;
        EXPECT_EQ(nav->NavGet(NAVGET_LOCATION, &out, record, sizeof record), r.code) << r.navigator;
        // The output is cleared in each case, success included; the location itself belongs in the
        // caller's record.
        EXPECT_EQ(out, 0u) << r.navigator;
        EXPECT_EQ(log_.contains("cMetaNav::GetLocation -- failed to get location from dvd nav!"), r.logged)
            << r.navigator;
        EXPECT_EQ(navcalls::Calls(), (std::vector<Call>{{"DvdAppGetLocation", {sizeof record}}}));
    }
    delete nav;
}

}  // namespace
