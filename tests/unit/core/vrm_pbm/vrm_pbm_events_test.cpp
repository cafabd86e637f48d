// The navigator's status codes as the host hears them, the reader's and the
// engine's callbacks on bad or foreign input, and the dispatcher's answers
// that the host depends on (refused sources, stop notices, failed plays).
#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "../vrm_smm/vrm_smm_rig.h"
#include "core/vrm/pbm/vrm_pbm.h"
#include "core/vrm/vrm_spm.h"
#include "doubles/nav_engine_calls_impl.h"
#include "pe/pe_app/pe_events.h"
#include "pe/pe_consumer/cPEConsumer.h"
#include "recorders/log_capture.h"
#include "usrapi/usrapi.h"

namespace {

struct HostEvent {
    u32 type;
    uintptr_t p1;
    uintptr_t p2;
    bool operator==(const HostEvent&) const = default;
};

// The host's side of the one sender.
class HostEvents {
public:
    HostEvents() {
        EXPECT_EQ(UsrInitialize(), 0);
        EXPECT_EQ(UsrRegisterCallback(&HostEvents::On, this), 0);
    }
    ~HostEvents() {
        (void)UsrRemoveCallback(&HostEvents::On);
        (void)UsrUninitialize();
    }
    std::vector<HostEvent> events() const {
        std::lock_guard lock(m_);
        return events_;
    }

private:
    static i32 On(ZEBU_STATUS_EVENT* e, void* self) {
        auto* me = static_cast<HostEvents*>(self);
        std::lock_guard lock(me->m_);
        me->events_.push_back({e->type, e->p1, e->p2});
        return 0;
    }
    mutable std::mutex m_;
    std::vector<HostEvent> events_;
};

struct Translation {
    u32 code;
    uintptr_t p1;
    HostEvent host;
};

TEST(VrmStatusTranslation, CodesBecomeTheHostsEvents) {
    const Translation cases[] = {
        {0, 0, {2, 0, 0}},      {0, 1, {0, 2, 0}},      {0, 2, {54, 2, 0}},    {0, 5, {0, 5, 0}},
        {12, 1, {0, 2, 0}},     {5, 4000, {8, 4000, 0}}, {5, 1000, {8, 1000, 0}}, {5, 500, {6, 500, 0}},
        {5, 1, {11, 1, 0}},     {6, 1, {64, 1, 0}},     {6, 2000, {9, 2000, 0}}, {7, 6, {3, 57, 0}},
        {7, 2, {7, 2, 0}},      {7, 1, {0, 57, 0}},     {8, 0, {3, 0, 0}},     {9, 0, {3, 1, 0}},
        {10, 2, {54, 18, 0}},   {11, 0, {1, 0, 0}},     {13, 1, {23, 1, 0}},   {16, 7, {12, 1, 0}},
        {21, 0, {12, 6, 0}},    {22, 5, {12, 0, 0}},    {23, 0, {54, 61, 0}},  {27, 0, {61, 1, 0}},
        {29, 3, {76, 3, 0}},    {30, 0, {58, 5, 0}},    {30, 13, {58, 11, 0}}, {30, 3, {58, 3, 0}},
        {31, 5, {61, 1, 0}},    {31, 0, {61, 0, 0}},    {33, 0, {78, 0, 0}},   {32, 9, {77, 1, 0}},
    };
    HostEvents host;
    for (const Translation& c : cases) {
        ZEBU_STATUS_EVENT record{c.code, c.p1, 0, 0};
        EXPECT_EQ(VrmUsrSendVRMEvent(&record), 0u) << "code " << c.code << " p1 " << c.p1;
        // The record itself is rewritten: callers read the host's event back.
        EXPECT_EQ(record.type, c.host.type) << "code " << c.code << " p1 " << c.p1;
    }
    std::vector<HostEvent> expected;
    for (const Translation& c : cases) expected.push_back(c.host);
    EXPECT_EQ(host.events(), expected);
}

TEST(VrmStatusTranslation, CodesWithoutAHostEventAreRefused) {
    HostEvents host;
    LogCapture log;
    for (u32 code : {24u, 25u, 34u, 54u, 1000u}) {
        ZEBU_STATUS_EVENT record{code, 0, 0, 0};
        EXPECT_EQ(VrmUsrSendVRMEvent(&record), 3u) << code;
    }
    EXPECT_EQ(VrmUsrSendVRMEvent(nullptr), 3u);
    EXPECT_TRUE(host.events().empty());
    EXPECT_EQ(log.count("VrmUsrSendVRMEvent(): *** ERROR - Unknown VRM status event (24)"), 1u);
}

TEST(VrmReaderEvents, ReadErrorReachesTheHostAndBadCodesAreRefused) {
    HostEvents host;
    LogCapture log;
    EXPECT_EQ(pbmHandleDrEvent(nullptr, DR_EVENT_ERROR, nullptr), 0u);
    EXPECT_EQ(host.events(), (std::vector<HostEvent>{{USR_EVENT_READ_ERROR, 19, 0}}));
    for (u32 code : {0u, 1u, 3u}) EXPECT_EQ(pbmHandleDrEvent(nullptr, static_cast<_tagDR_EVENT_CODE>(code), nullptr), 0u);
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
    EXPECT_EQ(pbmHandlePeEvent(nullptr, 1ull << 32 | PE_EVENT_DECODE_DONE, &done), 0x80000001u);
    EXPECT_EQ(pbmHandlePeEvent(nullptr, 0x80000001ull, &done), 0x80000001u);
    EXPECT_EQ(pbmHandlePeEvent(nullptr, PE_EVENT_DECODE_DONE, nullptr), 0x80000001u);
    EXPECT_EQ(log.count("PE_EVENT_INVALID"), 3u);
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
    EXPECT_TRUE(navcalls::Calls().empty());
    navcalls::PassThrough();
}

TEST(VrmDispatch, SourcesAndIdsItLeavesAlone) {
    SmmRig rig;
    const tagVRM_MSG own{VRM_MSG_SRC_SMM, VRM_MSG_DECODE_DONE, 0, 0};
    EXPECT_EQ(VRM_MSM_HandleMessage(&own), VRM_NOT_TAKEN);
    const tagVRM_MSG beyond{VRM_MSG_SRC_UOP, VRM_MSG_UOP_LIMIT, 0, 0};
    EXPECT_EQ(VRM_MSM_HandleMessage(&beyond), 0u);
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
    EXPECT_EQ(VRM_MSM_HandleMessage(&play), VRM_FAILED);
    EXPECT_TRUE(log.contains("VRM_PBM_PgPlay(): VRM_IFO_UpdateCellInfo() API Failed "));
    const auto events = host.events();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), (HostEvent{USR_EVENT_READ_ERROR, 61, 0}));
}

}  // namespace
