// The PG decoder module: creation that unwinds on every failure, the state
// machine, show modes, time stamps, connections and the environment switches.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "pg_faults.h"
#include "pg_rig.h"

namespace {

// Drives the decoder through its public calls and then reads its record directly, with faults
// armed from outside to reach the failure paths. This marker stands for a handle that was never
// written: it is not null, so a failed PGCreate that stored either a null or a dead handle would
// show. It must never be dereferenced.
tag_PGInfo* const kUntouched = reinterpret_cast<tag_PGInfo*>(0x1);

// DirectFB calls a test makes fail by swapping the interface's entry.
DFBResult FailPalette(IDirectFB*, const DFBPaletteDescription*, IDirectFBPalette**) { return DFB_FAILURE; }
// Put in the interface's function table in place of the real entry, so its signature has to match
// that entry exactly.
DFBResult FailLevel(IDirectFBDisplayLayer*, int) { return DFB_FAILURE; }

// One creation step to break: the nth call of the given kind fails, and the logged text proves
// that the intended step was the one that failed. The size is given only for memory allocations,
// where it tells one record from another.
struct CreateFault {
    const char* name;
    u8 twoPlane;
    bool software;
    pg_faults::Call call;
    u32 nth;
    u32 size;
    const char* logged;
};

TEST(PgCreate, EveryFailureUnwindsAndStoresNoHandle) {
    // The ordinals follow the order of creation inside PGCreate and must move when that order
    // does. With two planes the dependent parser makes a parse wait of its own, which shifts the
    // later semaphores by one: the PCS wait is sixth with one plane and so seventh with two, which
    // leaves the PCS mutex as the eighth.
    const CreateFault faults[] = {
        {"decoder record", 0, false, pg_faults::Call::MemAlloc, 1, sizeof(tag_PGInfo), "PGCreate: Failed"},
        {"parser record", 0, false, pg_faults::Call::MemAlloc, 1, sizeof(tag_PGPARSE),
         "Failed to created parser"},
        {"hardware ring", 0, false, pg_faults::Call::RleOpen, 1, 0, "Could not alloc ParseBuffer 0"},
        {"software ring", 0, true, pg_faults::Call::MemAlloc, 1, kPgSoftwareRingBytes,
         "Could not alloc ParseBuffer 0"},
        {"dependent ring", 1, false, pg_faults::Call::RleOpen, 2, 0, "Could not alloc ParseBuffer 1"},
        {"parse wait", 0, false, pg_faults::Call::SemBCreate, 1, 0, "Failed to create Parsewait semaphore"},
        {"parse queue", 0, false, pg_faults::Call::MsgQCreate, 2, 0, "Unable to create PG Parse Q!"},
        {"parse task", 0, false, pg_faults::Call::TaskSpawn, 1, 0, "Unable to create PG Parse thread!"},
        {"dependent task", 1, false, pg_faults::Call::TaskSpawn, 2, 0, "Unable to create PG Parse thread!"},
        {"plane surface", 0, false, pg_faults::Call::ViewSurface, 1, 0, "PGCreate: Failed to get surface"},
        {"dependent surface", 1, false, pg_faults::Call::ViewSurface, 2, 0,
         "PGCreate: Failed to get surface"},
        {"surface manager", 0, false, pg_faults::Call::SurfaceManager, 1, 0,
         "Failed to create surface manager"},
        {"render lock", 0, false, pg_faults::Call::SemBCreate, 2, 0, "Failed to create RenderLock semaphore"},
        {"blit lock", 0, false, pg_faults::Call::SemBCreate, 3, 0, "Failed to create BlitLock semaphore"},
        {"state lock", 0, false, pg_faults::Call::SemBCreate, 4, 0, "Failed to create StateLock semaphore"},
        {"render wait", 0, false, pg_faults::Call::SemBCreate, 5, 0, "Failed to create Renderwait semaphore"},
        {"PCS wait", 0, false, pg_faults::Call::SemBCreate, 6, 0, "Failed to create PCS Wait semaphore"},
        {"PCS mutex", 1, false, pg_faults::Call::SemBCreate, 8, 0, "Failed to create PCS mutex"},
        {"flip timer", 1, false, pg_faults::Call::TimerCreate, 1, 0, "Failed to create the flip timer"},
    };
    for (const CreateFault& f : faults) {
        SCOPED_TRACE(f.name);
        EnvSwitches env;
        // An empty value is enough, since this switch works by being present.
        if (f.software) env.set("pg_sw", "");
        PgRig rig;
        LogCapture log;
        tag_PGInfo* out = kUntouched;
        // Armed only once the rig stands, so calls made while building it do not count towards
        // nth, and disarmed before the checks and the rig's teardown.
        pg_faults::Arm(f.call, f.nth, f.size);
        EXPECT_EQ(rig.create(&out, f.twoPlane), PG_STATUS_FAILURE);
        pg_faults::Disarm();
        EXPECT_EQ(out, kUntouched);
        EXPECT_TRUE(log.contains(f.logged)) << log.text();
    }
}

TEST(PgCreate, DirectFbFailuresUnwind) {
    struct Row {
        const char* name;
        std::function<void(PgRig&)> breakIt;
        const char* logged;
    };
    const Row rows[] = {
        {"palette", [](PgRig& r) { r.dfb->CreatePalette = FailPalette; },
         "PGGraphicsCreateAllPalettes(): Failed to create DFB Palette"},
        {"level", [](PgRig& r) { r.layer->SetLevel = FailLevel; }, "PGCreate: Failed to set the level to 1"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PgRig rig;
        LogCapture log;
        // Both entries are saved before the row breaks one and both are put back straight after
        // the call, so the restore need not know which was swapped and the rig is torn down with
        // working entries.
        auto palette = rig.dfb->CreatePalette;
        auto level = rig.layer->SetLevel;
        row.breakIt(rig);
        tag_PGInfo* out = kUntouched;
        EXPECT_EQ(rig.create(&out, 1), PG_STATUS_FAILURE);
        rig.dfb->CreatePalette = palette;
        rig.layer->SetLevel = level;
        EXPECT_EQ(out, kUntouched);
        EXPECT_TRUE(log.contains(row.logged)) << log.text();
    }
}

// Each call leaves out one of the two required interfaces. The marker must survive both calls,
// while the log check is satisfied by a message from either.
TEST(PgCreate, NullInterfacesAreRefused) {
    PgRig rig;
    LogCapture log;
    tag_PGInfo* out = kUntouched;
    EXPECT_EQ(PGCreate(&out, 1920, 1080, nullptr, rig.layer, 0, rig.extLayer, 0), PG_STATUS_FAILURE);
    EXPECT_EQ(PGCreate(&out, 1920, 1080, rig.dfb, nullptr, 0, rig.extLayer, 0), PG_STATUS_FAILURE);
    EXPECT_EQ(out, kUntouched);
    EXPECT_TRUE(log.contains("PGCreate: NULL pointer"));
}

TEST(PgCreate, SwitchesFromTheEnvironment) {
    struct Row {
        const char* name;
        std::vector<std::pair<const char*, const char*>> env;
        u32 directFlipPassed;
        u32 directFlip;
        u32 frameDropping;
        u32 profiling;
        u8 hwRle;
        std::vector<const char*> printed;
    };
    // Direct flip keeps the value passed in unless MemoryMode256MB is exactly "y", which turns 1
    // into 0 and leaves 0 alone; "yes" changes nothing. Frame dropping, profiling and software
    // decoding come on even with an empty value.
    const Row rows[] = {
        {"none", {}, 1, 1, 0, 0, 1, {"(*) PG HW RLE Decode"}},
        {"all",
         {{"HDMV_GRFX_FRAME_DROPPING", ""},
          {"HDMV_GRFX_PROFILE", "1"},
          {"pg_sw", ""},
          {"MemoryMode256MB", "y"},
          {"player_pg_heap_size", "123"}},
         1,
         0,
         1,
         1,
         0,
         {"(*) PG Frame Dropping Enabled", "(*) PG Profiling Enabled", "(*) PG Software RLE Decode"}},
        {"256MB not exactly y", {{"MemoryMode256MB", "yes"}}, 1, 1, 0, 0, 1, {}},
        {"256MB y, flip passed 0", {{"MemoryMode256MB", "y"}}, 0, 0, 0, 0, 1, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EnvSwitches env;
        for (const auto& [name, value] : row.env) env.set(name, value);
        PgRig rig;
        LogCapture log;
        tag_PGInfo* pg = nullptr;
        ASSERT_EQ(rig.create(&pg, 0, row.directFlipPassed), PG_STATUS_OK);
        EXPECT_EQ(pg->directFlip, row.directFlip);
        EXPECT_EQ(pg->frameDropping, row.frameDropping);
        EXPECT_EQ(pg->profile.enabled, row.profiling);
        EXPECT_EQ(pg->hwRle, row.hwRle);
        EXPECT_EQ(pg->parsers[0]->parseBufferSize, row.hwRle ? kPgHardwareRingBytes : kPgSoftwareRingBytes);
        // Hardware decoding opens one RLE channel for the single plane. Software decoding must
        // open none, its ring being plain memory.
        EXPECT_EQ(standin::graphics::RleChannels().size(), row.hwRle ? 1u : 0u);
        for (const char* line : row.printed) {
            // The newline makes sure the printed line ends there. The next check makes sure it was
            // printed bare, without the "app " prefix of log lines.
            EXPECT_TRUE(log.contains(std::string(line) + "\n")) << line;
            EXPECT_FALSE(log.contains(std::string("app ") + line)) << "printed with the log prefix: " << line;
        }
        EXPECT_EQ(PGDelete(pg), PG_STATUS_OK);
    }
}

TEST(PgState, LifecycleAndRefusals) {
    PgRig rig;
    LogCapture log;
    tag_PGInfo* pg = nullptr;
    ASSERT_EQ(rig.create(&pg), PG_STATUS_OK);
    EXPECT_EQ(PGGetState(pg), PG_STATE_CREATED);
    EXPECT_EQ(pg->showMode, PG_HIDE);
    EXPECT_EQ(pg->parserControl, PG_PARSER_CREATED);

    // Created with one plane, so a two-plane run is refused, and the refusal must leave the state
    // as it was for the valid run that follows.
    EXPECT_EQ(PGRun(pg, 1), PG_STATUS_FAILURE);
    EXPECT_TRUE(log.contains("PGRun():  Not configured for 2-plane mode"));
    EXPECT_EQ(PGGetState(pg), PG_STATE_CREATED);

    EXPECT_EQ(PGRun(pg, 0), PG_STATUS_OK);
    EXPECT_EQ(PGGetState(pg), PG_STATE_RUNNING);
    EXPECT_EQ(pg->parserControl, PG_PARSER_RUN);
    EXPECT_EQ(PGRun(pg, 0), PG_STATUS_RUN_REFUSED);
    // A refused delete leaves the decoder running and the handle usable; it has to be stopped
    // first.
    EXPECT_EQ(PGDelete(pg), PG_STATUS_DELETE_RUNNING);
    EXPECT_EQ(PGGetState(pg), PG_STATE_RUNNING);

    EXPECT_EQ(PGStop(pg), PG_STATUS_OK);
    EXPECT_EQ(PGGetState(pg), PG_STATE_STOPPED);
    EXPECT_EQ(pg->parserControl, PG_PARSER_STOPPED);
    // Stopping twice is not an error, only logged, and a stopped decoder can be run again.
    EXPECT_EQ(PGStop(pg), PG_STATUS_OK);
    EXPECT_TRUE(log.contains("PGStop: PG was already stopped"));
    EXPECT_EQ(PGRun(pg, 0), PG_STATUS_OK);
    EXPECT_EQ(PGStop(pg), PG_STATUS_OK);
    EXPECT_EQ(PGDelete(pg), PG_STATUS_OK);
}

// Profiling is on throughout, so the missing totals after the first stop come from there having
// been no run. The second stop follows a run and prints them, with a decode rate of 0.0 because no
// data was ever added.
TEST(PgState, StopBeforeAnyRunSkipsTheFlushAndTheTotals) {
    EnvSwitches env;
    env.set("HDMV_GRFX_PROFILE", "");
    PgRig rig;
    LogCapture log;
    tag_PGInfo* pg = nullptr;
    ASSERT_EQ(rig.create(&pg), PG_STATUS_OK);
    EXPECT_EQ(PGStop(pg), PG_STATUS_OK);
    EXPECT_EQ(PGGetState(pg), PG_STATE_STOPPED);
    EXPECT_FALSE(log.contains("PGFlipTime"));
    EXPECT_EQ(PGRun(pg, 0), PG_STATUS_OK);
    EXPECT_EQ(PGStop(pg), PG_STATUS_OK);
    EXPECT_TRUE(log.contains("PGFlipTime: ")) << log.text();
    EXPECT_TRUE(log.contains("PGPixelDecodeRate: 0.0"));
    EXPECT_EQ(PGDelete(pg), PG_STATUS_OK);
}

TEST(PgState, NullHandles) {
    EXPECT_EQ(PGDelete(nullptr), PG_STATUS_INVALID_HANDLE);
    EXPECT_EQ(PGRun(nullptr, 0), PG_STATUS_INVALID_HANDLE);
    EXPECT_EQ(PGStop(nullptr), PG_STATUS_INVALID_HANDLE);
    EXPECT_EQ(PGShowHide(nullptr, 0), PG_STATUS_INVALID_HANDLE);
    EXPECT_EQ(PGSetColorSpace(nullptr, 1), PG_STATUS_INVALID_HANDLE);
    EXPECT_EQ(PGUpdateTimeStamp(nullptr, 5, 0), PG_STATUS_INVALID_HANDLE);
    EXPECT_EQ(PGNotifyConnection(nullptr, 5, 1, 2), PG_STATUS_INVALID_HANDLE);
    EXPECT_EQ(PGAddData(nullptr, nullptr, 0, 0), PG_STATUS_INVALID_HANDLE);
    // This call returns a state and not a status, so a null handle is reported as
    // PG_STATE_CREATING.
    EXPECT_EQ(PGGetState(nullptr), PG_STATE_CREATING);
}

// Gives each test a decoder already running in two-plane mode. A test that deletes the decoder
// itself must set pg_ to null, or TearDown would stop and delete it a second time. The null check
// also covers a failed creation, because gtest runs TearDown even then.
class PgRunning : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(rig_.create(&pg_, 1), PG_STATUS_OK);
        ASSERT_EQ(PGRun(pg_, 1), PG_STATUS_OK);
    }
    void TearDown() override {
        if (!pg_) return;
        EXPECT_EQ(PGStop(pg_), PG_STATUS_OK);
        EXPECT_EQ(PGDelete(pg_), PG_STATUS_OK);
    }
    // Takes the semaphore without waiting, so it tells whether a give is pending and uses it up.
    // The next row therefore starts with the semaphore empty.
    static bool Given(u32 semaphore) {
        return OS_SemTakeTrack(semaphore, OS_NO_WAIT, __FILE__, __LINE__) == 0;
    }

    PgRig rig_;
    LogCapture log_;
    tag_PGInfo* pg_ = nullptr;
};

TEST_F(PgRunning, TimeStampsWakeTheWaitsWhoseTimeHasCome) {
    struct Row {
        u32 target;
        u32 time;
        bool woken;
    };
    // A wait ends once the time equals or passes its target: 99 does not reach 100, but 100 and
    // 101 do. The last row needs an unsigned comparison, since 0x80000000 read as signed is
    // negative and would seem long past at time 5.
    for (const Row& row :
         {Row{100, 99, false}, Row{100, 100, true}, Row{100, 101, true}, Row{0x80000000, 5, false}}) {
        SCOPED_TRACE(row.target);
        // Targets and pending flags are set by hand, as if the render and parse tasks were
        // waiting, and set afresh for each row.
        pg_->renderWaitTarget = row.target;
        pg_->renderWaitPending = 1;
        for (tag_PGPARSE* p : pg_->parsers) {
            p->dtsWaitTarget = row.target;
            p->dtsWaitPending = 1;
        }
        EXPECT_EQ(PGUpdateTimeStamp(pg_, row.time, 0), PG_STATUS_OK);
        EXPECT_EQ(pg_->currentTime, row.time);
        EXPECT_EQ(Given(pg_->renderWait), row.woken);
        EXPECT_EQ(Given(pg_->parsers[0]->parseWait), row.woken);
        EXPECT_EQ(Given(pg_->parsers[1]->parseWait), row.woken) << "the dependent view in 2-plane mode";
    }
    // With nothing pending, the remaining updates have no wait to wake and test only how the time
    // is stored.
    pg_->renderWaitPending = 0;
    for (tag_PGPARSE* p : pg_->parsers) p->dtsWaitPending = 0;
    EXPECT_EQ(PGUpdateTimeStamp(pg_, 0xFFFFFFFF, 0), PG_STATUS_FAILURE);
    // The 5 is left from the last row. It must outlast both the invalid time here and the update
    // refused after the stop.
    EXPECT_EQ(pg_->currentTime, 5u) << "an invalid time is not stored";
    ASSERT_EQ(PGStop(pg_), PG_STATUS_OK);
    EXPECT_EQ(PGUpdateTimeStamp(pg_, 9, 0), PG_STATUS_NOT_RUNNING);
    EXPECT_EQ(pg_->currentTime, 5u);
    ASSERT_EQ(PGDelete(pg_), PG_STATUS_OK);
    pg_ = nullptr;
}

TEST_F(PgRunning, ConnectionsAndColourSpace) {
    // Sets a known time first, so the connection can be seen to record when it was reported.
    ASSERT_EQ(PGUpdateTimeStamp(pg_, 4000, 0), PG_STATUS_OK);
    EXPECT_EQ(pg_->connection.outTime, 0xFFFFFFFFu) << "a run starts with no OUT time";
    EXPECT_EQ(PGNotifyConnection(pg_, 5, 100, 900), PG_STATUS_OK);
    EXPECT_EQ(pg_->connection.kind, kPgSeamlessConnection);
    EXPECT_EQ(pg_->connection.previousOutTime, 0xFFFFFFFFu);
    EXPECT_EQ(pg_->connection.inTime, 100u);
    EXPECT_EQ(pg_->connection.outTime, 900u);
    EXPECT_EQ(pg_->connection.reportedTime, 4000u);
    // Any OUT time already held moves to previousOutTime, here the 900 of the first connection.
    // Kind 6 is stored as 0, unlike kind 5, which is kept as seamless.
    EXPECT_EQ(PGNotifyConnection(pg_, 6, 10, 20), PG_STATUS_OK);
    EXPECT_EQ(pg_->connection.kind, 0u);
    EXPECT_EQ(pg_->connection.previousOutTime, 900u);

    // The colour space is kept as a flag, so the 7 is stored as 1.
    for (auto [value, stored] : {std::pair{7u, 1u}, {0u, 0u}, {1u, 1u}}) {
        EXPECT_EQ(PGSetColorSpace(pg_, value), PG_STATUS_OK);
        EXPECT_EQ(pg_->colorSpace, stored);
    }
}

TEST_F(PgRunning, ShowModes) {
    // An unknown mode still returns PG_STATUS_OK; only the log and the unchanged mode show that it
    // was ignored.
    EXPECT_EQ(PGShowHide(pg_, 3), PG_STATUS_OK);
    EXPECT_TRUE(log_.contains("PGShowHide(): Invalid value to function"));
    EXPECT_EQ(pg_->showMode, PG_HIDE);
    EXPECT_EQ(PGShowHide(pg_, PG_SHOW), PG_STATUS_OK);
    EXPECT_EQ(pg_->showMode, PG_SHOW);

    // A composition on screen without forced objects: hiding clears what it drew.
    auto* shown = static_cast<tag_PresentationCompositionSegment*>(
        OS_MemAlloc(sizeof(tag_PresentationCompositionSegment)));
    *shown = tag_PresentationCompositionSegment{};
    // The test gives the block up here and does not free it itself, which is why it comes from
    // OS_MemAlloc and not from the stack.
    pg_->displayed[0] = shown;
    for (tag_PGPlane* plane : pg_->planes) {
        // One rectangle, 50 by 20 at (100, 200), stands for what the composition drew on each
        // plane. Hiding must use it up and bring the count back to 0.
        plane->cleanup[0] = PGRect{100, 200, 50, 20};
        plane->cleanupCount = 1;
    }
    // The layer's counter is a running total, so only the difference counts: two more flips, one
    // for each view.
    const u32 flipsBefore = standin::graphics::Layer(bdvd_dfb_ext_layer_pg).flips;
    EXPECT_EQ(PGShowHide(pg_, PG_HIDE), PG_STATUS_OK);
    for (tag_PGPlane* plane : pg_->planes) EXPECT_EQ(plane->cleanupCount, 0u);
    OS_TaskDelayMsec(5);  // the flip timer's tick
    EXPECT_EQ(standin::graphics::Layer(bdvd_dfb_ext_layer_pg).flips, flipsBefore + 2) << "both views flipped";
    EXPECT_FALSE(log_.contains("RenderPCS")) << "nothing is drawn";
}

}  // namespace
