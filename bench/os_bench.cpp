// The stand-in OS layer on the real clock: pairs of tasks ping-ponging on
// their own semaphores or their own queues, and tasks calling on their own
// objects without ever waiting, 1 to 8 at once. Every pair and every task has
// objects of its own, so the calls per second should grow with the number of
// them until the cores run out; a layer that serialises its callers on one
// lock stays flat. Printed, never asserted.
#include <benchmark/benchmark.h>

#include <atomic>
#include <vector>

#include "bench_main.h"
#include "os/os.h"

namespace {

constexpr u32 kRounds = 20000;

struct Pair {
    u32 ping = 0;
    u32 pong = 0;
    bool queues = false;
};

// The far side of a pair: answers every ping with a pong, then ends.
u32 Answer(void* arg) {
    auto* p = static_cast<Pair*>(arg);
    for (u32 i = 0; i < kRounds; ++i) {
        u32 word = 0;
        if (p->queues) {
            if (OS_MsgQReceive(p->ping, &word, sizeof word, OS_WAIT_FOREVER) != 0) return 1;
            if (OS_MsgQSend(p->pong, &word, sizeof word, OS_WAIT_FOREVER, 0) != 0) return 1;
        } else {
            if (OS_SemTakeTrack(p->ping, OS_WAIT_FOREVER, __FILE__, __LINE__) != 0) return 1;
            if (OS_SemGive(p->pong) != 0) return 1;
        }
    }
    return 0;
}

// The near side: pings, waits for the pong.
u32 Ask(void* arg) {
    auto* p = static_cast<Pair*>(arg);
    for (u32 i = 0; i < kRounds; ++i) {
        u32 word = i;
        if (p->queues) {
            if (OS_MsgQSend(p->ping, &word, sizeof word, OS_WAIT_FOREVER, 0) != 0) return 1;
            if (OS_MsgQReceive(p->pong, &word, sizeof word, OS_WAIT_FOREVER) != 0) return 1;
        } else {
            if (OS_SemGive(p->ping) != 0) return 1;
            if (OS_SemTakeTrack(p->pong, OS_WAIT_FOREVER, __FILE__, __LINE__) != 0) return 1;
        }
    }
    return 0;
}

void RunPairs(benchmark::State& state, bool queues) {
    const int pairs = static_cast<int>(state.range(0));
    u64 calls = 0;
    for (auto _ : state) {
        std::vector<Pair> p(pairs);
        for (Pair& pair : p) {
            pair.queues = queues;
            pair.ping = queues ? OS_MsgQCreate(1, sizeof(u32), 0) : OS_SemBCreate(0, 0);
            pair.pong = queues ? OS_MsgQCreate(1, sizeof(u32), 0) : OS_SemBCreate(0, 0);
        }
        std::vector<u32> tasks;
        for (Pair& pair : p) {
            tasks.push_back(OS_TaskSpawnParam("answer", 128, 0, Answer, &pair, 0));
            tasks.push_back(OS_TaskSpawnParam("ask", 128, 0, Ask, &pair, 0));
        }
        for (u32 t : tasks) {
            OS_TaskJoin(t);
            OS_TaskDelete(t);
        }
        for (Pair& pair : p) {
            if (queues) {
                OS_MsgQDelete(pair.ping);
                OS_MsgQDelete(pair.pong);
            } else {
                OS_SemDelete(pair.ping);
                OS_SemDelete(pair.pong);
            }
        }
        calls += static_cast<u64>(pairs) * kRounds * 4;
    }
    state.counters["calls/s"] = benchmark::Counter(static_cast<double>(calls), benchmark::Counter::kIsRate);
    state.counters["round trips/s"] =
        benchmark::Counter(static_cast<double>(calls / 4), benchmark::Counter::kIsRate);
}

void BM_SemaphorePingPong(benchmark::State& state) { RunPairs(state, false); }
void BM_QueuePingPong(benchmark::State& state) { RunPairs(state, true); }

BENCHMARK(BM_SemaphorePingPong)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QueuePingPong)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->UseRealTime()->Unit(benchmark::kMillisecond);

// Calls that never wait, on objects no other task touches: a give and a take
// of its own semaphore, a send and a receive on its own queue and a look at
// the clock, as the engine's tasks make between their waits.
std::atomic<u32> gFailures{0};

u32 Alone(void*) {
    const u32 sem = OS_SemCCreateNamed(0, 0, "alone");
    const u32 queue = OS_MsgQCreate(4, sizeof(u32), 0);
    for (u32 i = 0; i < kRounds * 5; ++i) {
        u32 word = i;
        bool ok = OS_SemGive(sem) == 0 && OS_SemTakeTrack(sem, 0, __FILE__, __LINE__) == 0;
        ok = ok && OS_MsgQSend(queue, &word, sizeof word, 0, 0) == 0;
        ok = ok && OS_MsgQReceive(queue, &word, sizeof word, 0) == 0;
        benchmark::DoNotOptimize(OS_GetTicks());
        if (!ok) gFailures++;
    }
    OS_MsgQDelete(queue);
    OS_SemDelete(sem);
    return 0;
}

void BM_CallsWithoutWaiting(benchmark::State& state) {
    const int tasks = static_cast<int>(state.range(0));
    u64 calls = 0;
    for (auto _ : state) {
        std::vector<u32> t;
        for (int i = 0; i < tasks; ++i) t.push_back(OS_TaskSpawnParam("alone", 128, 0, Alone, nullptr, 0));
        for (u32 id : t) {
            OS_TaskJoin(id);
            OS_TaskDelete(id);
        }
        calls += static_cast<u64>(tasks) * kRounds * 5 * 5;
    }
    if (gFailures) state.SkipWithError("a call that should not have waited failed");
    state.counters["calls/s"] = benchmark::Counter(static_cast<double>(calls), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_CallsWithoutWaiting)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchdrive::RunBenchmarks(argc, argv, "os_bench");
    return 0;
}
