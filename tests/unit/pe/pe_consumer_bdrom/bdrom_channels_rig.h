// A BD-ROM consumer on the stand-in platform with real graphics decoders, for
// the tests of its packet channels: the consumer fixture's configuration
// (event queue, platform mutex; no playback of its own), a source-packet
// feeder on the playback index the consumer's channels filter, PG and IG
// decoders on their layers whose parse tasks the test can take over, and a
// writer of 192-byte source packets around PES packets.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <span>
#include <vector>

#include "ig_decode/api/ig_info.h"
#include "rigs/ig_parse_task_end.h"
#include "pe/pe_consumer_bdrom/cPEConsumer_BDROM.h"
#include "unit/platform/decoder/decode_harness.h"
#include "unit/ig_decode/ig_rig.h"
#include "unit/pe/pe_consumer/consumer/consumer_fixture.h"
#include "unit/pg_decode/pg_rig.h"

namespace bdch {

using Bytes = std::vector<u8>;

// The PES packets of `pes` (back to back, each with its stated length) as
// source packets of `pid`: a packet starts each PES packet, the last one of
// each is filled up with adaptation-field stuffing.
inline Bytes SourcePackets(std::span<const u8> pes, u16 pid) {
    Bytes out;
    u8 continuity = 0;
    size_t at = 0;
    while (at + 6 <= pes.size()) {
        const size_t end = std::min(pes.size(), at + 6 + (size_t{pes[at + 4]} << 8 | pes[at + 5]));
        bool first = true;
        while (at < end) {
            const size_t n = std::min<size_t>(184, end - at);
            const u8 header[8] = {0,
                                  0,
                                  0,
                                  0,
                                  0x47,
                                  static_cast<u8>((first ? 0x40 : 0) | pid >> 8),
                                  static_cast<u8>(pid),
                                  static_cast<u8>((n < 184 ? 0x30 : 0x10) | continuity)};
            out.insert(out.end(), header, header + 8);
            if (n < 184) {
                const size_t field = 184 - n - 1;  // adaptation field length
                out.push_back(static_cast<u8>(field));
                if (field > 0) {
                    out.push_back(0);
                    out.insert(out.end(), field - 1, 0xFF);
                }
            }
            out.insert(out.end(), pes.begin() + static_cast<std::ptrdiff_t>(at),
                       pes.begin() + static_cast<std::ptrdiff_t>(at + n));
            continuity = (continuity + 1) & 0x0F;
            at += n;
            first = false;
        }
    }
    return out;
}

// One unit a view's parse queue received.
struct Unit {
    u32 pts = 0;
    u32 dts = 0;
    Bytes bytes;
    bool operator==(const Unit&) const = default;
};

// The units queued for a PG or IG view whose parse task the test ended.
inline std::vector<Unit> TakePgUnits(tag_PGPARSE* parser) {
    std::vector<Unit> units;
    for (const ::Unit& u : TakeUnits(parser)) units.push_back({u.pts, u.dts, u.bytes});
    return units;
}

inline std::vector<Unit> TakeIgUnits(tag_IGPARSE* parser) {
    std::vector<Unit> units;
    while (u8* raw = parser->queue->ReceiveMsg(OS_NO_WAIT)) {
        const auto* m = reinterpret_cast<const IGParseMessage*>(raw);
        units.push_back({m->pts, m->dts, Bytes(m->data, m->data + m->count)});
        parser->readOffset = static_cast<u32>(m->data + m->count - parser->ring);
        parser->queue->ReleaseMsg(raw);
    }
    return units;
}

struct ChannelRigSetup {
    _tagPE_ISTREAMCTRL_INPUT input = PE_ISTREAMCTRL_INPUT_MAIN;
    bool pg = false;  // a PG decoder (and its layer)
    bool ig = false;  // an IG decoder (and its layer)
    bool twoPlanes = false;
};

// Built in the order the platform needs: the fixture brings the platform up,
// the graphics rigs take the OS accounting after it, the consumer comes last
// and goes first (its channels closed, then reset).
class ChannelRig {
public:
    explicit ChannelRig(const ChannelRigSetup& setup = {}) {
        pectest::FixtureSetup f{};
        f.input = setup.input;
        f.playback = false;
        fixture = std::make_unique<pectest::ConsumerFixture>(f);
        if (setup.pg) {
            pgRig = std::make_unique<PgRig>();
            EXPECT_EQ(pgRig->create(&pg, setup.twoPlanes ? 1 : 0), PG_STATUS_OK);
        }
        if (setup.ig) {
            igRig = std::make_unique<IgRig>();
            ig = igRig->make(setup.twoPlanes);
        }
        consumer = std::make_unique<cPEConsumer_BDROM>();
        EXPECT_EQ(consumer->Configure(&fixture->config), PE_SUCCESS);
        EXPECT_EQ(consumer->AttachEvent(&pectest::EventLog::Hook, &fixture->events), PE_SUCCESS);
    }
    ~ChannelRig() {
        if (consumer->m_ConsumerState.load() != 0) {
            (void)consumer->DemuxRemoveDependentPGTS(true);
            (void)consumer->DemuxRemoveDependentIGTS(true);
            (void)consumer->DemuxRemovePGTS();
            (void)consumer->DemuxRemoveIGTS();
            consumer->Reset();
        }
        consumer.reset();
        feeder.reset();
        if (pg) {
            (void)PGStop(pg);
            EXPECT_EQ(PGDelete(pg), PG_STATUS_OK);
        }
        pgRig.reset();
        igRig.reset();
        fixture.reset();
    }
    ChannelRig(const ChannelRig&) = delete;
    ChannelRig& operator=(const ChannelRig&) = delete;

    // The playback index the consumer's channels filter.
    bdvd_playback_index Index() const { return static_cast<bdvd_playback_index>(consumer->m_Input + 1); }

    // Feeds source packets to the consumer's playback index and waits until
    // the playback has read them all.
    void Feed(std::span<const u8> sourcePackets) {
        if (!feeder)
            feeder = std::make_unique<harness::Feeder>(Index(), bdvd_playback_stream_type_source_packets, 32);
        ASSERT_TRUE(feeder->feed(sourcePackets, 6144));
        ASSERT_TRUE(feeder->drain());
    }

    // Waits until every channel gave back all it queued.
    static bool AllReleased() {
        return pectest::WaitFor([] {
            for (const auto& p : standin::decode::Packets())
                if (p.open && p.released < p.bytes) return false;
            return true;
        });
    }

    std::unique_ptr<pectest::ConsumerFixture> fixture;
    std::unique_ptr<PgRig> pgRig;
    std::unique_ptr<IgRig> igRig;
    tag_PGInfo* pg = nullptr;
    tag_IGInfo* ig = nullptr;  // deleted by its rig
    std::unique_ptr<cPEConsumer_BDROM> consumer;
    std::unique_ptr<harness::Feeder> feeder;
};

}  // namespace bdch
