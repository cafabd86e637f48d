// What the disc-reader tests share: a payload pool, output streams, a
// recording event handler, a consumer task, test-only prefetchers and their
// registration through the reader's own factory.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "cPEStreamMessage.h"
#include "cPayload.h"
#include "cStream.h"
#include "dr/dr_base/dr.h"
#include "dr/dr_base/dr_prefetch.h"
#include "dr/dr_base/dr_prefetch_factory.h"
#include "os/os.h"
#include "recorders/log_capture.h"
#include "recorders/os_leak_check.h"
#include "runtime/wait_until.h"

namespace drtest {

inline constexpr u32 kMs = 1000;  // ticks

// The engine's payload pool, made for one test.
class Pool {
public:
    Pool(u32 buffers, u32 size) : block_(static_cast<u8*>(OS_MemAlloc(buffers * size))) {
        globalPayloadManager = CreatePayloadMgr(block_, buffers, size);
        EXPECT_NE(globalPayloadManager, nullptr);
    }
    ~Pool() {
        DeletePayloadMgr(globalPayloadManager);
        globalPayloadManager = nullptr;
        OS_MemFree(block_);
    }
    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;
    u32 busyPercent() const { return globalPayloadManager->GetPayloadStatus(); }

private:
    u8* block_;
};

// A stream of stream messages as the adapters build them.
class Stream {
public:
    explicit Stream(i32 depth, const char* name = "reader")
        : block_(static_cast<u8*>(OS_MemAlloc(kStreamMessageSize * static_cast<u32>(depth)))),
          stream_(new cStream) {
        EXPECT_EQ(stream_->Initialize(block_, kStreamMessageSize, depth, name), 0);
    }
    ~Stream() { StreamTearDown(stream_, block_); }
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;
    cStream* get() const { return stream_; }
    u32 numFree() const { return static_cast<u32>(OS_MsgQNumMsgs(stream_->freeList_)); }

private:
    u8* block_;
    cStream* stream_;
};

// Records what reaches an attached event handler.
struct EventLog {
    struct Event {
        _tagDR_EVENT_CODE code;
        intptr_t data;
        void* context;
        bool operator==(const Event&) const = default;
    };
    static u32 Handler(void* self, _tagDR_EVENT_CODE code, void* data) {
        auto* log = static_cast<EventLog*>(self);
        std::lock_guard<std::mutex> hold(log->m);
        log->events.push_back({code, reinterpret_cast<intptr_t>(data), self});
        return 0;
    }
    std::vector<Event> all() const {
        std::lock_guard<std::mutex> hold(m);
        return events;
    }
    // The events of one code, as their data.
    std::vector<intptr_t> of(_tagDR_EVENT_CODE code) const {
        std::vector<intptr_t> out;
        for (const Event& e : all())
            if (e.code == code) out.push_back(e.data);
        return out;
    }
    void clear() {
        std::lock_guard<std::mutex> hold(m);
        events.clear();
    }
    mutable std::mutex m;
    std::vector<Event> events;
};

// A task that takes each message of a stream (in polls of 50 ms), gives its
// payload and slot back, then hands the message and a copy of its payload's
// bytes to `take`. While stalled it takes nothing. Owners declare it as their
// last member, so that it stops before what `take` touches goes.
class StreamTask {
public:
    using Take = std::function<void(const cPEStreamMessage&, std::vector<u8>)>;
    StreamTask(cStream* stream, const char* name, Take take) : stream_(stream), take_(std::move(take)) {
        task_ = OS_TaskSpawnParam(name, 100, 65536, &Entry, this, 0);
        EXPECT_NE(task_, OS_INVALID_HANDLE);
    }
    ~StreamTask() { stop(); }
    StreamTask(const StreamTask&) = delete;
    StreamTask& operator=(const StreamTask&) = delete;

    void stall(bool on) { stalled_ = on; }
    void stop() {
        if (!task_) return;
        quit_ = 1;
        OS_TaskJoin(task_);
        OS_TaskDelete(task_);
        task_ = 0;
    }
    // A message taken from the stream has not yet been handed on.
    bool handling() const { return handling_.load(); }
    // While `take` runs, on this task: the tag word of the message's pool
    // buffer (0 without a payload).
    u32 takenTag() const { return takenTag_; }

private:
    static u32 Entry(void* self) {
        static_cast<StreamTask*>(self)->Loop();
        return 0;
    }
    void Loop() {
        while (!quit_) {
            if (stalled_) {
                OS_TaskDelayMsec(5);
                continue;
            }
            u8* slot = stream_->ReceiveMsg(static_cast<i32>(OS_GetTickRate() / 20));
            if (!slot) continue;
            handling_ = true;
            cPEStreamMessage message;
            std::memcpy(&message, slot, sizeof message);
            std::vector<u8> bytes;
            takenTag_ = 0;
            if (cPayload* payload = message.payload) {
                bytes.assign(payload->rd_ptr(), payload->wr_ptr());
                takenTag_ = payload->buffer()->tag;
                OS_TaskLock();
                payload->buffer()->owner->ReleasePayload(payload);
                OS_TaskUnlock();
            }
            stream_->ReleaseMsg(slot);
            take_(message, std::move(bytes));
            handling_ = false;
        }
    }

    cStream* stream_;
    Take take_;
    u32 task_ = 0;
    std::atomic<u32> quit_{0};
    std::atomic<bool> stalled_{false};
    std::atomic<bool> handling_{false};
    u32 takenTag_ = 0;  // this task's own
};

// A consumer task that keeps the bytes and flags of what it got.
class Consumer {
public:
    struct Received {
        cPEStreamMessage message;
        u32 bytes;
    };
    explicit Consumer(cStream* stream)
        : task_(stream, "test consumer",
                [this](const cPEStreamMessage& m, std::vector<u8> b) { Keep(m, b); }) {}

    void stall(bool on) { task_.stall(on); }
    void stop() { task_.stop(); }
    u32 messages() const { return count_.load(); }
    u32 endsOfStream() const { return eos_.load(); }
    void* lastEndContext() const { return lastEndContext_.load(); }
    // Only after stop(), or while the consumer waits (virtual clock).
    const std::vector<u8>& data() const { return data_; }
    const std::vector<Received>& received() const { return received_; }

private:
    void Keep(const cPEStreamMessage& message, const std::vector<u8>& bytes) {
        if (!message.infoFlag) data_.insert(data_.end(), bytes.begin(), bytes.end());
        received_.push_back({message, static_cast<u32>(bytes.size())});
        if (message.endOfStream) {
            lastEndContext_ = message.context;
            ++eos_;
        }
        ++count_;
    }

    std::atomic<u32> count_{0};
    std::atomic<u32> eos_{0};
    std::atomic<void*> lastEndContext_{nullptr};
    std::vector<u8> data_;
    std::vector<Received> received_;
    StreamTask task_;  // last: stops first
};

// A prefetcher whose dataRetrieve the test writes. The base's protected
// helpers are opened up so that the script can use them.
class ScriptPrefetch : public DRPrefetch {
public:
    using Script = std::function<i32(ScriptPrefetch&, const tagPlayCmd&)>;
    ScriptPrefetch() { last = this; }
    ~ScriptPrefetch() override {
        Stop(1);
        if (last == this) last = nullptr;
    }

    i32 dataRetrieve(tagPlayCmd command) override {
        commands.fetch_add(1);
        {
            std::lock_guard<std::mutex> hold(m);
            taken.push_back(command);
        }
        if (script) return script(*this, command);
        OpenQueueGate();
        return 0;
    }
    u32 GetBufferingLevel() override {
        return bufferingLevel ? bufferingLevel : DRPrefetch::GetBufferingLevel();
    }
    void ResetParams() override { resets.fetch_add(1); }

    std::vector<tagPlayCmd> commandsTaken() const {
        std::lock_guard<std::mutex> hold(m);
        return taken;
    }

    using DRPrefetch::abort_;
    using DRPrefetch::capabilities_;
    using DRPrefetch::contextRingCount_;
    using DRPrefetch::drNotify;
    using DRPrefetch::drReadSectorsAV;
    using DRPrefetch::instance_;
    using DRPrefetch::OpenQueueGate;
    using DRPrefetch::ReleasePayloadLocked;
    using DRPrefetch::TakePayload;

    Script script;
    u32 bufferingLevel = 0;
    std::atomic<u32> commands{0};
    std::atomic<u32> resets{0};
    mutable std::mutex m;
    std::vector<tagPlayCmd> taken;

    static inline ScriptPrefetch* last = nullptr;
    static DRPrefetch* Make() { return new ScriptPrefetch; }
};

// A ScriptPrefetch that answers the DVD and BD-ROM controls itself and keeps
// what it was given.
class ControlPrefetch : public ScriptPrefetch {
public:
    ControlPrefetch() { lastControl = this; }
    ~ControlPrefetch() override {
        if (lastControl == this) lastControl = nullptr;
    }
    i32 SetSpeed(tagSpeedCmd* command) override {
        speeds.push_back(*command);
        return -1;  // not looked at
    }
    i32 AngleChange(tagAngleCmd* command) override {
        angles.push_back(*command);
        return angleResult;
    }
    i32 StopAtChangePoint(int mode, u32* point, void**) override {
        stopPoints.push_back({mode, point ? *point : 0});
        return stopResult;
    }
    std::vector<tagSpeedCmd> speeds;
    std::vector<tagAngleCmd> angles;
    std::vector<std::pair<int, u32>> stopPoints;
    i32 angleResult = 0;
    i32 stopResult = 0;

    static inline ControlPrefetch* lastControl = nullptr;
    static DRPrefetch* Make() { return new ControlPrefetch; }
};

// Plays a sector range of the drive (the DVD record's first and last sector)
// into pool buffers: a begin-of-stream message, the timing information, the
// data, an end-of-stream message.
class RangePrefetch : public DRPrefetch {
public:
    RangePrefetch() { last = this; }
    ~RangePrefetch() override {
        Stop(1);
        if (last == this) last = nullptr;
    }
    static DRPrefetch* Make() { return new RangePrefetch; }
    static inline RangePrefetch* last = nullptr;
    std::atomic<i32> lastResult{1};

    i32 dataRetrieve(tagPlayCmd command) override {
        const i32 result = Run(command);
        lastResult = result;
        return result;
    }

private:
    i32 Run(const tagPlayCmd& command) {
        OpenQueueGate();
        void* context = command.context;
        cPEStreamMessage begin{};
        begin.beginOfStream = 1;
        begin.context = context;
        if (drSendStream(begin, nullptr, nullptr) != 0) return -1;
        if (drSendTimingInfo(1, 0, command.dvd.firstSector, command.dvd.lastSector, context, nullptr) != 0)
            return -1;
        for (u32 sector = command.dvd.firstSector; sector <= command.dvd.lastSector;) {
            cPayload* payload = TakePayload();
            if (!payload) return -1;
            const u32 room = payload->buffer()->size / kDriveSectorBytes;
            const u32 count = std::min(room, command.dvd.lastSector - sector + 1);
            if (drReadSectorsAV(sector, payload->wr_ptr(), count) != 0) {
                ReleasePayloadLocked(payload);
                return -1;
            }
            (void)payload->advance_wr_ptr(count * kDriveSectorBytes);
            cPEStreamMessage data{};
            data.context = context;
            const i32 sent = drSendStream(data, payload, nullptr);
            ReleasePayloadLocked(payload);
            if (sent != 0) return -1;
            sector += count;
        }
        cPEStreamMessage end{};
        end.endOfStream = 1;
        end.context = context;
        return drSendStream(end, nullptr, nullptr);
    }
};

// Stands a test prefetcher in for a class for one scope.
class MakerOverride {
public:
    MakerOverride(u32 prefetchClass, DRPrefetchMaker maker)
        : class_(prefetchClass), previous_(DRSetPrefetchMaker(prefetchClass, maker)) {}
    ~MakerOverride() { DRSetPrefetchMaker(class_, previous_); }
    MakerOverride(const MakerOverride&) = delete;
    MakerOverride& operator=(const MakerOverride&) = delete;

private:
    u32 class_;
    DRPrefetchMaker previous_;
};

inline void* AsContext(uintptr_t value) { return reinterpret_cast<void*>(value); }

inline std::vector<intptr_t> Ids(std::initializer_list<_tagDR_COMMAND_ID> ids) {
    std::vector<intptr_t> out;
    for (auto id : ids) out.push_back(id);
    return out;
}

// A reader handle with the event log attached; every stream is detached and
// the handle deleted at the end, and nothing may be left behind.
class ReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(DRCreate(&h_), 0);
        ASSERT_NE(h_, nullptr);
        ASSERT_EQ(DRAttachEventHandler(h_, &EventLog::Handler, &events_), 0);
    }
    void TearDown() override {
        for (int s : {3, 2, 1, 0}) (void)DRDetachStream(h_, static_cast<_tagDR_STREAM>(s));
        EXPECT_EQ(DRDelete(h_), 0);
        streams_.clear();
        Released();
        leaks_.expectNothingLeft();
    }
    // What a derived fixture frees once the reader is gone.
    virtual void Released() {}
    cStream* NewStream(i32 depth = 4) {
        streams_.push_back(std::make_unique<Stream>(depth));
        return streams_.back()->get();
    }
    // Identified (without a drive) and with streams 0 .. n-1 attached.
    void Ready(_tagDR_DISK_TYPE type, int streams) {
        ASSERT_EQ(DRAttach(h_, nullptr), 0);
        ASSERT_EQ(DRIdentifyType(h_, type), 0);
        for (int s = 0; s < streams; ++s)
            ASSERT_EQ(DRAttachStream(h_, NewStream(), static_cast<_tagDR_STREAM>(s)), 0);
    }
    std::vector<intptr_t> CommandErrors() const { return events_.of(DR_EVENT_COMMAND_ERROR); }

    OsLeakCheck leaks_;
    LogCapture log_;
    EventLog events_;
    void* h_ = nullptr;
    std::vector<std::unique_ptr<Stream>> streams_;
};

}  // namespace drtest
