// The demultiplexer with real consumers on tasks of their own: the bypass,
// navigation and sub-picture outputs drained while the test sends a stream
// with synchronisation messages in it, and the routing changed under way.
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "recorders/os_leak_check.h"
#include "unit/demux/demux_test_support.h"

namespace {

using namespace pswriter;
using ::pswriter::Bytes;

// Unit for building and slicing the streams: Sector() pads to this size, and the tests send their
// data in multiples of it.
constexpr u32 kSector = 2048;

// Drains one output on its own task and keeps what it saw. The counters are atomic because the
// test polls them while the task runs, but `bytes`, `output` and `pauseEvery` are plain, so set
// the last two before Spawn() and read `bytes` after Join(). The task holds a raw pointer to this
// object, which must therefore outlive it.
struct Consumer {
    cStream* output = nullptr;
    u32 pauseEvery = 0;  // a short sleep every n messages, so that outputs back up now and then
    std::atomic<bool> stop{false};
    std::atomic<u32> syncCopiesFinished{0};
    std::atomic<u32> stopMarkers{0};
    Bytes bytes;  // read after the join
    u32 task = 0;

    static u32 Run(void* self) {
        auto* c = static_cast<Consumer*>(self);
        u32 seen = 0;
        // The loop ends at the flag, not at an empty output, so a test that needs every byte has
        // to wait for the stop marker before it calls Join().
        while (!c->stop) {
            Received got;
            // Waits at most a hundredth of a second, so that a quiet output can't keep the loop
            // from noticing `stop`.
            if (!DemuxRig::Take(c->output, got, static_cast<i32>(OS_GetTickRate() / 100))) continue;
            c->bytes.insert(c->bytes.end(), got.bytes.begin(), got.bytes.end());
            if (got.message.stopMarker) ++c->stopMarkers;
            // Counted before Finish(), so that a sender woken by the semaphore already finds this
            // consumer's copy in the count.
            if (got.message.stream.releaseSemaphore) ++c->syncCopiesFinished;
            DemuxRig::Finish(got);
            // A zero `pauseEvery` short-circuits the test, which avoids a modulo by zero. With 7,
            // the task sleeps after messages 7, 14, 21 and so on.
            if (c->pauseEvery && ++seen % c->pauseEvery == 0) OS_TaskDelayMsec(2);
        }
        return 0;
    }
    void Spawn() { task = OS_TaskSpawnParam("consumer", 150, 0, &Consumer::Run, this, 0); }
    // The flag has to be set before the join, or the loop in Run() would keep the join waiting
    // forever. Once this returns, `bytes` belongs to the caller.
    void Join() {
        stop = true;
        OS_TaskJoin(task);
        OS_TaskDelete(task);
    }
};

Pes SubPicture(u32 size, u64 pts) {
    Pes p;
    p.streamId = 0xBD;
    p.pts = pts;
    p.subStream = 0x20;
    p.payload = Payload(size, 0x30);
    return p;
}

// Fills the rest of the sector with one padding packet, whose start code and length field take the
// 6 bytes subtracted. Content of 1000 bytes gets 1042 of padding. The subtraction is unsigned, so
// content must not exceed 2042 bytes.
Bytes Sector(Bytes content) {
    Put(content, Skipped(0xBE, static_cast<u32>(kSector - content.size() - 6)));
    return content;
}

TEST(DemuxThreads, ConsumersOnTheirOwnTasksSeeEveryByteAndEverySyncWaitsForThem) {
    // Declared outside the inner block, so that the rig and the consumers are gone before
    // expectNothingLeft() looks for leftovers.
    OsLeakCheck leaks;
    {
        DemuxRig rig(24, 4);
        Consumer bypass, nav, sub;
        bypass.output = rig.Attach(0, 0, OUTPUT_STREAM_BYPASS, 16);
        nav.output = rig.Attach(0xBF, 0x00, OUTPUT_STREAM_NAV_PACK, 4);
        sub.output = rig.Attach(0xBD, 0x20, OUTPUT_STREAM_SUBPICTURE, 120);
        // Uneven pauses make the outputs back up at different times, so the slowest consumer at a
        // sync varies.
        bypass.pauseEvery = 7;
        nav.pauseEvery = 3;
        Consumer* all[] = {&bypass, &nav, &sub};
        for (Consumer* c : all) c->Spawn();

        Bytes stream;
        Bytes pictures;
        constexpr u32 kVobus = 60;
        // Each round adds a navigation pack and a sector with one sub-picture packet. The payloads
        // grow from 100 to 159 bytes, so a lost or swapped packet shows up in the final
        // comparison.
        for (u32 i = 0; i < kVobus; ++i) {
            Put(stream, NavPack(static_cast<u8>(i)));
            const Pes p = SubPicture(100 + i, i);
            Put(pictures, p.payload);
            Put(stream, Sector(Concat({Pack2(), Pes2(p)})));
        }
        ASSERT_EQ(rig.demux->Start(), 0u);
        const u32 sem = OS_SemBCreateNamed(0, 0, "sender");
        u32 syncs = 0;
        for (size_t at = 0; at < stream.size(); at += 4 * kSector) {
            rig.SendData(
                Bytes(stream.begin() + static_cast<long>(at),
                      stream.begin() + static_cast<long>(std::min<size_t>(at + 4 * kSector, stream.size()))));
            // The offset grows by four sectors a turn, so a sync follows the first chunk and then
            // every fourth one.
            if (at % (16 * kSector) == 0) {
                cPEStreamMessage sync{};
                sync.releaseSemaphore = sem;
                rig.SendMessage(sync);
                ++syncs;
                // One sync is outstanding at a time, because the test blocks here for up to ten
                // seconds before sending more. That is why each consumer's count must then equal
                // `syncs` exactly.
                ASSERT_EQ(OS_SemTakeTrack(sem, static_cast<i32>(10 * OS_GetTickRate()), __FILE__, __LINE__),
                          0);
                for (Consumer* c : all)
                    EXPECT_EQ(c->syncCopiesFinished.load(), syncs)
                        << "acknowledged before every consumer finished";
            }
        }
        // The owner stops once the task has taken every buffer; the consumers still drain.
        ASSERT_TRUE(WaitUntil([&] { return rig.InputTaken() && rig.BuffersInUse() == 0; }));
        rig.demux->Stop();
        // The marker comes after the data in each output, so once all three have been seen nothing
        // is left to drain and Join() loses no bytes.
        ASSERT_TRUE(WaitUntil([&] {
            for (Consumer* c : all)
                if (c->stopMarkers == 0) return false;
            return true;
        }));
        for (Consumer* c : all) c->Join();
        EXPECT_EQ(bypass.bytes, stream);
        EXPECT_EQ(sub.bytes, pictures);
        EXPECT_EQ(nav.bytes.size(), kVobus * 2010u);
        OS_SemDelete(sem);
    }
    leaks.expectNothingLeft();
}

// The owner attaches and detaches an output while the task routes data and
// refreshes its snapshot.
TEST(DemuxThreads, RoutingChangesWhileTheTaskRuns) {
    OsLeakCheck leaks;
    {
        DemuxRig rig(24, 4);
        Consumer bypass, sub;
        bypass.output = rig.Attach(0, 0, OUTPUT_STREAM_BYPASS, 16);
        // Created but not yet routed; the sending loop below attaches it.
        sub.output = rig.Output(120);
        bypass.Spawn();
        sub.Spawn();
        Bytes stream = Sector(Concat({Pack2(), SystemHeader()}));
        for (u32 i = 0; i < 200; ++i) Put(stream, Sector(Concat({Pack2(), Pes2(SubPicture(50, i))})));
        ASSERT_EQ(rig.demux->Start(), 0u);
        // 201 sectors go out two at a time in 101 chunks. Even turns attach and odd ones detach,
        // so the last turn, number 100, leaves the output attached.
        for (size_t at = 0, n = 0; at < stream.size(); at += 2 * kSector, ++n) {
            if (n % 2 == 0)
                EXPECT_EQ(rig.demux->AttachOutputStream(0xBD, 0x20, DEMUX_TIMESTAMP_DEFAULT,
                                                        OUTPUT_STREAM_SUBPICTURE, sub.output),
                          0u);
            else
                EXPECT_EQ(rig.demux->DetachOutputStream(sub.output), 0u);
            rig.SendData(
                Bytes(stream.begin() + static_cast<long>(at),
                      stream.begin() + static_cast<long>(std::min<size_t>(at + 2 * kSector, stream.size()))));
        }
        ASSERT_TRUE(WaitUntil([&] { return rig.InputTaken() && rig.BuffersInUse() == 0; }));
        rig.demux->Stop();
        ASSERT_TRUE(WaitUntil([&] { return bypass.stopMarkers > 0; }));
        bypass.Join();
        sub.Join();
        EXPECT_EQ(bypass.bytes, stream);
        // Sending doesn't wait for the task, so how many packets arrive while the output is
        // attached depends on timing. The test can check just the upper bound of 10000 bytes and
        // that no 50-byte packet was split.
        EXPECT_LE(sub.bytes.size(), 200u * 50u);
        EXPECT_EQ(sub.bytes.size() % 50u, 0u) << "whole packets only";
    }
    leaks.expectNothingLeft();
}

// Runs Delete() on a task of its own, so that a call that hangs fails a timed wait instead of
// blocking the test. `done` is set after Delete() has returned.
struct Deleter {
    cDemux* demux = nullptr;
    std::atomic<bool> done{false};
    static u32 Run(void* self) {
        auto* d = static_cast<Deleter*>(self);
        d->demux->Delete();
        d->done = true;
        return 0;
    }
};

// The owner deletes the demultiplexer while one output is full and its
// consumer has stopped draining: the task ends all the same, and the sender
// of the buffer it held hears back.
TEST(DemuxThreads, DeleteReturnsWhileAnOutputStaysFull) {
    struct Case {
        const char* name;
        i32 bypassDepth, captureDepth;
        u32 buffers;     // the last one, with the sender's semaphore, is held
        bool stopFirst;  // the stop message waits for room in the full output
    };
    // In the first case one buffer fills the one-place bypass and the second is held. In the
    // others a single buffer carries four video packets, of which two fill the capture output and
    // the third has to wait. The depth of 64 keeps the other output from filling.
    const Case cases[] = {
        {"bypass full", 1, 64, 2, false},
        {"capture full", 64, 2, 1, false},
        {"capture full during a stop", 64, 2, 1, true},
    };
    Pes video;
    video.payload = Payload(100);
    Bytes stream = Concat({Pack2(), SystemHeader()});
    for (u32 i = 0; i < 4; ++i) Put(stream, Pes2(video));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OsLeakCheck leaks;
        {
            DemuxRig rig;
            cStream* bypass = rig.Attach(0, 0, OUTPUT_STREAM_BYPASS, c.bypassDepth);
            cStream* capture = rig.Attach(0xE0, 0xFF, OUTPUT_STREAM_VIDEO_CAPTURE, c.captureDepth);
            ASSERT_EQ(rig.demux->Start(), 0u);
            const u32 sender = OS_SemBCreateNamed(0, 0, "sender");
            cPEStreamMessage fields{};
            fields.releaseSemaphore = sender;
            // Starts at 1, so `buffers - 1` plain sends come before the one that carries the
            // semaphore.
            for (u32 i = 1; i < c.buffers; ++i) rig.SendData(stream);
            rig.SendData(stream, fields);
            ASSERT_TRUE(WaitUntil(
                [&] { return rig.InputTaken() && (bypass->NumFull() == 1u || capture->NumFull() == 2u); }));
            if (c.stopFirst) rig.demux->Stop();
            Deleter deleter;
            deleter.demux = rig.demux;
            const u32 task = OS_TaskSpawnParam("DemuxDeleter", 100, 0, &Deleter::Run, &deleter, 0);
            // An EXPECT, so that after a failure the test still goes on to drain the outputs and
            // join the task, which uses `deleter` on this stack.
            EXPECT_TRUE(WaitUntil([&] { return deleter.done.load(); })) << "Delete hangs on the full output";
            // Only now do the consumers drain, so that a hanging Delete still ends.
            ASSERT_TRUE(WaitUntil([&] {
                DemuxRig::DrainAll(bypass);
                DemuxRig::DrainAll(capture);
                return deleter.done.load();
            }));
            OS_TaskJoin(task);
            OS_TaskDelete(task);
            // Delete() ended the work but the object still has to be freed. The pointer is cleared
            // so that the rig isn't left holding a dangling one.
            delete rig.demux;
            rig.demux = nullptr;
            // A zero timeout means the semaphore must already have been released by now.
            EXPECT_EQ(OS_SemTakeMsec(sender, 0), 0) << "the held buffer's sender heard back";
            OS_SemDelete(sender);
        }
        leaks.expectNothingLeft();
    }
}

}  // namespace
