// What the DVD-VR prefetcher's tests share: a disc reader on the virtual
// drive with a DVD-VR disc in it, the prefetcher on stream 0 and on stream 1,
// a consumer per stream that keeps every message with a copy of its payload,
// the play request, a trick table made from the disc's VOBU map, and the
// VRO bytes `dd` cuts from the disc's tree.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/vrm/vrm_sru.h"
#include "dr/dr_base/dr.h"
#include "dr/dr_prefetch_vrm/dr_prefetch_vrm.h"
#include "drive/drive_control.h"
#include "fixtures/dvdvr_layout.h"
#include "os/os.h"
#include "recorders/kept_messages.h"
#include "rigs/drive_reader_test.h"

namespace vrmtest {

struct Message : drtest::KeptMessage {
    bool data() const { return !info() && payloadSent(); }
    bool payloadSent() const { return !bytes.empty(); }
};

using Collector = drtest::KeptCollector<Message>;
using drtest::DataOf;
using drtest::InfoOf;
using drtest::JoinedData;

// One play request; sectorExtent is the movie's last sector or the count of
// a still or audio part.
struct Request {
    u32 stream = 0;
    u32 playType = 0;
    u32 first = 0;
    u32 extent = 0;
    u64 startTime = 0;
    u64 endTime = 0;
    VRM_TRICK_TABLE* table = nullptr;
    u32 trickRead = 0;
    u32 backward = 0;
    u32 skip = 0;
    u32 seamlessGap = 0;
};

// The trick table the navigator builds for a VOB: one entry per VOBU of its
// map, kept alive with the test.
struct TrickTable {
    std::vector<VRM_TRICK_ENTRY> entries;
    VRM_TRICK_TABLE table{};
    explicit TrickTable(const std::vector<dvdvr_layout::Vobu>& vobus) {
        for (const auto& v : vobus) entries.push_back({static_cast<u8>(v.firstRef), v.sector});
        table.usCount = static_cast<u16>(entries.size());
        table.psEntry = entries.data();
    }
    TrickTable(const TrickTable&) = delete;
};

// A disc reader with Disc() in the drive and the DVD-VR prefetcher on both
// streams.
class VrmReaderTest : public drtest::DriveReaderTest<Collector> {
protected:
    virtual std::string DiscName() { return "ntsc"; }
    std::string Disc() override { return dvdvr_layout::Iso(DiscName()); }
    _tagDR_DISK_TYPE DiskType() override { return DR_DISK_TYPE_VRM; }

    void SetUp() override {
        ASSERT_NO_THROW(layout_ = dvdvr_layout::Read(DiscName()));
        drtest::DriveReaderTest<Collector>::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_EQ(DRAttachStream(h_, NewStream(streamDepth_), DR_STREAM_1), 0);
        ASSERT_EQ(DRQueueControl(h_, DR_STREAM_1, DR_QUEUE_ENABLE), 0);
        second_.emplace(streams_[1]->get(), "kept collector 1");
    }
    void TearDown() override {
        if (h_) (void)DRStop(h_);
        second_.reset();
        drtest::DriveReaderTest<Collector>::TearDown();
    }

    i32 Play(const Request& r, uintptr_t context = 0x5A) {
        _tagDR_PARAMS_VRM p{};
        p.stream = r.stream;
        p.playType = r.playType;
        p.trickTable = r.table;
        p.vobuSkip = r.skip;
        p.backward = r.backward;
        p.trickRead = r.trickRead;
        p.startSector = r.first;
        p.sectorExtent = r.extent;
        p.startTime = r.startTime;
        p.endTime = r.endTime;
        p.seamlessGap = r.seamlessGap;
        return DRPlay(h_, &p, drtest::AsContext(context));
    }

    bool StreamIdle(_tagDR_STREAM stream) {
        uintptr_t busy = 1;
        uintptr_t queues = 0;
        Collector& c = stream == DR_STREAM_0 ? *collector_ : *second_;
        return DRGetStatus(h_, stream, DR_STAT_BUSY, &busy) == 0 &&
               DRGetStatus(h_, stream, DR_STAT_QUEUES, &queues) == 0 && busy == 0 && queues == 1 &&
               PoolFull() && !c.handling();
    }
    // Plays one request to its end; the messages of its stream. A seamless
    // movie is queued without waiting, so its end is waited for by the end
    // of stream it must send.
    std::vector<Message> PlayToEnd(const Request& r, uintptr_t context = 0x5A) {
        const _tagDR_STREAM stream = r.stream == 0 ? DR_STREAM_0 : DR_STREAM_1;
        Collector& c = stream == DR_STREAM_0 ? *collector_ : *second_;
        c.clear();
        EXPECT_EQ(Play(r, context), 0);
        if (r.seamlessGap) {
            EXPECT_TRUE(WaitUntil(
                [&] {
                    const auto all = c.all();
                    return !all.empty() && all.back().m.endOfStream == 1;
                },
                30000));
        }
        EXPECT_TRUE(WaitUntil([&] { return StreamIdle(stream); }, 30000)) << "the command did not end";
        return c.all();
    }

    std::string Vro(const char* name) { return dvdvr_layout::File(DiscName(), name); }
    std::vector<u8> MovieBytes(u64 first, u64 last) {
        return dvdvr_layout::Dd(Vro("VR_MOVIE.VRO"), first, last);
    }

    // The drive sector of a file's first sector, through the file layer.
    static u32 FirstSectorOf(const char* path) {
        u32 file = 0;
        u32 lba = 0;
        EXPECT_EQ(OS_FileOpen(path, &file), 0) << path;
        EXPECT_EQ(OS_FileGetLBA(file, &lba), 0) << path;
        EXPECT_EQ(OS_FileClose(file), 0);
        return lba;
    }

    std::vector<intptr_t> Errors() const { return events_.of(DR_EVENT_ERROR); }

    dvdvr_layout::Layout layout_;
    std::optional<Collector> second_;
};

// The messages of one command without their data, as flags: B begin, T
// timing, D data, E error, Z end; for a test that checks the framing.
inline std::string Shape(const std::vector<Message>& all) {
    std::string out;
    for (const Message& m : all) {
        if (m.info())
            out += 'T';
        else if (m.m.beginOfStream)
            out += 'B';
        else if (m.m.endOfStream)
            out += 'Z';
        else if (m.m.errorFlag && !m.payloadSent())
            out += 'E';
        else if (m.payloadSent())
            out += 'D';
        else
            out += '?';
    }
    return out;
}

// Runs of the same letter collapsed ("BTDDDZ" is "BTDZ").
inline std::string Squeezed(const std::string& shape) {
    std::string out;
    for (char c : shape)
        if (out.empty() || out.back() != c) out += c;
    return out;
}

}  // namespace vrmtest
