// What the chunk-reader, extent and flush tests of the BD-ROM prefetcher
// share: a prefetcher with its members opened up and its commands recorded
// instead of played, configured on an output stream over a payload pool and
// a clip-information database; synthetic clip files below a temporary
// platform root whose source packets name their own view and SPN; and a
// drain that takes every queued message off a stream.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "bdmv/clpinfodb/clpinfodb.h"
#include "dr/dr_prefetch_bdrom/dr_prefetch_bdrom.h"
#include "fixtures/clpi_writer.h"
#include "runtime/temp_root.h"
#include "unit/dr/dr_base/reader/dr_test_support.h"

namespace bdchunk {

inline constexpr u32 kPacket = 192;

class Probe : public DRPrefetch_BDROM {
public:
    ~Probe() override { Stop(1); }
    // Commands queued to the task are recorded, not played.
    i32 dataRetrieve(tagPlayCmd command) override {
        {
            std::lock_guard<std::mutex> hold(m);
            played.push_back(command);
        }
        OpenQueueGate();
        return 0;
    }
    std::vector<tagPlayCmd> Played() const {
        std::lock_guard<std::mutex> hold(m);
        return played;
    }
    using DRPrefetch::abort_;
    using DRPrefetch::capabilities_;
    using DRPrefetch::queueEnabled_;
    using DRPrefetch_BDROM::applicationType_;
    using DRPrefetch_BDROM::CurrentRingEntry;
    using DRPrefetch_BDROM::dependentBound_;
    using DRPrefetch_BDROM::dependentClip_;
    using DRPrefetch_BDROM::dependentStream_;
    using DRPrefetch_BDROM::direction_;
    using DRPrefetch_BDROM::force2D_;
    using DRPrefetch_BDROM::mainBound_;
    using DRPrefetch_BDROM::mainClip_;
    using DRPrefetch_BDROM::recordingRate_;
    using DRPrefetch_BDROM::speed_;
    using DRPrefetch_BDROM::TakeRingEntry;

    mutable std::mutex m;
    std::vector<tagPlayCmd> played;
};

// Source packet `spn` of a view: its header holds the view and the SPN, the
// sync byte follows, the rest is a pattern of both.
inline std::vector<u8> Packets(u32 view, u32 count) {
    std::vector<u8> bytes(static_cast<std::size_t>(count) * kPacket);
    for (u32 spn = 0; spn < count; ++spn) {
        u8* p = bytes.data() + static_cast<std::size_t>(spn) * kPacket;
        p[0] = static_cast<u8>(view);
        p[1] = static_cast<u8>(spn >> 16);
        p[2] = static_cast<u8>(spn >> 8);
        p[3] = static_cast<u8>(spn);
        p[4] = 0x47;
        for (u32 k = 5; k < kPacket; ++k) p[k] = static_cast<u8>(spn * 7 + k + view * 13);
    }
    return bytes;
}

inline std::vector<u8> Slice(const std::vector<u8>& bytes, u64 from, u64 to) {
    return {bytes.begin() + static_cast<std::ptrdiff_t>(from),
            bytes.begin() + static_cast<std::ptrdiff_t>(to)};
}

struct Taken {
    cPEStreamMessage message;
    std::vector<u8> bytes;
    bool hasEntry;
    tagDR_BDROM_RING_ENTRY entry;  // as the ring held it when drained
};

// Every queued message of the stream, oldest first, payloads and slots given back.
inline std::vector<Taken> Drain(cStream* stream) {
    std::vector<Taken> out;
    while (u8* slot = stream->ReceiveMsg(OS_NO_WAIT)) {
        Taken t{};
        std::memcpy(&t.message, slot, sizeof t.message);
        if (cPayload* payload = t.message.payload) {
            t.bytes.assign(payload->rd_ptr(), payload->wr_ptr());
            OS_TaskLock();
            payload->buffer()->owner->ReleasePayload(payload);
            OS_TaskUnlock();
        }
        if (const auto* e = static_cast<const tagDR_BDROM_RING_ENTRY*>(t.message.ringEntry)) {
            t.hasEntry = true;
            t.entry = *e;
        }
        stream->ReleaseMsg(slot);
        out.push_back(std::move(t));
    }
    return out;
}

inline std::vector<u8> Joined(const std::vector<Taken>& taken) {
    std::vector<u8> all;
    for (const Taken& t : taken) all.insert(all.end(), t.bytes.begin(), t.bytes.end());
    return all;
}

// A clip-information file with its extent start points (none: no extension data).
inline std::vector<u8> ClipWithExtents(const std::vector<u32>& starts, u32 packets) {
    clpi_writer::ClipSpec layout;
    layout.packets = packets;
    if (!starts.empty()) {
        layout.ext = true;
        layout.extEntries = {clpi_writer::ExtSpec{2, 4, clpi_writer::ExtentBytes(starts)}};
    }
    return clpi_writer::Build(layout);
}

// The prefetcher configured on a deep output stream (no fill level holds it
// back), the database created, files below a temporary root.
class ChunkRig : public ::testing::Test {
protected:
    static constexpr i32 kDepth = 64;
    void SetUp() override {
        ASSERT_EQ(ClpInfoMgrCreate(), 0);
        p_ = new Probe;
        ASSERT_EQ(p_->Configure(kLoader, out_.get(), &drtest::EventLog::Handler, &events_), 0);
    }
    void TearDown() override {
        delete p_;
        (void)Drain(out_.get());
        (void)Drain(second_.get());
        EXPECT_EQ(globalPayloadManager->GetPayloadStatus(), 0u) << "pool buffers left in use";
        EXPECT_EQ(ClpInfoMgrDelete(), 0);
    }

    // Loads a clip's information and binds the main or the dependent cursor to it.
    void Bind(bool main, u32 clip, const std::vector<u8>& info) {
        ASSERT_EQ(ClpInfoMgrLoadFromBytes(clip, std::span<const u8>(info), std::nullopt), 0);
        if (main) {
            ASSERT_EQ(p_->mainClip_.ClpInfoLoad(clip, -1), 0);
            p_->mainBound_ = true;
        } else {
            ASSERT_EQ(p_->dependentClip_.ClpInfoLoad(clip, 1), 0);
            p_->dependentBound_ = true;
        }
    }
    // Writes the file below the root and opens it.
    u32 Open(const std::string& path, const std::vector<u8>& bytes) {
        TempRoot::Write(root_.host(path), bytes);
        u32 handle = 0;
        EXPECT_EQ(OS_FileOpenAV(path.c_str(), &handle), 0) << path;
        handles_.push_back(handle);
        return handle;
    }
    ~ChunkRig() override {
        for (u32 h : handles_) (void)OS_FileClose(h);
    }

    static inline void* const kLoader = drtest::AsContext(0x10);
    static inline void* const kContext = drtest::AsContext(0xC0);
    TempRoot root_{"bdchunk"};
    LogCapture log_;
    drtest::EventLog events_;
    drtest::Pool pool_{80, kBdromChunkBytes};
    drtest::Stream out_{kDepth, "output"};
    drtest::Stream second_{kDepth, "dependent"};
    Probe* p_ = nullptr;
    std::vector<u32> handles_;
};

}  // namespace bdchunk
