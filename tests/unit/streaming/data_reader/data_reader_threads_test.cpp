/*
 * Drives one DataReader facade from several tasks at once and checks what has to survive it:
 * accepted actions run once and in their poster's order, and synchronous requests bring back a
 * whole answer or a refusal. The first test retries refused posts until the queue takes them, so
 * its tallies are exact. The second switches the reader double on and off beside playback and
 * server requests, then destroys the facade with work still queued. The tasks report through
 * atomics in a struct on the test's stack, so they are joined before it goes out of scope.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "facade_rig.h"
#include "fixtures/media_tree.h"
#include "recorders/log_capture.h"
#include "recorders/os_leak_check.h"

using cds::DataReader;
using namespace facade_rig;

namespace {

constexpr int kPosters = 4;
constexpr int kPerPoster = 60;

// Counts its poster's requests and checks they come in the order posted.
struct Tally {
    std::atomic<int> ran[kPosters] = {};
    std::atomic<int> outOfOrder{0};
};

class Counted final : public DataReader::IAction {
public:
    Counted(Tally& tally, int poster, int seq) : tally_(tally), poster_(poster), seq_(seq) {}
    void call() override {
        // fetch_add gives the count before this run, which equals seq_ only if each earlier post
        // of this poster ran exactly once. After posts 0 and 1 the count is 2, so post 2 matches;
        // a repeated or overtaken one does not.
        if (tally_.ran[poster_].fetch_add(1) != seq_) tally_.outOfOrder.fetch_add(1);
    }

private:
    Tally& tally_;
    int poster_;
    int seq_;
};

struct Poster {
    DataReader* facade;
    Tally* tally;
    int index;
};

u32 PostMany(void* arg) {
    auto* p = static_cast<Poster*>(arg);
    for (int seq = 0; seq < kPerPoster; ++seq) {
        // Made once per number and kept across refusals, so a retry posts the same object. Nothing
        // here deletes it once queueAction has accepted it.
        auto* action = new Counted(*p->tally, p->index, seq);
        // A refused action is still ours: post it again once there is room.
        while (!p->facade->queueAction(action)) (void)OS_TaskDelayMsec(1);
    }
    return 0;
}

TEST(DataReaderThreads, PostsFromManyThreadsEachRunOnceInTheirOrder) {
    OsLeakCheck leaks;
    // Outside the facade's block, since actions still queued when the posters are joined write
    // here when they run.
    Tally tally;
    {
        LogCapture quiet;  // refused posts are logged, and retried
        DataReader facade(kCallbacks);
        Poster posters[kPosters];
        u32 tasks[kPosters];
        for (int i = 0; i < kPosters; ++i) {
            posters[i] = {&facade, &tally, i};
            tasks[i] = OS_TaskSpawnParam(("poster" + std::to_string(i)).c_str(), 100, 65536, PostMany,
                                         &posters[i], 0);
            ASSERT_NE(tasks[i], OS_INVALID_HANDLE);
        }
        for (u32 task : tasks) {
            EXPECT_EQ(OS_TaskJoin(task), 0);
            (void)OS_TaskDelete(task);
        }
    }
    // Read after the facade is gone: a joined poster proves its 60 actions were accepted, not that
    // they have run.
    for (int i = 0; i < kPosters; ++i) EXPECT_EQ(tally.ran[i].load(), kPerPoster);
    EXPECT_EQ(tally.outOfOrder.load(), 0);
    leaks.expectNothingLeft();
}

struct Switching {
    DataReader* facade;
    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0};
    std::atomic<int> served{0};
};

u32 SwitchOnAndOff(void* arg) {
    auto* s = static_cast<Switching*>(arg);
    for (int i = 0; i < 40; ++i) {
        s->facade->startDLNA();
        (void)OS_TaskDelayMsec(1);
        s->facade->stopDLNA();
        (void)OS_TaskDelayMsec(1);
    }
    // Set after the last switch, so the two asking tasks run beside all 40 rounds.
    s->stop = true;
    return 0;
}

// The players' calls: the reader they reach must live for the whole call.
u32 AskForPlayback(void* arg) {
    auto* s = static_cast<Switching*>(arg);
    const u32 done = OS_SemBCreate(0, 0);
    while (!s->stop) {
        std::string url;
        const bool got = s->facade->fetchAssetUrl("dlna:uuid:1//root//64", cds::OBJECT_MUSIC, url);
        // Two outcomes pass: true with the double's URL for object 64, or false with the string
        // left empty.
        if (got != (url == "http://server/64") || (!got && !url.empty())) s->wrong.fetch_add(1);
        // Waits only for an accepted request; a refused one gives no semaphore and the wait has no
        // timeout.
        if (s->facade->sendPlaybackInfoAction("dlna:uuid:1//root//64", cds::OBJECT_MUSIC, done) == 1) {
            (void)OS_SemTakeTrack(done, OS_WAIT_FOREVER, __FILE__, __LINE__);
            cds::PlaybackInfo info;
            s->facade->fetchPlaybackInfo(info);
            if (info.url != "http://server/64" || !info.valid) s->wrong.fetch_add(1);
            s->served.fetch_add(1);
        }
        (void)OS_TaskDelayMsec(1);  // lets the virtual clock move
    }
    (void)OS_SemDelete(done);
    return 0;
}

u32 AskForServers(void* arg) {
    auto* s = static_cast<Switching*>(arg);
    while (!s->stop) {
        const cds::ObjectList servers = s->facade->getServers(cds::OBJECT_NONE);
        // An empty list is right while browsing is off.
        if (!servers.empty() && servers[0]->m_uri != "dlna://uuid:1") s->wrong.fetch_add(1);
        (void)OS_TaskDelayMsec(1);  // lets the virtual clock move
    }
    return 0;
}

TEST(DataReaderThreads, SwitchingBrowsingBesideSynchronousRequestsAndDestruction) {
    Clear();
    MediaTree tree;
    tree.file("/mnt/a.mp3");
    // Created before the leak check begins and destroyed after its verdict, so the scanner stays
    // out of the comparison.
    cds::Scanner::Create();
    FakeDlnaInstalled fake;
    OsLeakCheck leaks;
    {
        LogCapture quiet;
        DataReader facade(kCallbacks);
        Switching s;
        // Set before the tasks are spawned, as they use it from their first step.
        s.facade = &facade;
        const u32 tasks[] = {
            OS_TaskSpawnParam("switcher", 100, 65536, SwitchOnAndOff, &s, 0),
            OS_TaskSpawnParam("player", 100, 65536, AskForPlayback, &s, 0),
            OS_TaskSpawnParam("servers", 100, 65536, AskForServers, &s, 0),
        };
        for (int i = 0; i < 20; ++i) facade.browseRoot(cds::OBJECT_MUSIC, 0, 1, AsCtx(1));
        for (u32 task : tasks) {
            ASSERT_NE(task, OS_INVALID_HANDLE);
            EXPECT_EQ(OS_TaskJoin(task), 0);
            (void)OS_TaskDelete(task);
        }
        EXPECT_EQ(s.wrong.load(), 0);
        // Destroyed with switches and browses still queued, browsing maybe on.
        facade.startDLNA();
        for (int i = 0; i < 5; ++i) facade.browseRoot(cds::OBJECT_MUSIC, 0, 1, AsCtx(2));
    }
    const std::vector<std::string> lines = Lines();
    // Counted after the facade's destruction, which has to delete the last reader too. The test
    // asks for balance, not for a fixed number of starts.
    long starts = 0, deletes = 0;
    for (const std::string& l : lines) {
        starts += l == "dlna start";
        deletes += l == "dlna deleted";
    }
    EXPECT_EQ(starts, deletes) << "every reader made is deleted";
    leaks.expectNothingLeft();
    cds::Scanner::Destroy();
    Clear();
}

}  // namespace
