// The disc reader set up on a BD-ROM tree as the BD-ROM adapter sets it up:
// the tree in the virtual drive, its clip information loaded, the reader
// identified as a BD-ROM reader (disc type 7) with its four streams attached
// (0 and 1 high bit rate, 135 messages; 2 and 3 low bit rate, 8 messages),
// an event handler that records every event and answers DR_EVENT_PLAY as the
// test says, and a collector on each stream that keeps every message with a
// copy of its payload's bytes and of the context-ring entry it points at.
//
//   class MyTest : public bdromtest::BdromReaderTest {
//       std::string Tree() const override { return bdromtest::TreePath("hdmv"); }
//   };
//   TEST_F(MyTest, Plays) {
//       auto all = PlayToEnd({.clip = 1, .in = 0, .out = 0xFFFFFFFF});
//       ...
//   }
//
// A test that consumes a stream itself (a real consumer) sets collect_[n]
// false in its constructor; one that needs other queue depths sets depths_.
// A tree without CLIPINF is allowed: the test then loads its own clip
// information (ClpInfoMgrLoadFromBytes) after SetUp.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "bdmv/clpinfodb/clpinfodb.h"
#include "cPEStreamMessage.h"
#include "dr/dr_base/dr.h"
#include "dr/dr_prefetch_bdrom/dr_prefetch_bdrom.h"
#include "drive/drive_control.h"
#include "drive/loader.h"
#include "recorders/kept_messages.h"
#include "recorders/log_capture.h"
#include "recorders/os_leak_check.h"
#include "rigs/virtual_loader.h"
#include "runtime/temp_root.h"
#include "runtime/wait_until.h"
#include "unit/dr/dr_base/reader/dr_test_support.h"

namespace bdromtest {

inline std::string TreePath(const std::string& name) {
    return std::string(METANAV_FIXTURES_DIR) + "/bdmv/" + name;
}

// A clip's stream file, interleaved file and clip information as the player names them.
inline std::string ClipName(u32 clip) {
    char name[8];
    std::snprintf(name, sizeof name, "%05u", clip);
    return name;
}

// One message as a collector took it: the message, a copy of its payload's
// bytes and of the ring entry it pointed at when it was taken.
struct Message : drtest::KeptMessage {
    std::optional<tagDR_BDROM_RING_ENTRY> ring;

    bool data() const { return !info() && m.payload != nullptr; }
};

using drtest::DataOf;
using drtest::InfoOf;
using drtest::JoinedData;

// One letter a message, for order checks: B begin, E end, R read error,
// F font list, T timing information, D data (d with the flush flag).
inline std::string Shape(const std::vector<Message>& all) {
    std::string out;
    for (const Message& message : all) {
        if (message.m.beginOfStream)
            out += 'B';
        else if (message.m.endOfStream)
            out += 'E';
        else if (message.m.errorFlag)
            out += 'R';
        else if (message.infoKind() == kInfoSubtitleFontList)
            out += 'F';
        else if (message.infoKind() == kInfoTimingInformation)
            out += 'T';
        else if (message.data())
            out += message.m.flushFlag ? 'd' : 'D';
        else
            out += '?';
    }
    return out;
}
// "DDDD" runs folded to one "D+", for comparing shapes of any length.
inline std::string Folded(const std::string& shape) {
    std::string out;
    for (size_t i = 0; i < shape.size(); ++i) {
        out += shape[i];
        if (shape[i] == 'D' && i + 1 < shape.size() && shape[i + 1] == 'D') {
            while (i + 1 < shape.size() && shape[i + 1] == 'D') ++i;
            out += '+';
        }
    }
    return out;
}

// Bytes [from, to) of a file on the host.
inline std::vector<u8> FileBytes(const std::string& path, u64 from, u64 to) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in.good()) << path;
    std::vector<u8> bytes(static_cast<size_t>(to > from ? to - from : 0));
    in.seekg(static_cast<std::streamoff>(from));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<size_t>(in.gcount()));
    return bytes;
}

// A clip's first presentation time and its end, from its first STC sequence.
struct Presentation {
    u32 start = 0, end = 0;
};
inline Presentation PresentationOf(u32 clip) {
    ClpInfo ci{};
    Presentation p{};
    EXPECT_EQ(ci.ClpInfoLoad(clip, -1), 0) << clip;
    tagSEQUENCEINFO_db* sequences = nullptr;
    if (ci.ClpInfoGet_SequenceInfo(&sequences) == 0 && sequences) {
        const ClpiAtcSequence& atc = sequences->ATC_sequences[0];
        const ClpiStcSequence& stc = atc.STC_sequences[atc.offset_STC_id];
        p = {stc.presentation_start_time, stc.presentation_end_time};
    }
    ci.ClpInfoUnload();
    return p;
}

// A clip's source packets for PlayItem times, as its clip information
// gives them (selector as for ClpInfoLoad), with its extent start points.
struct ClipRange {
    u32 first = 0, last = 0;
    std::vector<u32> extents;
};
inline ClipRange RangeOf(u32 clip, int selector, u32 in, u32 out) {
    ClpInfo ci{};
    ClipRange r{};
    EXPECT_EQ(ci.ClpInfoLoad(clip, selector), 0) << clip;
    EXPECT_EQ(ci.ClpInfoSet_InOut(0, in, out), 0) << clip;
    r.first = ci.ClpInfoGet_spnFirst();
    r.last = ci.ClpInfoGet_spnLast();
    tagEXTENT_START_POINT_db* ext = nullptr;
    EXPECT_EQ(ci.ClpInfoGet_ExtentStartPointInfo(&ext), 0) << clip;
    if (ext)
        r.extents.assign(ext->SPN_extent_start, ext->SPN_extent_start + ext->number_of_extent_start_points);
    ci.ClpInfoUnload();
    return r;
}

// A consumer task that keeps every message of one stream with the ring
// entry it points at. The entry stays as the message left it while fewer
// messages than the ring has entries were sent after it.
class Collector : public drtest::MessageCollector<Message> {
public:
    explicit Collector(cStream* stream)
        : MessageCollector(stream, "bdrom collector", [](const cPEStreamMessage& m, std::vector<u8> b) {
              Message kept{{m, std::move(b)}, std::nullopt};
              if (m.ringEntry) kept.ring = *static_cast<const tagDR_BDROM_RING_ENTRY*>(m.ringEntry);
              return kept;
          }) {}

    // Once stalled, nothing more is taken: a poll under way when the stall
    // came has run out (polls last 50 ms).
    void stall(bool on) {
        MessageCollector::stall(on);
        if (on) OS_TaskDelayMsec(100);
    }
};

// Records every event of the reader and answers DR_EVENT_PLAY: the n-th
// question (0 first) of the command is answered reply(n); 0 when no reply
// is set.
class EventRecorder {
public:
    struct Event {
        _tagDR_EVENT_CODE code;
        intptr_t data;  // for DR_EVENT_PLAY the request's context
        bool operator==(const Event&) const = default;
    };
    using Reply = std::function<u32(u32 question, void* context)>;

    static u32 Handler(void* self, _tagDR_EVENT_CODE code, void* data) {
        auto* recorder = static_cast<EventRecorder*>(self);
        Reply reply;
        u32 question = 0;
        {
            std::lock_guard<std::mutex> hold(recorder->m_);
            if (code == DR_EVENT_PLAY && data) {
                auto* request = static_cast<tagDR_PLAY_REQUEST*>(data);
                recorder->events_.push_back({code, reinterpret_cast<intptr_t>(request->context)});
                question = recorder->questions_++;
                reply = recorder->reply_;
                if (reply) request->reply = reply(question, request->context);
                return 0;
            }
            recorder->events_.push_back({code, reinterpret_cast<intptr_t>(data)});
        }
        return 0;
    }
    void answer(Reply reply) {
        std::lock_guard<std::mutex> hold(m_);
        reply_ = std::move(reply);
        questions_ = 0;
    }
    std::vector<Event> all() const {
        std::lock_guard<std::mutex> hold(m_);
        return events_;
    }
    std::vector<intptr_t> of(_tagDR_EVENT_CODE code) const {
        std::vector<intptr_t> out;
        for (const Event& e : all())
            if (e.code == code) out.push_back(e.data);
        return out;
    }
    u32 questions() const {
        std::lock_guard<std::mutex> hold(m_);
        return questions_;
    }
    void clear() {
        std::lock_guard<std::mutex> hold(m_);
        events_.clear();
        questions_ = 0;
    }

private:
    mutable std::mutex m_;
    std::vector<Event> events_;
    Reply reply_;
    u32 questions_ = 0;
};

// One play command as DRPlay takes it, in the test's terms.
struct Command {
    u32 clip = 1;
    u32 in = 0;
    u32 out = 0xFFFFFFFF;
    u32 connection = 1;
    u32 stream = 0;
    u8 stcId = 0;
    u32 backward = 0;
    u8 speed = 0;
    bool stereoscopic = false;
    bool force2D = false;
    u32 dependentClip = 0;
    i32 dependentSelector = 0;
    uintptr_t dependentContext = 0xD0;
};

inline constexpr u32 kHighRateDepth = 135;
inline constexpr u32 kLowRateDepth = 8;

class BdromReaderTest : public ::testing::Test {
protected:
    // The tree to play: a directory below the fixtures.
    virtual std::string Tree() const = 0;

    u32 poolBuffers_ = 160;
    u32 bufferBytes_ = kBdromChunkBytes;
    std::array<i32, DR_STREAMS> depths_{kHighRateDepth, kHighRateDepth, kLowRateDepth, kLowRateDepth};
    std::array<bool, DR_STREAMS> collect_{true, true, true, true};

    void SetUp() override {
        DriveReset();
        DriveSetTimings(10, 10, 10);
        ASSERT_TRUE(std::filesystem::is_directory(Tree())) << Tree() << " (made by the fixtures target)";
        ASSERT_EQ(DriveInsertDisc(Tree().c_str()), DRIVE_OK) << Tree();
        ASSERT_NO_FATAL_FAILURE(drtest::StartLoader(drive_));
        ASSERT_EQ(ClpInfoMgrCreate(), 0);
        clipsLoaded_ = true;
        std::error_code none;
        for (const auto& entry :
             std::filesystem::directory_iterator(HostPath("/mnt/cdrom/BDMV/CLIPINF"), none)) {
            const std::string name = entry.path().filename().string();
            if (name.size() != 10 || name.substr(5) != ".clpi") continue;
            const u32 clip = static_cast<u32>(std::stoul(name.substr(0, 5)));
            EXPECT_EQ(ClpInfoMgrLoad(clip, "/mnt/cdrom/BDMV/CLIPINF/", "/mnt/cdrom/BDMV/BACKUP/CLIPINF/"), 0)
                << name;
        }
        pool_.emplace(poolBuffers_, bufferBytes_);
        ASSERT_EQ(DRCreate(&h_), 0);
        ASSERT_EQ(DRAttachEventHandler(h_, &EventRecorder::Handler, &events_), 0);
        ASSERT_EQ(DRAttach(h_, drive_), 0);
        ASSERT_EQ(DRIdentifyType(h_, DR_DISK_TYPE_BDROM), 0);
        for (int s = 0; s < DR_STREAMS; ++s) {
            streams_[s].emplace(depths_[s]);
            ASSERT_EQ(DRAttachStream(h_, streams_[s]->get(), static_cast<_tagDR_STREAM>(s)), 0);
            ASSERT_EQ(DRQueueControl(h_, static_cast<_tagDR_STREAM>(s), DR_QUEUE_ENABLE), 0);
            if (collect_[s]) collectors_[s].emplace(streams_[s]->get());
        }
    }
    void TearDown() override {
        if (h_) {
            (void)DRStop(h_);
            for (auto& c : collectors_) c.reset();
            for (int s : {3, 2, 1, 0}) (void)DRDetachStream(h_, static_cast<_tagDR_STREAM>(s));
            EXPECT_EQ(DRDelete(h_), 0);
            h_ = nullptr;
        }
        for (auto& s : streams_) s.reset();
        if (pool_) {
            EXPECT_EQ(pool_->busyPercent(), 0u) << "every payload back in the pool";
        }
        pool_.reset();
        if (clipsLoaded_) {
            EXPECT_EQ(ClpInfoMgrDelete(), 0);
        }
        drtest::StopLoader(drive_);
        leaks_.expectNothingLeft();
    }

    // Where a player path lies on the host (the tree is linked below the root).
    std::string HostPath(const std::string& playerPath) const { return root_.host(playerPath); }
    std::string ClipFile(u32 clip) const { return Tree() + "/BDMV/STREAM/" + ClipName(clip) + ".m2ts"; }
    std::string InterleavedFile(u32 clip) const {
        return Tree() + "/BDMV/STREAM/SSIF/" + ClipName(clip) + ".ssif";
    }

    // Every read of the disc file that touches sectors [first, first + count)
    // of it fails, until DriveClearFaults.
    void FailSectorsOf(const std::string& playerPath, u32 first, u32 count) {
        drtest::FailSectorsOf(playerPath, first, count);
    }
    static std::string InterleavedPlayerPath(u32 clip) {
        return "/mnt/cdrom/BDMV/STREAM/SSIF/" + ClipName(clip) + ".ssif";
    }

    // Queues one command; DRPlay's result.
    i32 Play(const Command& c, uintptr_t context = 0xC0) {
        const std::string clip = ClipName(c.clip);
        const std::string dependent = ClipName(c.dependentClip);
        _tagDR_PARAMS_BDROM p{};
        p.stream = c.stream;
        p.connection = c.connection;
        p.clipName = clip.c_str();
        p.inTime = c.in;
        p.outTime = c.out;
        p.stcId = c.stcId;
        p.backward = c.backward;
        p.skipStep = c.speed;
        p.stereoscopic = c.stereoscopic ? 1 : 0;
        p.force2D = c.force2D ? 1 : 0;
        p.dependentClipName = c.stereoscopic ? dependent.c_str() : nullptr;
        p.dependentPid = c.stereoscopic ? c.dependentSelector : -1;
        p.dependentContext = c.stereoscopic ? reinterpret_cast<void*>(c.dependentContext) : nullptr;
        return DRPlay(h_, &p, reinterpret_cast<void*>(context));
    }
    // The stream's prefetcher is between commands with nothing queued, and
    // every message sent has been kept (each data message holds a payload, so
    // a full pool means none is still on its way).
    bool Idle(u32 stream) {
        uintptr_t busy = 1;
        uintptr_t queues = 0;
        const auto s = static_cast<_tagDR_STREAM>(stream);
        if (DRGetStatus(h_, s, DR_STAT_BUSY, &busy) != 0 || DRGetStatus(h_, s, DR_STAT_QUEUES, &queues) != 0)
            return false;
        for (const auto& c : collectors_)
            if (c && c->handling()) return false;
        return busy == 0 && (queues & 2) == 0 && pool_->busyPercent() == 0 && Drained();
    }
    bool Drained() {
        for (const auto& s : streams_)
            if (s && OS_MsgQNumMsgs(s->get()->fullList_) != 0) return false;
        return true;
    }
    // Plays one command to its end; what its stream carried.
    std::vector<Message> PlayToEnd(const Command& c, uintptr_t context = 0xC0) {
        for (auto& collector : collectors_)
            if (collector) collector->clear();
        EXPECT_EQ(Play(c, context), 0);
        EXPECT_TRUE(WaitUntil([&] { return Idle(c.stream); }, 60000)) << "the command did not end";
        return Messages(c.stream);
    }
    std::vector<Message> Messages(u32 stream) const {
        return collectors_[stream] ? collectors_[stream]->all() : std::vector<Message>{};
    }
    OsLeakCheck leaks_;
    LogCapture log_;
    TempRoot root_{"dr_bdrom", "root"};
    LOADER_HANDLE drive_ = nullptr;
    bool clipsLoaded_ = false;
    std::optional<drtest::Pool> pool_;
    EventRecorder events_;
    void* h_ = nullptr;
    std::array<std::optional<drtest::Stream>, DR_STREAMS> streams_;
    std::array<std::optional<Collector>, DR_STREAMS> collectors_;  // last: stop first
};

}  // namespace bdromtest
