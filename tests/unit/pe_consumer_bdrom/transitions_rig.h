// A BD-ROM consumer of one input on the stand-in platform, configured as
// stream control would (the consumer tests' fixture: payload pool, playback
// channel, buffer stream, event queue, input stream), with the stand-in's
// primary and secondary decoders at hand, senders of the reader's pre-clip
// and font records, and the process-wide transition flags put back around
// each test.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "dr/dr_base/dr.h"
#include "pe/pe_consumer_bdrom/cPEConsumer_BDROM.h"
#include "pe/pe_consumer_bdrom/pe_consumer_bdrom_flags.h"
#include "pe/pe_istreamctrl/pe_strm_handlers.h"
#include "unit/pe_consumer/consumer_fixture.h"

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

class BdromConsumerRig {
public:
    explicit BdromConsumerRig(_tagPE_ISTREAMCTRL_INPUT input, bool attach = true) {
        pectest::FixtureSetup setup{};
        setup.input = input;
        setup.streamType = bdvd_playback_stream_type_transport;
        fixture = std::make_unique<pectest::ConsumerFixture>(setup);
        consumer = new cPEConsumer_BDROM;
        if (attach) {
            EXPECT_EQ(consumer->Configure(&fixture->config), PE_SUCCESS);
            EXPECT_EQ(consumer->AttachEvent(&pectest::EventLog::Hook, &fixture->events), PE_SUCCESS);
            EXPECT_EQ(consumer->AttachInputStream(fixture->input, input), PE_SUCCESS);
        }
    }
    ~BdromConsumerRig() {
        Join();
        if (consumer) {
            if (consumer->m_ConsumerState.load() != 0) consumer->Reset();
            delete consumer;
        }
        fixture.reset();
    }
    BdromConsumerRig(const BdromConsumerRig&) = delete;
    BdromConsumerRig& operator=(const BdromConsumerRig&) = delete;

    bdvd_decode* Primary() {
        if (!primary_) primary_ = fixture->OpenDecoder(bdvd_decode_primary);
        return primary_;
    }
    bdvd_decode* Secondary() {
        if (!secondary_) secondary_ = fixture->OpenDecoder(bdvd_decode_secondary);
        return secondary_;
    }

    // A message as the data task hands it over; the payload stays the test's.
    struct Info {
        cPEStreamMessage message{};
        Info(pectest::ConsumerFixture& f, const std::vector<u8>& record, void* context) {
            message.infoFlag = 1;
            message.context = context;
            message.payload = f.MakePayload(record);
        }
        ~Info() {
            OS_TaskLock();
            globalPayloadManager->ReleasePayload(message.payload);
            OS_TaskUnlock();
        }
        Info(const Info&) = delete;
        Info& operator=(const Info&) = delete;
    };
    // processInfo on the calling task, as the data task calls it.
    u32 ProcessInfo(const std::vector<u8>& record, void* context = nullptr) {
        Info info(*fixture, record, context);
        return consumer->processInfo(&info.message);
    }

    // Messages through the input stream, for the data task.
    void SendMarker(bool begin, bool end, void* context = nullptr) {
        cPEStreamMessage m{};
        m.beginOfStream = begin ? 1 : 0;
        m.endOfStream = end ? 1 : 0;
        m.context = context;
        fixture->Send(m);
    }
    void SendInfo(const std::vector<u8>& record, void* context = nullptr) {
        cPEStreamMessage m{};
        m.infoFlag = 1;
        m.context = context;
        m.payload = fixture->MakePayload(record);
        fixture->Send(m);
    }

    std::vector<standin::decode::TsmCall> TsmCalls(u32 index) const {
        return standin::decode::Decoder(index).tsm_calls;
    }
    pectest::EventLog& Events() { return fixture->events; }

    // Runs `fn` on an OS task after `ms` of the OS clock; joined by Join.
    void After(u32 ms, std::function<void()> fn) {
        later_ = {ms, std::move(fn)};
        task_ = OS_TaskSpawnParam("test later", 120, 32768, &Later::Run, &later_);
        ASSERT_NE(task_, 0xFFFFFFFFu);
    }
    void Join() {
        if (!task_) return;
        OS_TaskJoin(task_);
        OS_TaskDelete(task_);
        task_ = 0;
    }

    std::unique_ptr<pectest::ConsumerFixture> fixture;
    cPEConsumer_BDROM* consumer = nullptr;

private:
    struct Later {
        u32 ms = 0;
        std::function<void()> fn;
        static u32 Run(void* self) {
            auto* l = static_cast<Later*>(self);
            OS_TaskDelayMsec(l->ms);
            l->fn();
            return 0;
        }
    };
    Later later_;
    u32 task_ = 0;
    bdvd_decode* primary_ = nullptr;
    bdvd_decode* secondary_ = nullptr;
};

// The OS accounting is taken before the rig comes up and checked after it went down.
class BdromTransitionsTest : public ::testing::Test {
protected:
    BdromTransitionsTest() { ClearTransitionFlags(); }
    ~BdromTransitionsTest() override { ClearTransitionFlags(); }
    void Make(_tagPE_ISTREAMCTRL_INPUT input, bool attach = true) {
        rig = std::make_unique<BdromConsumerRig>(input, attach);
    }
    void TearDown() override {
        rig.reset();
        leaks.expectNothingLeft();
    }

    cTimingProfiling* profiler_ = cTimingProfiling::Instance();
    OsLeakCheck leaks;
    std::unique_ptr<BdromConsumerRig> rig;
};

}  // namespace bdtrans
