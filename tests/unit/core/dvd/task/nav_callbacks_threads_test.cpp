// The reader's and the presentation engine's callbacks on tasks of their own,
// feeding the "NavTask" that DvdAppInitialize starts: dvd.iso's NAV packs
// parsed under the NAV-pack lock while the task handles the posts, the
// stream events that wait for room in the queue, and read errors; then the
// teardown while they keep coming, and a second start while they still do.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

#include "core/dvd/navpack/parstask.h"
#include "core/dvd/trickmode/trickmode.h"
#include "fixtures/dvd_ifo.h"
#include "pe/pe_app/pe_events.h"
#include "pe/pe_consumer/cPEConsumer.h"
#include "unit/core/dvd/app/dvd_app_rig.h"
#include "runtime/wait_until.h"

namespace {

constexpr u32 kReadErrorEvent = 54;

std::vector<dvdifo::NavPack> DvdIsoNavPacks() {
    return dvdifo::ReadNavPacks(std::string(METANAV_FIXTURES_DIR) + "/dvd.iso", 1, 40);
}

// One engine task: calls its events in a loop until told to stop.
class Source {
public:
    using Round = void (*)(Source&);
    explicit Source(Round round, std::vector<dvdifo::NavPack> packs = {})
        : packs(std::move(packs)), round_(round) {}
    void start() {
        task_ = OS_TaskSpawnParam("EngineEvents", 100, 65536, &Source::Run, this);
        ASSERT_NE(task_, static_cast<u32>(-1));
    }
    void stop() {
        stop_ = true;
        OS_TaskJoin(task_);
        OS_TaskDelete(task_);
    }
    u32 rounds() const { return rounds_.load(); }

    std::vector<dvdifo::NavPack> packs;
    std::atomic<u32> unexpectedAnswers{0};

private:
    static u32 Run(void* self) {
        auto* s = static_cast<Source*>(self);
        while (!s->stop_.load()) {
            s->round_(*s);
            ++s->rounds_;
            OS_TaskDelayMsec(1);
        }
        return 0;
    }
    Round round_;
    u32 task_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<u32> rounds_{0};
};

// The engine's NAV-pack thread: every pack of the run in disc order. The
// answer is 0 or the STC-break answer; anything else is a fault.
void NavPackRound(Source& s) {
    for (dvdifo::NavPack& pack : s.packs) {
        tagPE_CONSUMER_EVENT_NAV_PACK record{pack.sector.data() + kDsiPacketStart,
                                             pack.sector.data() + kPciPacketStart, 0, 0};
        const u32 answer = dvdPEEventCallback(nullptr, PE_EVENT_NAV_PACK, &record);
        if (answer != 0 && answer != 16) ++s.unexpectedAnswers;
    }
}

// The engine's stream events: each posts waiting for room in the queue. The
// begin-of-stream hold answers the error only when its post fails, which
// happens when no queue exists (before a start), never while one does.
void StreamEvents(Source& s, bool queueMayBeMissing) {
    static int context = 0;
    tagPE_CONSUMER_EVENT_STREAM stream{&context, 0};
    tagPE_CONSUMER_EVENT_DECODE_DONE done{1, 0};
    for (int burst = 0; burst < 30; ++burst) {
        if (dvdPEEventCallback(nullptr, PE_EVENT_END_OF_STREAM, &stream) != 0) ++s.unexpectedAnswers;
        const u32 hold = dvdPEEventCallback(nullptr, PE_EVENT_BOS_HOLD, &stream);
        if (hold != 0 && !(queueMayBeMissing && hold == 0x80000001)) ++s.unexpectedAnswers;
        if (dvdPEEventCallback(nullptr, PE_EVENT_DECODE_DONE, &done) != 0) ++s.unexpectedAnswers;
    }
}
void StreamRound(Source& s) { StreamEvents(s, false); }
void StreamRoundAcrossStarts(Source& s) { StreamEvents(s, true); }

void ReadErrorRound(Source& s) {
    if (dvdDREventCallback(nullptr, DR_EVENT_ERROR, nullptr) != 0) ++s.unexpectedAnswers;
}

class NavCallbackThreads : public ::testing::Test {
protected:
    void SetUp() override {
        fKillNavTasks = 0;
        nv_pck_ready = 0;
        nav_pack_abort = 0;
        skip_expire = kDeadlineDisarmed;
        packs_ = DvdIsoNavPacks();
        ASSERT_GE(packs_.size(), 2u);
    }
    void TearDown() override { fKillNavTasks = 0; }

    bool IsPackAddress(u32 lbn) const {
        return std::any_of(packs_.begin(), packs_.end(),
                           [&](const dvdifo::NavPack& p) { return p.fields.dsiLbn == lbn; });
    }

    std::vector<dvdifo::NavPack> packs_;
};

TEST_F(NavCallbackThreads, TheTaskHandlesNavPacksStreamEventsAndReadErrorsPostedMeanwhile) {
    OsLeakCheck leaks;
    {
        dvdapp_test::StatusRecorder status;
        dvdapp_test::EngineHandles engine;
        ASSERT_EQ(DvdAppInitialize(nullptr, engine.dr, engine.pe), 0);
        Source navPacks(NavPackRound, packs_), stream(StreamRound), reader(ReadErrorRound);
        for (Source* s : {&navPacks, &stream, &reader}) s->start();

        EXPECT_TRUE(WaitUntil([] { return nv_pck_ready.load() == 1; })) << "no NAV pack reached the task";
        EXPECT_TRUE(WaitUntil([&] { return navPacks.rounds() >= 3 && stream.rounds() >= 3; }));
        EXPECT_TRUE(WaitUntil([&] {
            const std::vector<dvdapp_test::Event> seen = status.events();
            return std::count_if(seen.begin(), seen.end(),
                                 [](const dvdapp_test::Event& e) { return e.type == kReadErrorEvent; }) >= 3;
        })) << "the reader's errors are reported to the host";

        EXPECT_EQ(DvdAppUnInitialize(), 0);
        for (Source* s : {&navPacks, &stream, &reader}) {
            s->stop();
            EXPECT_EQ(s->unexpectedAnswers.load(), 0u);
        }
        EXPECT_EQ(queue_nav.load(), 0u);
        EXPECT_EQ(nvpck_sem.load(), 0u);
        EXPECT_TRUE(IsPackAddress(nvpck.dsi.nv_pck_lbn)) << "the record holds one whole pack of the disc";
        EXPECT_EQ(nvpck.pci.nv_pck_lbn, nvpck.dsi.nv_pck_lbn);
    }
    fKillNavTasks = 0;
    leaks.expectNothingLeft();
}

TEST_F(NavCallbackThreads, EventsArrivingAcrossTwoStartsAndStopsNeitherHangNorLeak) {
    OsLeakCheck leaks;
    {
        dvdapp_test::StatusRecorder status;
        dvdapp_test::EngineHandles engine;
        Source navPacks(NavPackRound, packs_), stream(StreamRoundAcrossStarts), reader(ReadErrorRound);
        for (Source* s : {&navPacks, &stream, &reader}) s->start();
        for (int run = 0; run < 2; ++run) {
            SCOPED_TRACE("start " + std::to_string(run + 1));
            nv_pck_ready = 0;
            const u32 before = navPacks.rounds();
            ASSERT_EQ(DvdAppInitialize(nullptr, engine.dr, engine.pe), 0);
            EXPECT_TRUE(WaitUntil([] { return nv_pck_ready.load() == 1; }));
            EXPECT_TRUE(WaitUntil([&] { return navPacks.rounds() >= before + 2; }));
            EXPECT_EQ(DvdAppUnInitialize(), 0);
            EXPECT_EQ(queue_nav.load(), 0u);
            EXPECT_EQ(nvpck_sem.load(), 0u);
        }
        for (Source* s : {&navPacks, &stream, &reader}) {
            s->stop();
            EXPECT_EQ(s->unexpectedAnswers.load(), 0u);
        }
    }
    fKillNavTasks = 0;
    leaks.expectNothingLeft();
}

}  // namespace
