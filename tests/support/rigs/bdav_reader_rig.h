// The disc reader set up on a BDAV writer tree as the BDAV adapter sets it
// up: the tree in the virtual drive, the clip information of every clip the
// listing names loaded, the reader identified as a BDAV reader (disc type 9)
// with its three streams attached, an event handler that records every
// event (taking and freeing the DR_EVENT_CLIP_READ records) and a collector
// on each stream that keeps every message with a copy of its payload's bytes
// and of the context-ring entry it points at.
//
//   class MyTest : public bdavtest::BdavReaderTest {};
//   TEST_F(MyTest, Plays) {
//       auto all = PlayToEnd({.clip = 1001, .in = 64501, .out = 244681});
//       ...
//   }
//
// The rig, the messages, their shapes, the file bytes and the event
// recorder are the BD-ROM rig's: both readers' ring entries are {context,
// SPN, clip number}.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

#include "core/bdav/database/bdav_clpinfodb.h"
#include "dr/dr_prefetch_bdav/dr_prefetch_bdav.h"
#include "fixtures/bdav_layout.h"
#include "rigs/bdrom_reader_rig.h"

namespace bdavtest {

static_assert(sizeof(tagDR_BDAV_RING_ENTRY) == sizeof(tagDR_BDROM_RING_ENTRY) &&
                  offsetof(tagDR_BDAV_RING_ENTRY, spn) == offsetof(tagDR_BDROM_RING_ENTRY, spn) &&
                  offsetof(tagDR_BDAV_RING_ENTRY, clipNumber) == offsetof(tagDR_BDROM_RING_ENTRY, clipNumber),
              "the BD-ROM rig's collector reads BDAV ring entries");

using bdromtest::Collector;
using bdromtest::EventRecorder;
using bdromtest::FileBytes;
using bdromtest::Folded;
using bdromtest::Message;
using bdromtest::Shape;

inline constexpr u32 kStreams = 3;
inline constexpr u64 kPacket = 192;

inline std::string TreePath(const std::string& tree) {
    return bdav_layout::TreePath(METANAV_FIXTURES_DIR, tree);
}
inline bdav_layout::Layout Listing(const std::string& tree) {
    return bdav_layout::Listing(METANAV_FIXTURES_DIR, tree);
}
inline std::string DirectoryName(u8 directory) {
    return directory == 0 ? "BDAV" : "BDAV" + std::to_string(directory);
}
inline std::string StreamName(u8 directory, u32 clip) {
    return DirectoryName(directory) + "/STREAM/" + bdromtest::ClipName(clip) + ".m2ts";
}

// A clip's source packets for a window, as its clip information gives them.
struct ClipRange {
    u32 first = 0, last = 0;
};
inline ClipRange RangeOf(u8 directory, u32 clip, u8 stcId, u32 in, u32 out) {
    BDAV_ClpInfo ci;
    ClipRange r;
    EXPECT_EQ(ci.Load(directory, clip), 0) << clip;
    EXPECT_EQ(ci.SetInOut(stcId, in, out), 0) << clip;
    r.first = ci.GetSPNStart();
    r.last = ci.GetSPNEnd();
    return r;
}

// One play command as DRPlay takes it, in the test's terms.
struct Command {
    u8 directory = 0;
    u32 clip = 1001;
    u32 in = 64501;
    u32 out = 244681;
    u32 connection = 1;
    u32 stream = 0;
    u8 stcId = 0;
    bool bridgeAfter = false;
    bool bridgeBefore = false;
    u32 bridgeClip = 0;
    u32 reverse = 0;
    u8 speed = 0;
};

// The BD-ROM rig with the recorded disc's set-up: its tree, its clip
// database, disc type 9 and three streams; the drive, pool, collectors,
// event recorder, fault injection and tear-down are the BD-ROM rig's.
class BdavReaderTest : public bdromtest::BdromReaderTest {
protected:
    std::string Tree() const override { return TreePath("rec"); }
    virtual std::string ListingName() const { return "rec"; }

    BdavReaderTest() {
        depths_ = {bdromtest::kHighRateDepth, bdromtest::kHighRateDepth, bdromtest::kHighRateDepth, 0};
    }

    void SetUp() override {
        DriveReset();
        DriveSetTimings(10, 10, 10);
        DRIVE_DISC_OPTIONS options{};
        options.spunUp = 1;
        ASSERT_EQ(DriveInsertDiscWith(Tree().c_str(), &options), DRIVE_OK)
            << Tree() << " (the fixtures target)";
        ASSERT_NO_FATAL_FAILURE(drtest::StartLoader(drive_));
        ASSERT_EQ(BDAVClpiDBManagerCreate(), 0);
        bdavLoaded_ = true;
        for (const bdav_layout::Record& clip : Listing(ListingName()).All("clip"))
            EXPECT_EQ(
                BDAVClpiDBManagerLoadClip(static_cast<u8>(std::stoi(clip.at[0])), std::stoul(clip.at[1])), 0)
                << clip.at[1];
        pool_.emplace(poolBuffers_, bufferBytes_);
        ASSERT_EQ(DRCreate(&h_), 0);
        ASSERT_EQ(DRAttachEventHandler(h_, &Handler, this), 0);
        ASSERT_EQ(DRAttach(h_, drive_), 0);
        ASSERT_EQ(DRIdentifyType(h_, DR_DISK_TYPE_BDAV), 0);
        for (u32 s = 0; s < kStreams; ++s) {
            streams_[s].emplace(depths_[s]);
            ASSERT_EQ(DRAttachStream(h_, streams_[s]->get(), static_cast<_tagDR_STREAM>(s)), 0);
            ASSERT_EQ(DRQueueControl(h_, static_cast<_tagDR_STREAM>(s), DR_QUEUE_ENABLE), 0);
            collectors_[s].emplace(streams_[s]->get());
        }
    }
    // The database goes before the BD-ROM rig's leak check, once no command runs.
    void TearDown() override {
        if (h_) (void)DRStop(h_);
        if (bdavLoaded_) {
            EXPECT_EQ(BDAVClpiDBManagerDelete(), 0);
        }
        BdromReaderTest::TearDown();
        (void)DriveEject();
    }

    // The handler takes each DR_EVENT_CLIP_READ record and frees it, as a
    // receiver must; the recorder sees every event (those with data null).
    static u32 Handler(void* self, _tagDR_EVENT_CODE code, void* data) {
        auto* rig = static_cast<BdavReaderTest*>(self);
        if (code == DR_EVENT_CLIP_READ && data) {
            {
                std::lock_guard<std::mutex> hold(rig->m_);
                rig->clipReads_.push_back(*static_cast<tagDR_BDAV_CLIP_READ*>(data));
            }
            OS_MemFree(data);
            data = nullptr;
        }
        return EventRecorder::Handler(&rig->events_, code, data);
    }
    std::vector<tagDR_BDAV_CLIP_READ> ClipReads() const {
        std::lock_guard<std::mutex> hold(m_);
        return clipReads_;
    }

    std::string ClipFile(u8 directory, u32 clip) const { return Tree() + "/" + StreamName(directory, clip); }
    static std::string PlayerPath(u8 directory, u32 clip) {
        return "/mnt/cdrom/" + StreamName(directory, clip);
    }

    i32 Play(const Command& c, uintptr_t context = 0xC0) {
        const std::string clip = bdromtest::ClipName(c.clip);
        const std::string bridge = bdromtest::ClipName(c.bridgeClip);
        _tagDR_PARAMS_BDAV p{};
        p.stream = c.stream;
        p.connection = c.connection;
        p.directory = c.directory;
        p.clipName = clip.c_str();
        p.inTime = c.in;
        p.outTime = c.out;
        p.stcId = c.stcId;
        p.bridgeBeforeNext = c.bridgeAfter ? 1 : 0;
        p.bridgeBeforeThis = c.bridgeBefore ? 1 : 0;
        p.bridgeClipName = c.bridgeAfter || c.bridgeBefore ? bridge.c_str() : nullptr;
        p.reverse = c.reverse;
        p.trickLevel = c.speed;
        return DRPlay(h_, &p, reinterpret_cast<void*>(context));
    }
    std::vector<Message> PlayToEnd(const Command& c, uintptr_t context = 0xC0) {
        for (auto& collector : collectors_)
            if (collector) collector->clear();
        EXPECT_EQ(Play(c, context), 0);
        EXPECT_TRUE(WaitUntil([&] { return Idle(c.stream); }, 60000)) << "the command did not end";
        return Messages(c.stream);
    }
    static std::vector<Message> Data(const std::vector<Message>& all) {
        std::vector<Message> out;
        for (const Message& m : all)
            if (m.data()) out.push_back(m);
        return out;
    }

    bool bdavLoaded_ = false;
    mutable std::mutex m_;
    std::vector<tagDR_BDAV_CLIP_READ> clipReads_;
};

}  // namespace bdavtest
