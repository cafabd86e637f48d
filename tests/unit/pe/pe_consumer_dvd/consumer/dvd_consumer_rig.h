// A DVD or DVD-VR consumer on the stand-in platform, configured as stream
// control would: the consumer tests' fixture (payload pool, playback channel,
// buffer stream, event queue, input stream) with the real consumer class in
// place of its test class, a listener that records every raised event with
// a copy of each pack's packets and answers what the test sets, the primary
// decoder selected through the consumer, senders of data, information
// records and markers, and a sub-picture decoder on the sub-picture layer.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "demux/demux_output_message.h"
#include "dr/dr_base/dr.h"
#include "fixtures/dvd_pack_writer.h"
#include "pe/pe_consumer_dvd/cPEConsumer_DVD.h"
#include "pe/pe_consumer_vrm/cPEConsumer_VRM.h"
#include "rigs/spu_graphics_rig.h"
#include "spu/spu.h"
#include "unit/pe/pe_consumer/consumer/consumer_fixture.h"

namespace dvdrig {

using pectest::ConsumerFixture;
using pectest::EventLog;
using pectest::FixtureSetup;

enum class Family { Dvd, Vrm };

struct RigSetup {
    Family family = Family::Dvd;
    _tagPE_ISTREAMCTRL_INPUT input = PE_ISTREAMCTRL_INPUT_MAIN;
    standin::decode::Pacing pacing = standin::decode::Pacing::Free;
    u32 payloads = 64;
    bool configure = true;      // Configure, hook and input stream at construction
    bool selectStreams = true;  // the primary decoder opened, MPEG-2 video 0xE0 and AC-3 0xBD/0x80 selected
    cPEConsumer* (*make)() =
        nullptr;  // in place of the factory's maker: a test subclass of the family's class
};

// The packets every delivered pack holds whole, as their headers declare
// them: the listener copies them all, as a navigator reads them.
inline constexpr size_t kPciBytes = 6 + 980;
inline constexpr size_t kDsiBytes = 6 + 1018;
inline constexpr size_t kRdiBytes = 6 + 2004;

struct Pack {
    u64 event = 0;  // PE_EVENT_NAV_PACK or PE_EVENT_RDI_PACK
    u32 input = 0;
    u32 reserved = 0;
    std::vector<u8> pci, dsi, rdi;
    u64 ticks = 0;
};

// Records packs (copying their packets: the buffers stay referenced only
// during the call) and hands every event on to the fixture's event log,
// which records it and answers what the test set for it.
class PackLog {
public:
    // Where the events go on to; set before the consumer raises any.
    void ForwardTo(EventLog* events) { events_ = events; }

    static u32 Hook(void* context, u64 event, void* data, _tagPE_ISTREAMCTRL_INPUT input) {
        auto* self = static_cast<PackLog*>(context);
        if (data && event == PE_EVENT_NAV_PACK) {
            const auto* d = static_cast<const tagPE_CONSUMER_EVENT_NAV_PACK*>(data);
            Pack p{event, d->input,       d->reserved, Copy(d->pci, kPciBytes), Copy(d->dsi, kDsiBytes),
                   {},    OS_GetTicks64()};
            self->Add(std::move(p));
        } else if (data && event == PE_EVENT_RDI_PACK) {
            const auto* d = static_cast<const tagPE_CONSUMER_EVENT_RDI_PACK*>(data);
            Pack p{event, d->input, 0, {}, {}, Copy(d->rdi, kRdiBytes), OS_GetTicks64()};
            self->Add(std::move(p));
        }
        return self->events_ ? EventLog::Hook(self->events_, event, data, input) : 0;
    }

    std::vector<Pack> All() const {
        std::lock_guard lock(m_);
        return packs_;
    }
    size_t Count() const {
        std::lock_guard lock(m_);
        return packs_.size();
    }
    void Clear() {
        std::lock_guard lock(m_);
        packs_.clear();
    }

private:
    static std::vector<u8> Copy(const u8* from, size_t n) {
        return from ? std::vector<u8>(from, from + n) : std::vector<u8>{};
    }
    void Add(Pack p) {
        std::lock_guard lock(m_);
        packs_.push_back(std::move(p));
    }
    EventLog* events_ = nullptr;
    mutable std::mutex m_;
    std::vector<Pack> packs_;
};

// One 2,048-byte program-stream sector around a pack's packets (a NAV or
// RDI pack from dvdpack): pack header, system header, then the packets.
inline std::vector<u8> PsSector(const std::vector<u8>& packets) {
    static constexpr u8 kHeaders[] = {0x00, 0x00, 0x01, 0xBA, 0x44, 0x00, 0x04, 0x00, 0x04, 0x01,
                                      0x01, 0x89, 0xC3, 0xF8, 0x00, 0x00, 0x01, 0xBB, 0x00, 0x12,
                                      0x80, 0xC4, 0xE1, 0x00, 0xE1, 0xFF, 0xB9, 0xE0, 0xE8, 0xB8,
                                      0xC0, 0x20, 0xBD, 0xE0, 0x3A, 0xBF, 0xE0, 0x02};
    std::vector<u8> sector(2048, 0);
    std::memcpy(sector.data(), kHeaders, sizeof kHeaders);
    std::memcpy(sector.data() + sizeof kHeaders, packets.data(),
                std::min(packets.size(), sector.size() - sizeof kHeaders));
    return sector;
}
inline std::vector<u8> NavSector(const dvdpack::NavFields& f) { return PsSector(dvdpack::NavPack(f)); }
inline std::vector<u8> RdiSector(const dvdpack::RdiFields& f) { return PsSector(dvdpack::RdiPack(f)); }
// The pack with sync time `pts` (90 kHz) of the family's consumer.
inline std::vector<u8> PackSector(Family family, u32 pts) {
    if (family == Family::Dvd) return NavSector({.startPtm = pts, .endPtm = pts + 45045, .scr = pts - 5000});
    return RdiSector({.sync = pts, .start = pts, .end = pts + 45045});
}

class DvdConsumerRig {
public:
    explicit DvdConsumerRig(const RigSetup& setup = {}) : setup_(setup) {
        FixtureSetup f{};
        f.input = setup.input;
        f.pacing = setup.pacing;
        f.payloads = setup.payloads;
        fixture = std::make_unique<ConsumerFixture>(f);
        packs.ForwardTo(&fixture->events);
        if (setup.make) {
            consumer = setup.make();
            dvd = dynamic_cast<cPEConsumer_DVD*>(consumer);
            vrm = dynamic_cast<cPEConsumer_VRM*>(consumer);
        } else if (setup.family == Family::Dvd)
            consumer = dvd =
                static_cast<cPEConsumer_DVD*>(peMakeConsumerDVD(PE_ISTREAMCTRL_STREAM_TYPE_DVD, setup.input));
        else
            consumer = vrm = static_cast<cPEConsumer_VRM*>(
                peMakeConsumerVRM(PE_ISTREAMCTRL_STREAM_TYPE_DVD_VR, setup.input));
        if (!consumer) ADD_FAILURE() << "the maker made no consumer";
        if (setup.configure && consumer) Configure();
    }
    ~DvdConsumerRig() {
        if (consumer) {
            if (consumer->m_ConsumerState.load() != 0) consumer->Reset();
            delete consumer;
        }
        if (subpic) {
            SPUDetachInputStream(subpic);
            SPUDetachSyncCallback(subpic);
            SPUDelete(subpic);
        }
        graphics.reset();
        fixture.reset();
    }
    DvdConsumerRig(const DvdConsumerRig&) = delete;
    DvdConsumerRig& operator=(const DvdConsumerRig&) = delete;

    // Configure, hook and input stream, as stream control orders them; then
    // the stream selection when the setup asks for it.
    void Configure() {
        ASSERT_EQ(consumer->Configure(&fixture->config), PE_SUCCESS);
        ASSERT_EQ(consumer->AttachEvent(&PackLog::Hook, &packs), PE_SUCCESS);
        ASSERT_EQ(consumer->AttachInputStream(fixture->input, setup_.input), PE_SUCCESS);
        if (setup_.selectStreams) SelectStreams();
    }

    void SelectStreams() {
        decoder = fixture->OpenDecoder(bdvd_decode_primary);
        ASSERT_NE(decoder, nullptr);
        pectest::ArmDecoderEvents(decoder);
        _tagPE_ISTREAMCTRL_VIDEO_ATTRIBUTES video{};
        _tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES audio{
            PE_ISTREAMCTRL_AUDIO_FS_48000, PE_ISTREAMCTRL_AUDIO_CHANNELS_STEREO, 0, 0, 0, 0, 0, 0, 0};
        EXPECT_EQ(consumer->DemuxAddVideoPS(0xE0, 0, PE_ISTREAMCTRL_VIDEO_TYPE_MPEG2, decoder, 0, 0, &video),
                  PE_SUCCESS);
        EXPECT_EQ(consumer->DemuxAddAudioPS(0xBD, 0x80, PE_ISTREAMCTRL_AUDIO_TYPE_AC3, &audio, decoder, 0, 0),
                  PE_SUCCESS);
        EXPECT_EQ(bdvd_decode_start(decoder, fixture->window), bdvd_ok);
    }

    // A sub-picture decoder on the sub-picture layer (made once).
    void* Subpic() {
        if (subpic) return subpic;
        graphics = std::make_unique<SpuGraphicsRig>();
        EXPECT_TRUE(graphics->up());
        EXPECT_EQ(SPUCreate(&subpic, SPU_MODE_0), 0);
        return subpic;
    }
    static u32 SpuStateOf(void* decoder) {
        unsigned int status = 0;
        (void)SPUGetStatus(decoder, &status);
        return status & SPU_STATUS_STATE_MASK;
    }

    // ---- senders: each waits for a free input message ------------------------------

    void Send(const cPEStreamMessage& message) { fixture->Send(message); }
    // A data message holding the bytes (one pool payload, so at most its size).
    void SendData(std::span<const u8> bytes, const cPEStreamMessage& words = {}) {
        cPEStreamMessage m = words;
        m.payload = fixture->MakePayload(bytes);
        Send(m);
    }
    // An information record from its bytes; `sync` makes it synchronous (the
    // semaphore is given once the consumer handled it).
    void SendInfo(std::span<const u8> record, u32 sync = 0, const cPEStreamMessage& words = {}) {
        cPEStreamMessage m = words;
        m.infoFlag = 1;
        m.releaseSemaphore = sync;
        m.payload = fixture->MakePayload(record);
        Send(m);
    }
    template <class Record>
    void SendRecord(const Record& record, u32 sync = 0, const cPEStreamMessage& words = {}) {
        u8 bytes[sizeof record];
        std::memcpy(bytes, &record, sizeof record);
        SendInfo(bytes, sync, words);
    }
    // A clip record (times in 45 kHz).
    void SendClipRecord(u32 start, u32 end, u8 firstCode = 0, u8 secondCode = 0, u32 sync = 0) {
        tagDR_TIMING_INFO r{};
        r.type = kInfoTimingInformation;
        r.firstCode = firstCode;
        r.secondCode = secondCode;
        r.start = start;
        r.end = end;
        SendRecord(r, sync);
    }
    void SendStepBoundary(u32 vobuNumber, u32 cellFlag = 0) {
        const tagDR_VOBU_INFO r{kInfoVobuInformation, vobuNumber, cellFlag};
        SendRecord(r);
    }
    // The first `size` bytes of a record of `kind` (shorter than its kind needs).
    void SendShortRecord(u32 kind, size_t size) {
        std::vector<u8> bytes(16, 0);
        std::memcpy(bytes.data(), &kind, sizeof kind);
        SendInfo(std::span<const u8>(bytes).first(std::min<size_t>(size, bytes.size())));
    }
    // A message without data: begin or end of stream with its context, or a flush hook.
    void SendMarker(bool begin, bool end, void* context = nullptr) {
        cPEStreamMessage m{};
        m.beginOfStream = begin ? 1 : 0;
        m.endOfStream = end ? 1 : 0;
        m.context = context;
        Send(m);
    }

    // What stream control's take-down does with the input stream: the
    // messages left in it give their payloads back. Returns how many.
    u32 DrainInput() {
        u32 n = 0;
        while (u8* slot = fixture->input->ReceiveMsg(OS_NO_WAIT)) {
            cPEStreamMessage m;
            std::memcpy(&m, slot, sizeof m);
            if (m.payload) {
                OS_TaskLock();
                globalPayloadManager->ReleasePayload(m.payload);
                OS_TaskUnlock();
            }
            fixture->input->ReleaseMsg(slot);
            ++n;
        }
        return n;
    }

    // ---- waits on the OS clock -------------------------------------------------------

    static bool WaitFor(const std::function<bool()>& done, u32 ms = 10000) {
        return pectest::WaitFor(done, ms);
    }
    u32 PayloadsInUse() const { return fixture->PayloadsInUse(); }
    EventLog& Events() { return fixture->events; }
    standin::decode::DecoderRecord DecoderRecord() const {
        return standin::decode::Decoder(static_cast<u32>(bdvd_decode_primary));
    }

    RigSetup setup_;
    std::unique_ptr<ConsumerFixture> fixture;
    cPEConsumer* consumer = nullptr;
    cPEConsumer_DVD* dvd = nullptr;  // one of these two is set
    cPEConsumer_VRM* vrm = nullptr;
    PackLog packs;
    bdvd_decode* decoder = nullptr;
    void* subpic = nullptr;
    std::unique_ptr<SpuGraphicsRig> graphics;
};

// The OS accounting is taken before the rig comes up and checked after it went down.
class DvdConsumerTest : public ::testing::Test {
protected:
    void Make(const RigSetup& setup = {}) { rig = std::make_unique<DvdConsumerRig>(setup); }
    void TearDown() override {
        rig.reset();
        leaks.expectNothingLeft();
    }

    cTimingProfiling* profiler_ = cTimingProfiling::Instance();
    OsLeakCheck leaks;
    std::unique_ptr<DvdConsumerRig> rig;
};

}  // namespace dvdrig
