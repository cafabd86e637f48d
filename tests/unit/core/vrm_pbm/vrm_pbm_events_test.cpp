// The navigator's status codes as the host hears them, the reader's and the
// engine's callbacks on bad or foreign input, and the dispatcher's answers
// that the host depends on (refused sources, stop notices, failed plays).
#include <gtest/gtest.h>

#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "core/vrm/pbm/src/vrm_pbm_internal.h"
#include "core/vrm/pbm/vrm_pbm.h"
#include "core/vrm/vrm_ifo.h"
#include "core/vrm/vrm_spm.h"
#include "doubles/nav_engine_calls_impl.h"
#include "fixtures/dvdvr_drive.h"
#include "pe/pe_app/pe_events.h"
#include "pe/pe_consumer/cPEConsumer.h"
#include "pe/pe_istreamctrl/pe_strm_handlers.h"
#include "recorders/log_capture.h"
#include "rigs/vrm_smm_rig.h"
#include "usrapi/usrapi.h"

namespace {

// Drives the navigator's callbacks, dispatcher and playback functions directly and compares what
// comes out on three sides: host events, engine calls and parameters in the store. HostEvents
// registers as the host and collects events under a lock, navcalls records engine and reader calls
// and can make a named one fail, and SmmRig supplies the play contexts. The small case structs
// hold table rows of inputs with their expected results. Several rows share one rig, so a loop has
// to put back the parameters an earlier row may have changed. Recording is process-wide state,
// which is why tests clear it between steps.
struct HostEvent {
    u32 type;
    uintptr_t p1;
    uintptr_t p2;
    bool operator==(const HostEvent&) const = default;
};

// The host's side of the one sender.
class HostEvents {
public:
    // EXPECT is used because the ASSERT macros return from the function, which a constructor does
    // not allow.
    HostEvents() {
        EXPECT_EQ(UsrInitialize(), 0);
        EXPECT_EQ(UsrRegisterCallback(&HostEvents::On, this), 0);
    }
    // The callback is registered with a bare pointer to this object, so it has to be removed
    // before the object is gone.
    ~HostEvents() {
        (void)UsrRemoveCallback(&HostEvents::On);
        (void)UsrUninitialize();
    }
    // Hands out a copy made under the lock, so a caller can compare it while further events
    // arrive.
    std::vector<HostEvent> events() const {
        std::lock_guard lock(m_);
        return events_;
    }

private:
    // The registered pointer comes back as self. The fields are copied out because the record
    // belongs to the sender.
    static i32 On(ZEBU_STATUS_EVENT* e, void* self) {
        auto* me = static_cast<HostEvents*>(self);
        std::lock_guard lock(me->m_);
        me->events_.push_back({e->type, e->p1, e->p2});
        return 0;
    }
    // Mutable so that the const reader above can lock it.
    mutable std::mutex m_;
    std::vector<HostEvent> events_;
};

// The code and first argument the navigator sends, with the event the host should get for them.
struct Translation {
    u32 code;
    uintptr_t p1;
    HostEvent host;
};

// The argument can choose the event as well as the code. Code 5 with 500 becomes type 6, with 1000
// or 4000 type 8, and with 1 type 11. Some arguments are reduced to a flag: code 31 with 5 arrives
// as 1, and with 0 as 0.
TEST(VrmStatusTranslation, CodesBecomeTheHostsEvents) {
    const Translation cases[] = {
        {0, 0, {2, 0, 0}},    {0, 1, {0, 2, 0}},       {0, 2, {54, 2, 0}},      {0, 5, {0, 5, 0}},
        {12, 1, {0, 2, 0}},   {5, 4000, {8, 4000, 0}}, {5, 1000, {8, 1000, 0}}, {5, 500, {6, 500, 0}},
        {5, 1, {11, 1, 0}},   {6, 1, {64, 1, 0}},      {6, 2000, {9, 2000, 0}}, {7, 6, {3, 57, 0}},
        {7, 2, {7, 2, 0}},    {7, 1, {0, 57, 0}},      {8, 0, {3, 0, 0}},       {9, 0, {3, 1, 0}},
        {10, 2, {54, 18, 0}}, {11, 0, {1, 0, 0}},      {13, 1, {23, 1, 0}},     {16, 7, {12, 1, 0}},
        {21, 0, {12, 6, 0}},  {22, 5, {12, 0, 0}},     {23, 0, {54, 61, 0}},    {27, 0, {61, 1, 0}},
        {29, 3, {76, 3, 0}},  {30, 0, {58, 5, 0}},     {30, 13, {58, 11, 0}},   {30, 3, {58, 3, 0}},
        {31, 5, {61, 1, 0}},  {31, 0, {61, 0, 0}},     {33, 0, {78, 0, 0}},     {32, 9, {77, 1, 0}},
    };
    HostEvents host;
    for (const Translation& c : cases) {
        ZEBU_STATUS_EVENT record{c.code, c.p1, 0, 0};
        EXPECT_EQ(VrmUsrSendVRMEvent(&record), 0u) << "code " << c.code << " p1 " << c.p1;
        // The record itself is rewritten: callers read the host's event back.
        EXPECT_EQ(record.type, c.host.type) << "code " << c.code << " p1 " << c.p1;
    }
    // Comparing whole lists also proves that each send produced exactly one event, in the order of
    // the table.
    std::vector<HostEvent> expected;
    for (const Translation& c : cases) expected.push_back(c.host);
    EXPECT_EQ(host.events(), expected);
}

TEST(VrmStatusTranslation, CodesWithoutAHostEventAreRefused) {
    HostEvents host;
    LogCapture log;
    // Refused codes lie both between and beyond the translated ones: 23 and 27 have events, 24 and
    // 25 do not.
    for (u32 code : {24u, 25u, 34u, 54u, 1000u}) {
        ZEBU_STATUS_EVENT record{code, 0, 0, 0};
        EXPECT_EQ(VrmUsrSendVRMEvent(&record), 3u) << code;
    }
    // A null record gets the same answer, 3, as an unknown code.
    EXPECT_EQ(VrmUsrSendVRMEvent(nullptr), 3u);
    EXPECT_TRUE(host.events().empty());
    EXPECT_EQ(log.count("VrmUsrSendVRMEvent(): *** ERROR - Unknown VRM status event (24)"), 1u);
}

TEST(VrmReaderEvents, ReadErrorReachesTheHostAndBadCodesAreRefused) {
    HostEvents host;
    LogCapture log;
    EXPECT_EQ(pbmHandleDrEvent(nullptr, DR_EVENT_ERROR, nullptr), 0u);
    // A read error from the reader carries 19, while a play that fails in the dispatcher reports
    // the same event with 61.
    EXPECT_EQ(host.events(), (std::vector<HostEvent>{{USR_EVENT_READ_ERROR, 19, 0}}));
    // These codes are accepted with 0 and cause no host event, as the event count at the end
    // confirms.
    for (u32 code : {0u, 1u, 3u})
        EXPECT_EQ(pbmHandleDrEvent(nullptr, static_cast<_tagDR_EVENT_CODE>(code), nullptr), 0u);
    // A known code without a handler is logged but still answered with 0; code 6 below is outside
    // the accepted range and gets all ones.
    EXPECT_EQ(pbmHandleDrEvent(nullptr, DR_EVENT_PLAY, nullptr), 0u);
    EXPECT_TRUE(log.contains("Unknown DR eDrEvent = 4"));
    EXPECT_EQ(pbmHandleDrEvent(nullptr, static_cast<_tagDR_EVENT_CODE>(6), nullptr), 0xFFFFFFFFu);
    EXPECT_TRUE(log.contains("DR_EVENT_CODE_INVALID"));
    EXPECT_EQ(host.events().size(), 1u);
}

TEST(VrmEngineEvents, BadWordsAreRefusedAndForeignContextsIgnored) {
    LogCapture log;
    navcalls::Record();
    tagPE_CONSUMER_EVENT_DECODE_DONE done{0, 0, nullptr};
    // The event word is 64 bits wide. A bit set above the low 32 spoils an otherwise good event,
    // two bits at once (0x80000001) are no event either, and a good event without its data is
    // refused the same way.
    EXPECT_EQ(pbmHandlePeEvent(nullptr, 1ull << 32 | PE_EVENT_DECODE_DONE, &done), 0x80000001u);
    EXPECT_EQ(pbmHandlePeEvent(nullptr, 0x80000001ull, &done), 0x80000001u);
    EXPECT_EQ(pbmHandlePeEvent(nullptr, PE_EVENT_DECODE_DONE, nullptr), 0x80000001u);
    EXPECT_EQ(log.count("PE_EVENT_INVALID"), 3u);
    // A well-formed event that the navigator does not handle is logged and answered with 0, unlike
    // the malformed ones above.
    EXPECT_EQ(pbmHandlePeEvent(nullptr, PE_EVENT_RDI_PACK, &done), 0u);
    EXPECT_TRUE(log.contains("Unknown PE event = 0x20000000"));
    // A null context, or one that is not the navigator's, touches nothing.
    int other = 0;
    for (void* context : {static_cast<void*>(nullptr), static_cast<void*>(&other)}) {
        done.context = context;
        EXPECT_EQ(pbmHandlePeEvent(nullptr, PE_EVENT_DECODE_DONE, &done), 0u);
        tagPE_CONSUMER_EVENT_BOS bos{context, 0, {}};
        EXPECT_EQ(pbmHandlePeEvent(nullptr, PE_EVENT_BEG_OF_STREAM, &bos), 0u);
        tagPE_CONSUMER_EVENT_STREAM prefill{context, 0};
        EXPECT_EQ(pbmHandlePeEvent(nullptr, PE_EVENT_ASYNC_PREFILL, &prefill), 0u);
    }
    // None of the three handlers reached the engine for either context.
    EXPECT_TRUE(navcalls::Calls().empty());
    navcalls::PassThrough();
}

TEST(VrmDispatch, SourcesAndIdsItLeavesAlone) {
    SmmRig rig;
    // A message of the navigator's own source is answered with VRM_NOT_TAKEN, so the caller can
    // tell it apart from one that was handled.
    const tagVRM_MSG own{VRM_MSG_SRC_SMM, VRM_MSG_DECODE_DONE, 0, 0};
    EXPECT_EQ(VRM_MSM_HandleMessage(&own), VRM_NOT_TAKEN);
    // The first id past the user operations is answered with 0, as if it had been done.
    const tagVRM_MSG beyond{VRM_MSG_SRC_UOP, VRM_MSG_UOP_LIMIT, 0, 0};
    EXPECT_EQ(VRM_MSM_HandleMessage(&beyond), 0u);
    // Parameter 15 is the audio preference of a still. An argument of 0 to this operation stores
    // 1, the value that picks the additional audio when a still has both.
    const tagVRM_MSG additional{VRM_MSG_SRC_UOP, VRM_MSG_ORIGINAL_AUDIO, 0, 0};
    EXPECT_EQ(VRM_MSM_HandleMessage(&additional), 0u);
    EXPECT_EQ(VRM_SPM_GetParam(15), 1u);
}

TEST(VrmDispatch, StopInInitTellsTheHostItStoppedFully) {
    SmmRig rig;
    HostEvents host;
    const tagVRM_MSG stop{VRM_MSG_SRC_UOP, VRM_MSG_STOP, 0, 0};
    EXPECT_EQ(VRM_MSM_HandleMessage(&stop), 0u);
    // {31, 1} then {9, 0}.
    EXPECT_EQ(host.events(), (std::vector<HostEvent>{{61, 1, 0}, {3, 1, 0}}));
}

TEST(VrmDispatch, AFailingPlayIsReportedToTheHost) {
    SmmRig rig;
    HostEvents host;
    LogCapture log;
    // No disc information is loaded: the first cell cannot be read.
    const tagVRM_MSG play{VRM_MSG_SRC_UOP, VRM_MSG_PG_PLAY, 1, 0};
    // The failure goes two ways, as the return value to the caller and as a read error with 61 to
    // the host.
    EXPECT_EQ(VRM_MSM_HandleMessage(&play), VRM_FAILED);
    EXPECT_TRUE(log.contains("VRM_PBM_PgPlay(): VRM_IFO_UpdateCellInfo() API Failed "));
    const auto events = host.events();
    ASSERT_FALSE(events.empty());
    // Only the last event is compared, since the play may report other things before it fails.
    EXPECT_EQ(events.back(), (HostEvent{USR_EVENT_READ_ERROR, 61, 0}));
}

}  // namespace

namespace {

// Start-up stops at the first failing step and takes back what the earlier
// ones made, so the un-initialisation after it finds nothing left behind.
struct InitFailure {
    // The call made to fail, and the calls expected after it in their order. The undoing runs
    // backwards: the engine's events are detached before the reader's.
    const char* failing;
    std::vector<std::string> undone;
};

// The first step has nothing before it, so its row expects no undoing at all. The last two rows
// undo the same calls because the graphics mode step leaves nothing to take back.
TEST(VrmPbmInit, AFailedStepUndoesTheEarlierOnes) {
    const InitFailure cases[] = {
        {"DRAttachEventHandler", {}},
        {"PERegisterForEvents", {"DRDetachEventHandler"}},
        {"PEiStreamCtrlSetGraphicsMode", {"PEDetachEvent", "DRDetachEventHandler"}},
        {"PEiConfigureSetVideoPlaneVisible", {"PEDetachEvent", "DRDetachEventHandler"}},
    };
    int pe = 0;
    int dr = 0;
    LogCapture log;
    for (const InitFailure& c : cases) {
        navcalls::Record();
        navcalls::RecordHookups();
        navcalls::Answer(c.failing, 1);
        EXPECT_EQ(VRM_PBM_Init(0, &pe, &dr), VRM_FAILED) << c.failing;
        std::vector<std::string> after;
        bool failed = false;
        for (const std::string& name : navcalls::Names()) {
            // The test comes before the flag is updated, so the failing call itself is not counted
            // among those that follow it.
            if (failed) after.push_back(name);
            failed = failed || name == c.failing;
        }
        EXPECT_EQ(after, c.undone) << c.failing;
        // The init flag and the engine pointer are both back at their unset values, so the module
        // does not look half started.
        EXPECT_EQ(gsVrmHandle.ulPbmInit.load(), 0u);
        EXPECT_EQ(gsVrmHandle.pvPe, nullptr);
        // Nothing is left to take down.
        navcalls::Clear();
        // Taking down a module that is not up succeeds and makes no calls; it just logs the line
        // checked after the loop.
        EXPECT_EQ(VRM_PBM_Deinit(), 0u);
        EXPECT_TRUE(navcalls::Calls().empty());
    }
    EXPECT_TRUE(log.contains("VRM_PBM_Deinit(): PBM Module is NOT INTIALISED "));
    navcalls::PassThrough();
}

TEST(VrmPbmInit, StartsWithTheNavigatorsEventsAndStopsInOrder) {
    int pe = 0;
    int dr = 0;
    navcalls::Record();
    navcalls::RecordHookups();
    ASSERT_EQ(VRM_PBM_Init(0, &pe, &dr), 0u);
    const auto registered = navcalls::Named("PERegisterForEvents");
    ASSERT_EQ(registered.size(), 1u);
    // The event mask is the first recorded argument of the registration.
    const u64 mask = registered[0].args[0];
    for (u64 bit :
         {PE_EVENT_BEG_OF_STREAM, PE_EVENT_END_OF_STREAM, PE_EVENT_ASYNC_PREFILL, PE_EVENT_PTS,
          PE_EVENT_DECODE_DONE, PE_EVENT_PRES_START, PE_EVENT_THUMBNAIL_DONE, PE_EVENT_THUMBNAIL_FAILED})
        EXPECT_NE(mask & bit, 0u) << std::hex << bit;
    // This event is not asked for, which fits the handler treating it as unknown.
    EXPECT_EQ(mask & PE_EVENT_RDI_PACK, 0u);
    navcalls::Clear();
    // A failing step leaves the module up, so that the caller can retry.
    navcalls::Answer("PEiStreamCtrlStop", 1);
    // The init flag stays 1 after the failure, and that is what lets the second call run the
    // sequence again.
    EXPECT_EQ(VRM_PBM_Deinit(), VRM_FAILED);
    EXPECT_EQ(gsVrmHandle.ulPbmInit.load(), 1u);
    // Recording afresh drops the failing answer, so the stop succeeds this time.
    navcalls::Record();
    navcalls::RecordHookups();
    EXPECT_EQ(VRM_PBM_Deinit(), 0u);
    // The retry runs the whole sequence from the start and does not resume at the failed step. The
    // reader is stopped and detached before the streams are removed and the engine stops.
    EXPECT_EQ(navcalls::Names(),
              (std::vector<std::string>{"DRStop", "DRDetachEventHandler", "PEiStreamCtrlDemuxRemoveAudio",
                                        "PEiStreamCtrlDemuxRemoveVideo", "PEiStreamCtrlDemuxRemoveSubpic",
                                        "PEiStreamCtrlStop", "PEDetachEvent"}));
    EXPECT_EQ(gsVrmHandle.ulPbmInit.load(), 0u);
    navcalls::PassThrough();
}

}  // namespace

namespace {

// Handlers accept a context by its address, so the tests have to pass this real array element and
// not a copy.
tagVRM_PLAY_CONTEXT* Ctx0() { return &gsSmmHandle.asCtx[0]; }

// The handler's return value is the flag word for the engine, which the callers compare or drop.
u32 Bos(u32 input) {
    tagPE_CONSUMER_EVENT_BOS bos{Ctx0(), input, {}};
    return pbmHandlePeEvent(nullptr, PE_EVENT_BEG_OF_STREAM, &bos);
}

// One begin of stream: the state of the play context, the parameters, the input that began and the
// flag word expected back. The context's rate and the rate in parameter 31 are separate inputs.
struct BosCase {
    const char* what;
    u32 cellKind;
    u32 audioType;  // still: 0 none
    i32 contextRate;
    u32 request;
    u32 continuation;
    u32 streamsChanged;
    u32 rate;  // SPM 31, forward
    u32 input;
    u32 flags;
    u32 flushPending;  // SPM 43 after a movie's
};

// In these rows flag 8 appears exactly when the play is no continuation. Flag 1 appears for a new
// still on input 0, so the sound on input 1 gets 8 alone. Flag 4 goes with a new movie play, a
// program end at 2x or changed streams. The same program end at 1x gives 0.
TEST(VrmEngineEvents, BeginOfStreamFlagsByKindRateAndContinuation) {
    const BosCase cases[] = {
        {"movie, new play", 0, 0, 1000, VRM_REQ_NONE, 0, 0, 1000, 0, 4 | 8, 1},
        {"movie, continuation", 0, 0, 1000, VRM_REQ_NONE, 1, 0, 1000, 0, 0, 0},
        {"movie, program end at 2x", 0, 0, 2000, VRM_REQ_PG_LAST_CELL, 1, 0, 2000, 0, 4, 1},
        {"movie, program end at 1x", 0, 0, 1000, VRM_REQ_PG_LAST_CELL, 1, 0, 1000, 0, 0, 0},
        {"still with audio, picture", 1, 1, 1000, VRM_REQ_NONE, 0, 0, 1000, 0, 1 | 8, 0},
        {"still with audio, sound", 1, 1, 1000, VRM_REQ_NONE, 0, 0, 1000, 1, 8, 0},
        {"still without audio, paused", 1, 0, 0, VRM_REQ_NONE, 1, 0, 1000, 0, 0, 0},
        {"still without audio, new streams", 1, 0, 1000, VRM_REQ_NONE, 0, 1, 1000, 0, 1 | 4 | 8, 0},
        {"still with audio at 2x", 1, 1, 2000, VRM_REQ_NONE, 1, 0, 2000, 1, 0, 0},
    };
    SmmRig rig;
    navcalls::Record();
    for (const BosCase& c : cases) {
        VRM_SPM_SetParam(31, c.rate);
        VRM_SPM_SetParam(32, 1);
        // Starts non-zero, so a movie row that expects 0 shows that the handler wrote it.
        VRM_SPM_SetParam(43, 7);
        // The rows share one rig, so what a begin leaves in this parameter must not reach the next
        // row.
        VRM_SPM_SetParam(41, 0);
        tagVRM_PLAY_CONTEXT& x = *Ctx0();
        x.ulCellKind = c.cellKind;
        x.sStill.ulAudioType = c.audioType;
        x.lRate = c.contextRate;
        x.ulRequestCode = c.request;
        x.ulContinuation = c.continuation;
        x.ulStreamsChanged = c.streamsChanged;
        EXPECT_EQ(Bos(c.input), c.flags) << c.what;
        // In the movie rows the pending flush goes together with flag 4; for stills the parameter
        // is not compared.
        if (c.cellKind == 0) {
            EXPECT_EQ(VRM_SPM_GetParam(43), c.flushPending) << c.what;
        }
    }
}

// Input 0 alone leaves parameter 39 at 0. Input 1 completes the pair, which sets 39 to 1 and
// leaves 41 at 0 for the next pair.
TEST(VrmEngineEvents, AStillWithAudioHandsShakeOnlyWhenBothInputsBegan) {
    SmmRig rig;
    navcalls::Record();
    VRM_SPM_SetParam(31, 1000);
    VRM_SPM_SetParam(32, 1);
    VRM_SPM_SetParam(39, 0);
    VRM_SPM_SetParam(40, 0);
    VRM_SPM_SetParam(41, 0);
    rig.MakeStill(1);
    Ctx0()->lRate = 1000;
    (void)Bos(0);
    EXPECT_EQ(VRM_SPM_GetParam(39), 0u);
    (void)Bos(1);
    EXPECT_EQ(VRM_SPM_GetParam(39), 1u);
    EXPECT_EQ(VRM_SPM_GetParam(41), 0u);
    // A second begin before the decode done is kept for it.
    rig.Current().ulCellKind = 0;
    (void)Bos(0);
    EXPECT_EQ(VRM_SPM_GetParam(40), 1u);
}

// Audio type 3 means the still has sound on input 1 beside the picture on input 0. The first
// prefill must not start the engine, or one input would run before the other is filled.
TEST(VrmEngineEvents, PrefillOfAStillWithAudioWaitsForBothInputs) {
    SmmRig rig;
    navcalls::Record();
    VRM_SPM_SetParam(31, 1000);
    VRM_SPM_SetParam(32, 1);
    rig.MakeStill(3);
    tagPE_CONSUMER_EVENT_STREAM picture{Ctx0(), 0};
    tagPE_CONSUMER_EVENT_STREAM sound{Ctx0(), 1};
    EXPECT_EQ(pbmHandlePeEvent(nullptr, PE_EVENT_ASYNC_PREFILL, &picture), 0u);
    EXPECT_TRUE(navcalls::Named("PEiStreamCtrlRun").empty());
    EXPECT_EQ(pbmHandlePeEvent(nullptr, PE_EVENT_ASYNC_PREFILL, &sound), 0u);
    // One run for the pair, not one for each input.
    EXPECT_EQ(navcalls::Named("PEiStreamCtrlRun").size(), 1u);
    // At 2x the still runs at once.
    VRM_SPM_SetParam(31, 2000);
    EXPECT_EQ(pbmHandlePeEvent(nullptr, PE_EVENT_ASYNC_PREFILL, &sound), 0u);
    // The count rises from 1 to 2 after a single prefill, so no second input was waited for.
    EXPECT_EQ(navcalls::Named("PEiStreamCtrlRun").size(), 2u);
}

// Parameter 38 holds the code that waits for the first picture. A start sends it with the current
// rate, 4000 for the scan, and then marks nothing as pending.
TEST(VrmEngineEvents, PresentationStartReportsThePendingCodeOnce) {
    SmmRig rig;
    HostEvents host;
    tagPE_CONSUMER_EVENT_PRES_START start{0, 0, 0, Ctx0()};
    VRM_SPM_SetParam(38, VRM_STATUS_PRES_FWD_SCAN);
    VRM_SPM_SetParam(31, 4000);
    EXPECT_EQ(pbmHandlePeEvent(nullptr, PE_EVENT_PRES_START, &start), 0u);
    // This reset is what keeps the second start quiet.
    EXPECT_EQ(VRM_SPM_GetParam(38), VRM_STATUS_NOTHING_PENDING);
    EXPECT_EQ(pbmHandlePeEvent(nullptr, PE_EVENT_PRES_START, &start), 0u);
    VRM_SPM_SetParam(38, VRM_STATUS_RESUME);
    EXPECT_EQ(pbmHandlePeEvent(nullptr, PE_EVENT_PRES_START, &start), 0u);
    // A resume code is neither sent nor cleared at this point, so it is still there for others to
    // read.
    EXPECT_EQ(VRM_SPM_GetParam(38), VRM_STATUS_RESUME);
    VRM_SPM_SetParam(38, VRM_STATUS_PRES_PG_EP);
    EXPECT_EQ(pbmHandlePeEvent(nullptr, PE_EVENT_PRES_START, &start), 0u);
    // {5, 4000} and {1, 0}; nothing for the repeat nor after the resume.
    EXPECT_EQ(host.events(), (std::vector<HostEvent>{{8, 4000, 0}, {2, 0, 0}}));
}

// A signed rate, where negative means backward, the kind of cell playing and the status code that
// should then be waiting.
struct TrickCase {
    i32 rate;
    u32 cellKind;
    u32 pending;  // SPM 38 after, from 34
};

// Backward leaves 6 pending at 1x as well as 2x. Forward leaves 5 for 4000 and for 500, while 1000
// and 2000 keep the 34 that was there, so no presentation start is announced for them.
TEST(VrmPbm, TrickSetsDirectionRateAndThePendingCode) {
    const TrickCase cases[] = {
        {-1000, 0, 6}, {2000, 0, 34}, {4000, 0, 5}, {1000, 0, 34}, {500, 1, 5}, {-2000, 1, 6},
    };
    SmmRig rig;
    navcalls::Record();
    for (const TrickCase& c : cases) {
        // Restored for each row, because some rows expect the value to stay as it was.
        VRM_SPM_SetParam(38, 34);
        rig.Current().ulCellKind = c.cellKind;
        (void)VRM_PBM_Trick(c.rate);
        // The sign and the size are stored apart: -2000 gives 0 in parameter 32 and 2000 in
        // parameter 31.
        EXPECT_EQ(VRM_SPM_GetParam(32), c.rate >= 0 ? 1u : 0u) << c.rate;
        EXPECT_EQ(VRM_SPM_GetParam(31), static_cast<u32>(std::abs(c.rate))) << c.rate;
        EXPECT_EQ(VRM_SPM_GetParam(38), c.pending) << c.rate << " kind " << c.cellKind;
        // Trick play may move the main state, so the next row is started from play again.
        SmmRig::SetMain(VRM_SMM_STATE_PLAY);
    }
}

// Coding 0 adds the stream number to sub-stream 0x80 of 0xBD, coding 2 adds it to 0xC0, and coding
// 3 starts at 0xD0. For coding 4 stream 3 gives 0xA1, the same as stream 1. Other codings give 0
// and 0 with a return value that is still 0, so a caller has to look at the id.
TEST(VrmPbm, AudioStreamIdsByCodingMode) {
    struct {
        u32 stream, coding, id, sub;
    } const cases[] = {
        {0, 0, 0xBD, 0x80}, {1, 0, 0xBD, 0x81}, {1, 2, 0xC1, 0}, {0, 3, 0xD0, 0},
        {1, 4, 0xBD, 0xA1}, {3, 4, 0xBD, 0xA1}, {0, 1, 0, 0},    {0, 7, 0, 0},
    };
    for (const auto& c : cases) {
        // The starting 99 shows that both outputs are written even for a coding without a stream.
        u32 id = 99;
        u32 sub = 99;
        EXPECT_EQ(VRM_PBM_GetAudioStreamId(c.stream, c.coding, &id, &sub), 0u);
        EXPECT_EQ(id, c.id) << c.stream << "/" << c.coding;
        EXPECT_EQ(sub, c.sub) << c.stream << "/" << c.coding;
    }
}

// Type 1 takes the original pair and type 2 the additional pair, whatever the preference. Type 3
// has both, and parameter 15 decides: 0 for the original, 1 for the additional. Type 0 fills
// neither.
TEST(VrmPbm, StillSearchResultCopiesTheAudioPairItsKindAndPreferenceChoose) {
    struct {
        u32 audioType, preference;
        bool original, additional;
    } const cases[] = {
        {1, 0, true, false}, {2, 0, false, true},  {3, 0, true, false},
        {3, 1, false, true}, {0, 0, false, false},
    };
    for (const auto& c : cases) {
        (void)VRM_SPM_Init();
        VRM_SPM_SetParam(15, c.preference);
        // Cleared for each row, so a pair from the row before cannot pass for this row's result.
        for (u32 id : {27u, 28u, 29u, 30u}) VRM_SPM_SetParam(id, 0);
        VRM_SEARCH_RESULT r{};
        r.usCell = 4;
        // The kind tells which member of u is valid, so it has to agree with the member filled in
        // below.
        r.ulKind = VRM_SMM_VOB_STILL;
        r.u.sStill.ulAudioType = c.audioType;
        r.u.sStill.ulAudioAddr = 100;
        r.u.sStill.ulAudioSize = 5;
        r.u.sStill.ulAddAudioAddr = 200;
        r.u.sStill.ulAddAudioSize = 7;
        // Set beforehand to show that a new search result clears the begin handshake of the play
        // before it.
        VRM_SPM_SetParam(39, 1);
        (void)pbmUpdateSearchInfo(&r);
        EXPECT_EQ(VRM_SPM_GetParam(3), 4u);
        EXPECT_EQ(VRM_SPM_GetParam(27), c.original ? 100u : 0u) << c.audioType << "/" << c.preference;
        EXPECT_EQ(VRM_SPM_GetParam(28), c.original ? 5u : 0u);
        EXPECT_EQ(VRM_SPM_GetParam(29), c.additional ? 200u : 0u) << c.audioType << "/" << c.preference;
        EXPECT_EQ(VRM_SPM_GetParam(30), c.additional ? 7u : 0u);
        EXPECT_EQ(VRM_SPM_GetParam(39), 0u);
    }
}

TEST(VrmPbm, SubPictureOtherThanOnOrOffOnlyStoresTheArgument) {
    SmmRig rig;
    navcalls::Record();
    // The store keeps one bit of it.
    VRM_SPM_SetParam(35, 1);
    // The argument 2 has its lowest bit clear, so the stored value turns from 1 to 0 without any
    // engine call.
    EXPECT_EQ(VRM_PBM_SubPicture(2), 0u);
    EXPECT_EQ(VRM_SPM_GetParam(35), 0u);
    EXPECT_TRUE(navcalls::Calls().empty());
    EXPECT_EQ(VRM_PBM_SubPicture(1), 0u);
    EXPECT_EQ(navcalls::Names(), (std::vector<std::string>{"PEiConfigureShowSubPic"}));
    navcalls::Answer("PEiConfigureHideSubPic", 1);
    EXPECT_EQ(VRM_PBM_SubPicture(0), VRM_FAILED);
    // Still 1 after the failed hide, so the parameter goes on matching what the engine shows.
    EXPECT_EQ(VRM_SPM_GetParam(35), 1u);
}

}  // namespace

namespace {

// Reports a finished decode for the given context; input 0 is the main one.
u32 DecodeDone(tagVRM_PLAY_CONTEXT* context, u32 input = 0) {
    tagPE_CONSUMER_EVENT_DECODE_DONE done{0, input, context};
    return pbmHandlePeEvent(nullptr, PE_EVENT_DECODE_DONE, &done);
}

TEST(VrmEngineEvents, DecodeDoneFlushesWhenPendingAndMakesThePlayCurrent) {
    SmmRig rig;
    navcalls::Record();
    tagVRM_PLAY_CONTEXT& c = *Ctx0();
    c.ulCellKind = VRM_SMM_VOB_MOVIE;
    c.ulNextCellKind = 2;  // nothing that needs new streams
    c.ulEndMarker = 0;
    VRM_SPM_SetParam(31, 1000);
    VRM_SPM_SetParam(32, 1);
    // Starts at 1 so that the 0 expected afterwards proves a move to the first context, the one
    // whose decode finished.
    VRM_SPM_SetParam(33, 1);
    VRM_SPM_SetParam(43, 1);
    VRM_SPM_SetParam(40, 1);
    EXPECT_EQ(DecodeDone(&c), 0u);
    // A single flush and nothing else: the next cell kind chosen above needs no change of streams.
    EXPECT_EQ(navcalls::Names(), (std::vector<std::string>{"PEiStreamCtrlFlush"}));
    EXPECT_EQ(VRM_SPM_GetParam(43), 0u);
    EXPECT_EQ(VRM_SPM_GetParam(33), 0u);
    EXPECT_EQ(VRM_SPM_GetParam(40), 0u);
    // The last play of a sequence (end marker) leaves the current context.
    c.ulEndMarker = 1;
    navcalls::Clear();
    EXPECT_EQ(DecodeDone(&c), 0u);
    // The first call cleared the pending flush, so the engine is left alone here.
    EXPECT_TRUE(navcalls::Calls().empty());
    EXPECT_EQ(VRM_SPM_GetParam(33), 0u);
    // A flush that fails ends the handler.
    VRM_SPM_SetParam(43, 1);
    navcalls::Answer("PEiStreamCtrlFlush", 1);
    // The engine's own result comes back unchanged, and the flush stays pending because the
    // parameter is cleared only after a flush that worked.
    EXPECT_EQ(DecodeDone(&c), 1u);
    EXPECT_EQ(VRM_SPM_GetParam(43), 1u);
}

// Audio type 0 makes the handler answer 0 without resuming the engine or changing the current
// context. Acting here would cut the still short as soon as its picture was decoded.
TEST(VrmEngineEvents, AStillWithoutAudioIsEndedByItsTimerNotByDecodeDone) {
    SmmRig rig;
    navcalls::Record();
    rig.MakeStill(0);
    Ctx0()->lRate = 1000;
    VRM_SPM_SetParam(33, 0);
    EXPECT_EQ(DecodeDone(Ctx0()), 0u);
    EXPECT_EQ(VRM_SPM_GetParam(33), 0u);
    EXPECT_TRUE(navcalls::Named("PEiStreamCtrlResumeFromIdle").empty());
}

// Picture stamps count at 45 kHz while entry points and cell times count at 90 kHz, so a stamp is
// doubled first. Stamp 1000 becomes 2000, which equals the cell's start, so the time is 100000.
// Stamp 6000 becomes 12000, which is 10000 past the start, so the time is 110000.
TEST(VrmEngineEvents, EachPictureAdvancesTheEntryPointAndThePlaybackTime) {
    SmmRig rig;
    IFO_MOVIE_EP eps[3]{};
    eps[0].ullTime = 1000;
    eps[1].ullTime = 5000;
    eps[2].ullTime = 9000;
    tagVRM_PLAY_CONTEXT& c = *Ctx0();
    c.ulCellKind = VRM_SMM_VOB_MOVIE;
    c.sMovie.psEp = eps;
    c.sMovie.usEpCount = 3;
    c.sMovie.usEpIndex = 0;
    c.sMovie.ullCellStartPts = 2000;
    c.sMovie.ullStartTime = 100000;
    VRM_SPM_SetParam(32, 1);
    const auto picture = [&](u32 pts45) {
        tagPE_ISTREAMCTRL_PTS_RECORD r{};
        r.pts = pts45;
        // All ones stands for a missing stamp, as it does for the first stamp further down.
        r.pts2 = 0xFFFFFFFFu;
        r.context = &c;
        return pbmHandlePeEvent(nullptr, PE_EVENT_PTS, &r);
    };
    EXPECT_EQ(picture(1000), 0u);
    EXPECT_EQ(c.sMovie.usEpIndex, 1u);
    EXPECT_EQ(c.ullCurTime, 100000u);
    // At most one entry point a picture.
    EXPECT_EQ(picture(6000), 0u);
    // 12000 lies past both 5000 and 9000, yet the index moves from 1 to 2 and no further.
    EXPECT_EQ(c.sMovie.usEpIndex, 2u);
    EXPECT_EQ(c.ullCurTime, 110000u);
    // No time stamp: nothing changes.
    EXPECT_EQ(picture(0), 0u);
    EXPECT_EQ(picture(0xFFFFFFFFu), 0u);
    EXPECT_EQ(c.ullCurTime, 110000u);
    // Backward, the cursor steps back once the picture is before the entry point behind it.
    VRM_SPM_SetParam(32, 0);
    // Doubled this is 4000, which is before the 5000 of entry 1 behind the cursor, so the index
    // drops from 2 to 1. The next stamp, 3000 when doubled, is still after the 1000 of entry 0, so
    // the index stays.
    EXPECT_EQ(picture(2000), 0u);
    EXPECT_EQ(c.sMovie.usEpIndex, 1u);
    EXPECT_EQ(picture(1500), 0u);
    EXPECT_EQ(c.sMovie.usEpIndex, 1u);
    // The entries are a local array that is destroyed before the rig, so the context must let go
    // of it before the rig takes the contexts down.
    c.sMovie.psEp = nullptr;
    c.sMovie.usEpCount = 0;
}

}  // namespace

namespace {

// Audio select against the ntsc fixture disc's stream information: STI 2
// has MP2 dual mono as its first stream, STI 3 linear PCM.
class VrmAudioSelect : public ::testing::Test {
protected:
    void SetUp() override {
        VRM_SPM_SetParam(34, 1);
        ASSERT_EQ(VRM_IFO_Init(), 0u);
        navcalls::Record();
        navcalls::RecordHookups();
        // The tests choose the stream information through aucSti of this current movie play.
        rig_.Current().ulCellKind = VRM_SMM_VOB_MOVIE;
    }
    // Runs while the drive and the rig still exist, since members are destroyed after TearDown.
    void TearDown() override { EXPECT_EQ(VRM_IFO_Deinit(), 0u); }

    // Declared before the rig and so built before it; the disc is in the drive by the time SetUp
    // reads the disc information.
    DiscInDrive disc_{"ntsc"};
    SmmRig rig_;
};

// Channel mode 1 is requested, but the stream is not dual mono, so the output gets no dual mono
// call and the play records mode 4 instead of the request.
TEST_F(VrmAudioSelect, LinearPcmGoesToThePrivateStreamWithItsEngineType) {
    rig_.Current().aucSti[0] = 3;
    EXPECT_EQ(VRM_PBM_AudioSelect(0, 1), 0u);
    const auto added = navcalls::Named("PEiStreamCtrlDemuxAddAudioPS");
    ASSERT_EQ(added.size(), 1u);
    // stream 0xBD / 0xA0, main input, engine type 2, description word 7.
    EXPECT_EQ(std::vector<u64>(added[0].args.begin(), added[0].args.begin() + 5),
              (std::vector<u64>{0xBD, 0xA0, 0, 2, 7}));
    EXPECT_TRUE(navcalls::Named("PEiConfigureAMSetDualMonoMode").empty());
    EXPECT_EQ(VRM_SPM_GetParam(14), 0u);
    EXPECT_EQ(rig_.Current().sMovie.ulChannelMode, 4u);
}

// Modes 1 to 3 pass through unchanged. Mode 4 reaches the output and parameter 16 as 0, while the
// play context keeps the 4 that was asked for.
TEST_F(VrmAudioSelect, DualMonoChannelModesReachTheOutput) {
    struct {
        u32 requested, output, stored;
    } const cases[] = {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 0, 0}};
    rig_.Current().aucSti[0] = 2;
    for (const auto& c : cases) {
        // Emptied for each row, so the single added stream and single mode call counted below
        // belong to this row.
        navcalls::Clear();
        EXPECT_EQ(VRM_PBM_AudioSelect(0, c.requested), 0u) << c.requested;
        const auto added = navcalls::Named("PEiStreamCtrlDemuxAddAudioPS");
        ASSERT_EQ(added.size(), 1u);
        EXPECT_EQ(added[0].args[0], 0xC0u);  // MPEG-1 audio stream 0
        EXPECT_EQ(added[0].args[5], 1u);     // channel value: dual mono
        EXPECT_EQ(navcalls::Named("PEiConfigureAMSetDualMonoMode"),
                  (std::vector<navcalls::Call>{{"PEiConfigureAMSetDualMonoMode", {c.output}}}))
            << c.requested;
        EXPECT_EQ(VRM_SPM_GetParam(16), c.stored) << c.requested;
        EXPECT_EQ(rig_.Current().sMovie.ulChannelMode, c.requested);
    }
}

// The attributes are looked up before the engine is touched, so a failed lookup leaves the streams
// already set up as they were.
TEST_F(VrmAudioSelect, AStreamTheStreamInformationLacksFails) {
    rig_.Current().aucSti[0] = 9;
    LogCapture log;
    EXPECT_EQ(VRM_PBM_AudioSelect(0, 1), VRM_FAILED);
    EXPECT_TRUE(log.contains("VRM_PBM_AudioSelect(): VRM_SRU_GetAudioAttributes() API Failed "));
    EXPECT_TRUE(navcalls::Named("PEiStreamCtrlDemuxAddAudioPS").empty());
}

}  // namespace
