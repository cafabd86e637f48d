// One pack task ("PENavPck" or "PERdiPck") on a consumer of its class, with
// what the task reads set up as the consumer's Configure would (the pack
// stream, the pack-state semaphore, the platform mutex) and the payload pool
// of the consumer tests' fixture. The test feeds demultiplexer output
// messages, plays the navigator's listener (the configured consumers' rig's
// pack log, answering as told) and ends the task with its termination
// message. The task alone: its timing without the data path's own pace.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include "demux/demux_output_message.h"
#include "os/os.h"
#include "pe/pe_consumer_dvd/cPEConsumer_DVD.h"
#include "pe/pe_consumer_vrm/cPEConsumer_VRM.h"
#include "fixtures/dvd_pack_writer.h"
#include "unit/pe/pe_consumer_dvd/consumer/dvd_consumer_rig.h"
#include "util/byte_reader.h"

namespace packrig {

// A raised event as the tests compare it: the pack's times read from the
// listener's copy of its packets.
struct Delivered {
    u64 event = 0;
    u32 startPtm = 0;  // NAV: PCI's VOBU_S_PTM; RDI: the sync time
    u32 scr = 0;       // NAV: DSI's NV_PCK_SCR
    u32 input = 0;
    u64 ticks = 0;  // OS clock at delivery
};

inline u32 Be32At(const std::vector<u8>& bytes, size_t at) {
    ByteReader in(bytes);
    in.skip(at);
    return in.be32();
}

template <class Consumer>
struct Traits;
template <>
struct Traits<cPEConsumer_DVD> {
    static constexpr i32 kDepth = 2;
    static constexpr OS_TASK_ENTRY kEntry = cPEConsumer_NavPackTaskEntry;
    static constexpr const char* kTask = "PENavPck";
    static constexpr u64 kEvent = PE_EVENT_NAV_PACK;
};
template <>
struct Traits<cPEConsumer_VRM> {
    static constexpr i32 kDepth = 8;
    static constexpr OS_TASK_ENTRY kEntry = cPEConsumer_VRM_RdiPackTaskEntry;
    static constexpr const char* kTask = "PERdiPck";
    static constexpr u64 kEvent = PE_EVENT_RDI_PACK;
};

template <class Consumer>
class PackTaskRig {
public:
    explicit PackTaskRig(_tagPE_ISTREAMCTRL_INPUT input = PE_ISTREAMCTRL_INPUT_MAIN)
        : own_(std::make_unique<pectest::ConsumerFixture>(pectest::FixtureSetup{.playback = false})),
          base_(*own_) {
        Start(input);
    }
    // A second consumer on the first one's platform and pool, as stream
    // control builds the two DVD-VR consumers.
    PackTaskRig(PackTaskRig& first, _tagPE_ISTREAMCTRL_INPUT input) : base_(first.base_) { Start(input); }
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
    // The primary decoder opened as the consumer's video decoder, whose
    // clock the waits read; the test sets what it presents.
    void OpenVideoDecoder() { c->m_hVideoDecoder = base_.OpenDecoder(bdvd_decode_primary); }

    // Every event raised, in order, packs with their times.
    std::vector<Delivered> All() const {
        std::vector<Delivered> out;
        const std::vector<dvdrig::Pack> copies = packs.All();
        size_t next = 0;
        for (const pectest::Raised& r : events.All()) {
            Delivered d{r.event, 0, 0, r.input, r.ticks};
            if ((r.event == PE_EVENT_NAV_PACK || r.event == PE_EVENT_RDI_PACK) && next < copies.size()) {
                const dvdrig::Pack& p = copies[next++];
                d.input = p.input;
                if (p.reserved != 0) ADD_FAILURE() << "the NAV record's third word is 0";
                d.startPtm = r.event == PE_EVENT_NAV_PACK ? Be32At(p.pci, 19) : Be32At(p.rdi, 9);
                if (r.event == PE_EVENT_NAV_PACK) d.scr = Be32At(p.dsi, 7);
            }
            out.push_back(d);
        }
        return out;
    }
    size_t Count() const { return events.All().size(); }
    // The listener's answer to every pack from now on.
    void Answer(u32 result) { events.SetResult(Traits<Consumer>::kEvent, result); }

    Consumer* c = nullptr;
    dvdrig::PackLog packs;
    pectest::EventLog events;

private:
    void Start(_tagPE_ISTREAMCTRL_INPUT input) {
        c = new Consumer;
        c->m_Input = input;
        c->m_bdvdMutex = base_.mutex;
        memory_ = static_cast<u8*>(OS_MemAlloc(Traits<Consumer>::kDepth * kDemuxOutputMessageSize));
        c->PackStream() = new cStream;
        EXPECT_EQ(
            c->PackStream()->Initialize(memory_, kDemuxOutputMessageSize, Traits<Consumer>::kDepth, "pack"),
            0);
        c->PackStateSem() = OS_SemBCreateNamed(0, 1, "pack state");
        packs.ForwardTo(&events);
        EXPECT_EQ(c->AttachEvent(&dvdrig::PackLog::Hook, &packs), PE_SUCCESS);
        task_ = OS_TaskSpawnParam(Traits<Consumer>::kTask, 128, 16384, Traits<Consumer>::kEntry, c);
        EXPECT_NE(task_, 0xFFFFFFFFu);
    }

    std::unique_ptr<pectest::ConsumerFixture> own_;  // null on a second consumer
    pectest::ConsumerFixture& base_;
    u8* memory_ = nullptr;
    u32 task_ = 0xFFFFFFFF;
};

}  // namespace packrig
