// Throughput of the stream queue between two tasks and of the payload pool,
// on the real clock. Printed, never asserted.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "cPEStreamMessage.h"
#include "cPayload.h"
#include "cStream.h"
#include "os/os.h"

namespace {

struct Pipe {
    cStream* stream;
    u32 messages;
};

u32 Produce(void* arg) {
    auto* pipe = static_cast<Pipe*>(arg);
    cPEStreamMessage msg{};
    for (u32 i = 0; i < pipe->messages; ++i) {
        u8* slot = pipe->stream->GetMsg(OS_WAIT_FOREVER);
        msg.formatWords[0] = i;
        std::memcpy(slot, &msg, sizeof msg);
        if (pipe->stream->SendMsg(slot, OS_WAIT_FOREVER) != 0) return 1;
    }
    return 0;
}

u32 Consume(void* arg) {
    auto* pipe = static_cast<Pipe*>(arg);
    for (u32 i = 0; i < pipe->messages;) {
        u8* slot = pipe->stream->ReceiveMsg(OS_GetTickRate() / 10);
        if (!slot) continue;
        benchmark::DoNotOptimize(reinterpret_cast<cPEStreamMessage*>(slot)->formatWords[0]);
        pipe->stream->ReleaseMsg(slot);
        ++i;
    }
    return 0;
}

// Messages per second from a producer task to a consumer task; the argument
// is the stream's depth (8 and 135 are the reader streams' depths).
void BM_StreamTaskToTask(benchmark::State& state) {
    const auto depth = static_cast<i32>(state.range(0));
    constexpr u32 kBatch = 10000;
    u8* block = static_cast<u8*>(OS_MemAlloc(static_cast<u32>(depth) * kStreamMessageSize));
    auto* stream = new cStream;
    if (stream->Initialize(block, kStreamMessageSize, depth, "bench") != 0) {
        state.SkipWithError("Initialize failed");
        StreamTearDown(stream, block);
        return;
    }
    Pipe pipe{stream, kBatch};
    for (auto _ : state) {
        const u32 consumer = OS_TaskSpawnParam("consumer", 128, 0, &Consume, &pipe);
        const u32 producer = OS_TaskSpawnParam("producer", 128, 0, &Produce, &pipe);
        OS_TaskJoin(producer);
        OS_TaskJoin(consumer);
        OS_TaskDelete(producer);
        OS_TaskDelete(consumer);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kBatch);
    StreamTearDown(stream, block);
}
BENCHMARK(BM_StreamTaskToTask)->Arg(1)->Arg(8)->Arg(135)->UseRealTime();

// One GetPayload and one ReleasePayload under the scheduler lock, the way
// every caller brackets them; the argument is the number of buffers already
// busy ahead of the first free one (first fit scans past them).
void BM_PayloadGetRelease(benchmark::State& state) {
    constexpr u32 kCount = 110;
    constexpr u32 kSize = 49152;
    const auto busy = static_cast<u32>(state.range(0));
    std::vector<u8> memory(static_cast<size_t>(kCount) * kSize);
    cPayloadManager* mgr = CreatePayloadMgr(memory.data(), kCount, kSize);
    if (!mgr) {
        state.SkipWithError("CreatePayloadMgr failed");
        return;
    }
    std::vector<cPayload*> held;
    for (u32 i = 0; i < busy; ++i) held.push_back(mgr->GetPayload());
    for (auto _ : state) {
        OS_TaskLock();
        cPayload* p = mgr->GetPayload();
        OS_TaskUnlock();
        benchmark::DoNotOptimize(p);
        OS_TaskLock();
        mgr->ReleasePayload(p);
        OS_TaskUnlock();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
    for (cPayload* p : held) mgr->ReleasePayload(p);
    DeletePayloadMgr(mgr);
}
BENCHMARK(BM_PayloadGetRelease)->Arg(0)->Arg(100);

}  // namespace

int main(int argc, char** argv) {
    // The clock is chosen before any other call of the OS layer.
    OS_SetClock(OS_CLOCK_REAL);
    OS_ThreadAttach("bench");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
