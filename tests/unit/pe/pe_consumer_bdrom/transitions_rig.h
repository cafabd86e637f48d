// The clip-transition tests' additions to the BD-ROM consumer rig: one
// consumer under test (input 3 with input 2 beside it, as the factory makes
// them), the stand-in's primary and secondary decoders at hand, the reader's
// pre-clip and font records, a call run later on an OS task, and the
// process-wide transition flags put back around each test.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "dr/dr_base/dr.h"
#include "pe/pe_consumer_bdrom/pe_consumer_bdrom_flags.h"
#include "pe/pe_istreamctrl/pe_strm_handlers.h"
#include "unit/pe/pe_consumer_bdrom/bdrom_consumer_rig.h"

namespace bdtrans {

inline void ClearTransitionFlags() {
    fTBSS = 0;
    fMainStarted = 0;
    fSyncSSOn = false;
    fSyncSSPreclip = false;
    fSyncSSPostclip = false;
}

inline _tagPE_ISTREAMCTRL_PLAYRATE Rate(u32 direction, u32 rate) {
    _tagPE_ISTREAMCTRL_PLAYRATE r{};
    r.direction = direction;
    r.rate = rate;
    return r;
}

// The reader's pre-clip record (its timing information).
inline std::vector<u8> PreClipRecord(u8 transition, u8 connection, u32 inTime, u32 outTime) {
    tagDR_TIMING_INFO r{};
    r.type = 2;
    r.firstCode = transition;
    r.secondCode = connection;
    r.start = inTime;
    r.end = outTime;
    std::vector<u8> bytes(sizeof r);
    std::memcpy(bytes.data(), &r, sizeof r);
    return bytes;
}

// The reader's font record: type 1, length, an unused word, the count, the identifiers.
inline std::vector<u8> FontRecord(u8 count, const std::vector<const char*>& ids) {
    std::vector<u8> bytes(12, 0);
    const u32 type = 1, length = 1 + 5u * count;
    std::memcpy(bytes.data(), &type, 4);
    std::memcpy(bytes.data() + 4, &length, 4);
    bytes.push_back(count);
    for (const char* id : ids) bytes.insert(bytes.end(), id, id + std::strlen(id));
    return bytes;
}

inline std::vector<standin::decode::TsmCall> TsmCalls(u32 index) {
    return standin::decode::Decoder(index).tsm_calls;
}

// Runs a call on an OS task after some time of the OS clock.
class Later {
public:
    ~Later() { Join(); }
    void After(u32 ms, std::function<void()> fn) {
        Join();
        ms_ = ms;
        fn_ = std::move(fn);
        task_ = OS_TaskSpawnParam("test later", 120, 32768, &Later::Run, this);
        EXPECT_NE(task_, 0xFFFFFFFFu);
    }
    void Join() {
        if (!task_ || task_ == 0xFFFFFFFFu) return;
        OS_TaskJoin(task_);
        OS_TaskDelete(task_);
        task_ = 0;
    }

private:
    static u32 Run(void* self) {
        auto* l = static_cast<Later*>(self);
        OS_TaskDelayMsec(l->ms_);
        l->fn_();
        return 0;
    }
    u32 ms_ = 0;
    std::function<void()> fn_;
    u32 task_ = 0;
};

class BdromTransitionsTest : public bdromrig::BdromConsumerTest {
protected:
    BdromTransitionsTest() { ClearTransitionFlags(); }
    ~BdromTransitionsTest() override { ClearTransitionFlags(); }
    void TearDown() override {
        later.Join();
        BdromConsumerTest::TearDown();
    }

    void Make(_tagPE_ISTREAMCTRL_INPUT input, bool attach = true) {
        later.Join();
        rig.reset();
        primary_ = secondary_ = nullptr;
        input_ = input;
        u32 inputs = 1u << input;
        if (input == PE_ISTREAMCTRL_INPUT_TS) inputs |= 1u << PE_ISTREAMCTRL_INPUT_IG;
        BdromConsumerTest::Make({.inputs = inputs, .attachInputs = attach});
        consumer = &rig->Consumer(input);
    }
    void Drop() {
        later.Join();
        rig.reset();
        consumer = nullptr;
    }

    bdvd_decode* Primary() {
        return primary_ ? primary_ : (primary_ = rig->OpenDecoder(bdvd_decode_primary));
    }
    bdvd_decode* Secondary() {
        return secondary_ ? secondary_ : (secondary_ = rig->OpenDecoder(bdvd_decode_secondary));
    }

    // processInfo on the calling task, as the data task calls it.
    u32 ProcessInfo(const std::vector<u8>& record, void* context = nullptr) {
        cPEStreamMessage message{};
        message.infoFlag = 1;
        message.context = context;
        message.payload = rig->MakePayload(record);
        const u32 result = consumer->processInfo(&message);
        OS_TaskLock();
        globalPayloadManager->ReleasePayload(message.payload);
        OS_TaskUnlock();
        return result;
    }
    // Messages through the input stream, for the data task.
    void SendMarker(bool begin, bool end, void* context = nullptr) {
        rig->SendMarker(input_, begin, end, context);
    }
    void SendInfo(const std::vector<u8>& record, void* context = nullptr) {
        cPEStreamMessage words{};
        words.context = context;
        rig->SendInfo(input_, record, words);
    }
    pectest::EventLog& Events() { return rig->Events(input_); }

    cPEConsumer_BDROM* consumer = nullptr;
    Later later;

private:
    _tagPE_ISTREAMCTRL_INPUT input_ = PE_ISTREAMCTRL_INPUT_MAIN;
    bdvd_decode* primary_ = nullptr;
    bdvd_decode* secondary_ = nullptr;
};

}  // namespace bdtrans
