// One pack task ("PENavPck" or "PERdiPck") on a consumer of its class, with
// what the task reads set up as the consumer's Configure would (the pack
// stream, the pack-state semaphore, the platform mutex) and the payload pool
// of the consumer tests' fixture. The test feeds demultiplexer output
// messages, plays the navigator's listener (it records each pack and answers
// as told) and ends the task with its termination message.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <span>
#include <vector>

#include "demux/demux_output_message.h"
#include "os/os.h"
#include "pe/pe_consumer_dvd/cPEConsumer_DVD.h"
#include "pe/pe_consumer_vrm/cPEConsumer_VRM.h"
#include "support/dvd_pack_writer.h"
#include "unit/pe_consumer/consumer_fixture.h"
#include "util/byte_reader.h"

namespace packrig {

struct Delivered {
    u64 event = 0;
    u32 startPtm = 0;  // NAV: PCI's VOBU_S_PTM; RDI: the sync time
    u32 scr = 0;       // NAV: DSI's NV_PCK_SCR
    u32 input = 0;
    u64 ticks = 0;  // OS clock at delivery
};

class Listener {
public:
    static u32 Hook(void* context, u64 event, void* data, _tagPE_ISTREAMCTRL_INPUT) {
        auto* self = static_cast<Listener*>(context);
        Delivered d{};
        d.event = event;
        d.ticks = OS_GetTicks64();
        if (event == PE_EVENT_NAV_PACK) {
            const auto* r = static_cast<const tagPE_CONSUMER_EVENT_NAV_PACK*>(data);
            ByteReader pci(std::span<const u8>(r->pci, 27));
            pci.skip(19);
            d.startPtm = pci.be32();
            ByteReader dsi(std::span<const u8>(r->dsi, 23));
            dsi.skip(7);
            d.scr = dsi.be32();
            d.input = r->input;
            if (r->reserved != 0) ADD_FAILURE() << "the NAV record's third word is 0";
        } else if (event == PE_EVENT_RDI_PACK) {
            const auto* r = static_cast<const tagPE_CONSUMER_EVENT_RDI_PACK*>(data);
            ByteReader rdi(std::span<const u8>(r->rdi, 13));
            rdi.skip(9);
            d.startPtm = rdi.be32();
            d.input = r->input;
        }
        std::lock_guard lock(self->m_);
        self->delivered_.push_back(d);
        return self->answer.load();
    }
    std::vector<Delivered> All() const {
        std::lock_guard lock(m_);
        return delivered_;
    }
    size_t Count() const { return All().size(); }

    std::atomic<u32> answer{0};

private:
    mutable std::mutex m_;
    std::vector<Delivered> delivered_;
};

template <class Consumer>
struct Traits;
template <>
struct Traits<cPEConsumer_DVD> {
    static constexpr i32 kDepth = 2;
    static constexpr OS_TASK_ENTRY kEntry = cPEConsumer_NavPackTaskEntry;
    static constexpr const char* kTask = "PENavPck";
};
template <>
struct Traits<cPEConsumer_VRM> {
    static constexpr i32 kDepth = 8;
    static constexpr OS_TASK_ENTRY kEntry = cPEConsumer_VRM_RdiPackTaskEntry;
    static constexpr const char* kTask = "PERdiPck";
};

template <class Consumer>
class PackTaskRig {
public:
    explicit PackTaskRig(_tagPE_ISTREAMCTRL_INPUT input = PE_ISTREAMCTRL_INPUT_MAIN)
        : base_(pectest::FixtureSetup{.playback = false}) {
        c = new Consumer;
        c->m_Input = input;
        c->m_bdvdMutex = base_.mutex;
        memory_ = static_cast<u8*>(OS_MemAlloc(Traits<Consumer>::kDepth * kDemuxOutputMessageSize));
        c->PackStream() = new cStream;
        EXPECT_EQ(
            c->PackStream()->Initialize(memory_, kDemuxOutputMessageSize, Traits<Consumer>::kDepth, "pack"),
            0);
        c->PackStateSem() = OS_SemBCreateNamed(0, 1, "pack state");
        EXPECT_EQ(c->AttachEvent(&Listener::Hook, &listener), PE_SUCCESS);
        task_ = OS_TaskSpawnParam(Traits<Consumer>::kTask, 128, 16384, Traits<Consumer>::kEntry, c);
        EXPECT_NE(task_, 0xFFFFFFFFu);
    }
    ~PackTaskRig() {
        if (task_ != 0xFFFFFFFF) Terminate();
        StreamTearDown(c->PackStream(), memory_);
        OS_SemDelete(c->PackStateSem());
        delete c;
    }
    PackTaskRig(const PackTaskRig&) = delete;
    PackTaskRig& operator=(const PackTaskRig&) = delete;

    // Blocks while the stream is full, as the demultiplexer does.
    void Post(const tDemuxOutputMessage& message) {
        u8* slot = c->PackStream()->GetMsg(OS_WAIT_FOREVER);
        ASSERT_NE(slot, nullptr);
        std::memcpy(slot, &message, sizeof message);
        ASSERT_EQ(c->PackStream()->SendMsg(slot, OS_WAIT_FOREVER), 0);
    }
    tDemuxOutputMessage PackMessage(std::span<const u8> pack) {
        tDemuxOutputMessage m{};
        m.stream.payload = base_.MakePayload(pack);
        return m;
    }
    void PostPack(const std::vector<u8>& pack) { Post(PackMessage(pack)); }
    void PostStopMarker() {
        tDemuxOutputMessage m{};
        m.stopMarker = 1;
        Post(m);
    }
    // The task has taken every message posted (it may still work on the last).
    bool Drained(u32 ms = 60000) {
        return pectest::WaitFor([this] { return c->PackStream()->NumFull() == 0; }, ms);
    }
    // As the consumer's Reset: the exit flag first, so that no wait outlives it.
    void Terminate() {
        c->m_bExitTasks = 1;
        tDemuxOutputMessage m{};
        m.terminate = 1;
        Post(m);
        EXPECT_EQ(OS_TaskJoin(task_), 0);
        OS_TaskDelete(task_);
        task_ = 0xFFFFFFFF;
    }
    u32 PayloadsInUse() const { return base_.PayloadsInUse(); }
    pectest::ConsumerFixture& Base() { return base_; }

    Consumer* c = nullptr;
    Listener listener;

private:
    pectest::ConsumerFixture base_;
    u8* memory_ = nullptr;
    u32 task_ = 0xFFFFFFFF;
};

}  // namespace packrig
