// The IG decoder module: creation that unwinds on every failure, the state
// machine, time stamps, synchronisation, the plane level, the colour space,
// the surface heap and the event callback.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "ig_rig.h"
#include "unit/pg_decode/pg_faults.h"

namespace {

// Drives the decoder through its exported calls on a fresh IgRig, then checks the returned status,
// the logged text and the fields of tag_IGInfo that each call leaves behind. Failures are provoked
// in two ways: pg_faults makes the nth call of a kind fail, and the Fail functions replace entries
// in the DirectFB function tables. The creation tests start from this handle value, neither null
// nor a real address, so a failed create that stores anything at all, even null, is noticed. The
// later tests follow the order the module demands: create, run, stop, delete.
tag_IGInfo* const kUntouched = reinterpret_cast<tag_IGInfo*>(0x1);
constexpr u32 kMiB = 1u << 20;

// Has the exact signature of the CreatePalette entry, because it is assigned straight into the
// rig's function table.
DFBResult FailPalette(IDirectFB*, const DFBPaletteDescription*, IDirectFBPalette**) { return DFB_FAILURE; }
// Stands in for SetLevel both while the decoder is created and later, when the plane is hidden.
DFBResult FailLevel(IDirectFBDisplayLayer*, int) { return DFB_FAILURE; }

struct CreateFault {
    const char* name;
    // Changes what an ordinal means: the second TaskSpawn is the dependent parse task with two
    // planes, but the render task with one.
    bool twoPlanes;
    pg_faults::Call call;
    // Counts from 1, among the calls that match both `call` and `size`.
    u32 nth;
    // Picks one allocation by its byte count, which is how several MemAlloc rows can all use
    // ordinal 1 and still hit different steps. It is 0 for calls that are not told apart by size.
    u32 size;
    const char* logged;
};

// Each row makes one creation step fail and expects the same outcome: a failure status, an
// untouched handle and the message of that step. A new counted call inside IGCreate shifts the
// ordinals of the rows after it, so the table has to move with the creation order.
TEST(IgCreate, EveryFailureUnwindsAndStoresNoHandle) {
    using pg_faults::Call;
    // Counted calls in creation order, one plane. Semaphores (the queues make
    // theirs another way): Parse lock, Parsewait, ICS lock, Blit lock, State
    // lock, ICS Wait, ICS mutex, Renderwait. Message queues: the parse
    // queue's two, the messenger's. Tasks of this call: parse, render (the
    // messenger's task goes through the OS layer's other spawn).
    const CreateFault faults[] = {
        {"decoder record", false, Call::MemAlloc, 1, sizeof(tag_IGInfo), "IGCreate(): Failed to allocate"},
        {"plane record", false, Call::MemAlloc, 1, sizeof(tag_IGPlane),
         "IGCreate: Failed to allocate the plane"},
        {"plane surface", false, Call::ViewSurface, 1, 0, "IGCreate: Failed to get surface"},
        {"dependent surface", true, Call::ViewSurface, 2, 0, "IGCreate: Failed to get surface"},
        {"surface manager", false, Call::SurfaceManager, 1, 0, "IGCreate: Failed to create surface manager"},
        {"parse context", false, Call::MemAlloc, 1, sizeof(tag_IGPARSE),
         "IGCreate(): Failed to create parser"},
        {"ring surface", false, Call::ManagerSurface, 1, 0,
         "IGAllocateParseBuffer(): Failed to allocate input buffer"},
        {"dependent ring", true, Call::ManagerSurface, 2, 0,
         "IGAllocateParseBuffer(): Failed to allocate input buffer"},
        {"parse lock", false, Call::SemBCreate, 1, 0,
         "IGCreateParser(): Failed to create Parse lock semaphore"},
        {"parse wait", false, Call::SemBCreate, 2, 0, "IGCreateParser: Failed to create Parsewait semaphore"},
        {"parse queue", false, Call::MemAlloc, 1, kIgParseQueueDepth * sizeof(IGParseMessage),
         "IGCreateParser: Unable to create IG Parse Q!"},
        {"parse task", false, Call::TaskSpawn, 1, 0, "IGCreateParser:  Unable to create IG Parse thread!"},
        {"dependent task", true, Call::TaskSpawn, 2, 0, "IGCreateParser:  Unable to create IG Parse thread!"},
        {"messenger queue", false, Call::MsgQCreate, 3, 0, "IGCreate(): Failed to create the messenger"},
        {"ICS lock", false, Call::SemBCreate, 3, 0, "IGCreate(): Failed to create ICS lock semaphore"},
        {"Blit lock", false, Call::SemBCreate, 4, 0, "IGCreate(): Failed to create Blit lock semaphore"},
        {"State lock", false, Call::SemBCreate, 5, 0, "IGCreate(): Failed to create State lock semaphore"},
        {"ICS Wait", false, Call::SemBCreate, 6, 0, "IGCreate(): Failed to create ICS Wait semaphore"},
        {"ICS mutex", false, Call::SemBCreate, 7, 0, "IGCreate(): Failed to create ICS mutex semaphore"},
        {"Renderwait", false, Call::SemBCreate, 8, 0, "IGCreate(): Failed to create Renderwait semaphore"},
        {"render queue", false, Call::MemAlloc, 1, kIgRenderQueueDepth * sizeof(IGRenderMessage),
         "IGCreate(): Unable to create the render queue"},
        {"user selection timer", false, Call::TimerCreate, 1, 0,
         "IGCreate(): Unable to create the Timer User Selection"},
        {"animation timer", false, Call::TimerCreate, 2, 0,
         "IGCreate(): Unable to create the Timer Animation"},
        {"flip timer", false, Call::TimerCreate, 3, 0, "IGCreate(): Unable to create the Flip Timer"},
        {"activated button timer", false, Call::TimerCreate, 4, 0,
         "IGCreate(): Unable to create the Animate Activated Button timer"},
        {"render task", false, Call::TaskSpawn, 2, 0, "IGCreate(): Unable to create IG Render thread!"},
    };
    for (const CreateFault& f : faults) {
        SCOPED_TRACE(f.name);
        IgRig rig;
        LogCapture log;
        tag_IGInfo* out = kUntouched;
        // Armed only once the rig exists, so that calls made while building the rig do not use up
        // the ordinal.
        pg_faults::Arm(f.call, f.nth, f.size);
        EXPECT_EQ(rig.create(&out, f.twoPlanes), IG_STATUS_FAILURE);
        // Disarmed before the rig goes out of scope, so a fault that never fired cannot hit the
        // teardown or the next row.
        pg_faults::Disarm();
        EXPECT_EQ(out, kUntouched);
        // Every row returns the same status, so the message is what shows that the intended step
        // failed and not an earlier one.
        EXPECT_TRUE(log.contains(f.logged)) << log.text();
    }
}

// Covers the failures that come from DirectFB itself, which the counted faults do not reach, and
// then the null interfaces, which have a status of their own.
TEST(IgCreate, DirectFbFailuresAndMissingInterfaces) {
    struct Row {
        const char* name;
        // Edits the function table of the rig it is given, before creation starts.
        std::function<void(IgRig&)> breakIt;
        u32 status;
        const char* logged;
    };
    const Row rows[] = {
        {"palette", [](IgRig& r) { r.dfb->CreatePalette = FailPalette; }, IG_STATUS_FAILURE,
         "IGGraphicsCreateAllPalettes(): Failed CreatePalette"},
        {"level", [](IgRig& r) { r.layer->SetLevel = FailLevel; }, IG_STATUS_FAILURE,
         "IGCreate(): Failed to set the level to -1"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        IgRig rig;
        // Both entries are saved before the row breaks one, and both are put back whichever it
        // was, so the code needs no knowledge of what the row changed.
        const auto palette = rig.dfb->CreatePalette;
        const auto level = rig.layer->SetLevel;
        row.breakIt(rig);
        LogCapture log;
        tag_IGInfo* out = kUntouched;
        EXPECT_EQ(rig.create(&out), row.status);
        EXPECT_EQ(out, kUntouched);
        EXPECT_TRUE(log.contains(row.logged)) << log.text();
        // Restored while the rig is still alive, so its teardown runs with working entries.
        rig.dfb->CreatePalette = palette;
        rig.layer->SetLevel = level;
    }
    IgRig rig;
    LogCapture log;
    tag_IGInfo* out = kUntouched;
    // Each interface is left out in turn with the other one valid, so both null checks are
    // exercised. The single check of `out` below covers both calls.
    EXPECT_EQ(IGCreate(&out, 1920, 1080, rig.dfb, nullptr, false), IG_STATUS_NO_INTERFACE);
    EXPECT_EQ(IGCreate(&out, 1920, 1080, nullptr, rig.layer, false), IG_STATUS_NO_INTERFACE);
    EXPECT_EQ(out, kUntouched);
    EXPECT_TRUE(log.contains("IGCreate(): NULL pointer"));
}

// After a successful create the decoder is idle: the tasks exist but the state is only CREATED,
// and the layer is at level -1, the same level that hiding the plane sets later.
TEST(IgCreate, MakesWhatTheDecoderOwnsAndHidesThePlane) {
    IgRig rig;
    tag_IGInfo* info = rig.make(true);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->state, IG_STATE_CREATED);
    EXPECT_EQ(info->taskControl, IG_TASKS_CREATED);
    EXPECT_EQ(standin::graphics::Layer(bdvd_dfb_ext_layer_ig).level, -1);
    // Made with two planes, so both parser slots must be filled, each with its own ring and task.
    for (tag_IGPARSE* parser : info->parsers) {
        ASSERT_NE(parser, nullptr);
        EXPECT_NE(parser->ring, nullptr);
        EXPECT_NE(parser->task, 0u);
    }
    for (const tag_Palette& palette : info->palettes) EXPECT_NE(palette.dfbPalette, nullptr);
    std::vector<u32> channels;
    for (const auto& channel : standin::graphics::RleChannels()) channels.push_back(channel.channel);
    // Sorted because the order of opening does not matter. The comparison is still exact, so a
    // missing, extra or doubled channel fails.
    std::sort(channels.begin(), channels.end());
    EXPECT_EQ(channels, (std::vector<u32>{2, 3}));
}

// The setting is a number of MiB, and 6 MiB are added to it for the heap. Without a setting the
// base is 0x1040000 bytes, which is 16.25 MiB, so the heap is 22.25 MiB.
TEST(IgCreate, SurfaceHeapFollowsTheSettingInSizeT) {
    struct Row {
        const char* setting;
        u64 heap;
    };
    // "8" gives 8 + 6 = 14 MiB. "8192" would be 2^33 bytes, which cut to 32 bits is 0 and would
    // leave a heap of just 6 MiB; the expected result is the default instead.
    const Row rows[] = {
        {nullptr, 0x1040000 + 6 * kMiB},
        {"8", 14 * kMiB},
        // 8192 MiB shifted by 20 does not fit 32 bits, nor does the heap.
        {"8192", 0x1040000 + 6 * kMiB},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.setting ? row.setting : "unset");
        EnvSwitches env;
        // Has to be set before make(), since the heap is sized during creation.
        if (row.setting) env.set("player_ig_heap_size", row.setting);
        IgRig rig;
        ASSERT_NE(rig.make(), nullptr);
        const auto managers = standin::graphics::SurfaceManagers();
        // Keeps the index below in range, and also fails if a manager of the row before is still
        // listed.
        ASSERT_EQ(managers.size(), 1u);
        EXPECT_EQ(managers[0].heapSize, row.heap);
    }
}

TEST(IgModule, NullHandleIsRefusedByEveryCall) {
    LogCapture log;
    // Both interfaces are null here too, yet the answer is INVALID_HANDLE, so the handle pointer
    // is checked before the interfaces.
    EXPECT_EQ(IGCreate(nullptr, 1920, 1080, nullptr, nullptr, false), IG_STATUS_INVALID_HANDLE);
    EXPECT_EQ(IGDelete(nullptr), IG_STATUS_INVALID_HANDLE);
    EXPECT_EQ(IGRun(nullptr, false), IG_STATUS_INVALID_HANDLE);
    EXPECT_EQ(IGStop(nullptr), IG_STATUS_INVALID_HANDLE);
    EXPECT_EQ(IGUpdateTimeStamp(nullptr, 1), IG_STATUS_INVALID_HANDLE);
    EXPECT_EQ(IGSynchronize(nullptr, 0), IG_STATUS_INVALID_HANDLE);
    EXPECT_EQ(IGShowHide(nullptr, 0), IG_STATUS_INVALID_HANDLE);
    EXPECT_EQ(IGSetColorSpace(nullptr, 1), IG_STATUS_INVALID_HANDLE);
    EXPECT_EQ(IGAttachEvent(nullptr, nullptr, nullptr), IG_STATUS_INVALID_HANDLE);
    EXPECT_EQ(IGDetachEvent(nullptr), IG_STATUS_INVALID_HANDLE);
    EXPECT_TRUE(log.contains("IGShowHide: Invalid handle"));
}

// Walks one handle through the state machine, including the refused moves, and checks that a
// refusal leaves the handle usable for the next step.
TEST(IgModule, StatesOfRunStopAndDelete) {
    IgRig rig;
    tag_IGInfo* info = rig.make();
    ASSERT_NE(info, nullptr);
    LogCapture log;
    // The rig was made with one plane, so a stereoscopic run is refused and the state stays
    // CREATED, from which the plain run below still works.
    EXPECT_EQ(IGRun(info, true), IG_STATUS_FAILURE);
    EXPECT_TRUE(log.contains("IGRun():  Not configured for SS mode"));
    EXPECT_EQ(info->state, IG_STATE_CREATED);

    EXPECT_EQ(IGRun(info, false), IG_STATUS_OK);
    EXPECT_EQ(info->state, IG_STATE_RUNNING);
    EXPECT_EQ(info->taskControl, IG_TASKS_RUN);
    // A run starts with a countdown of 1, which the first accepted time stamp takes to 0.
    EXPECT_EQ(info->countdown, 1u);
    // A run leaves the ring's write offset and segment start at 1, not 0.
    EXPECT_EQ(info->parsers[0]->input.writeOffset, 1u);
    EXPECT_EQ(info->parsers[0]->input.segmentStart, 1u);
    EXPECT_EQ(IGRun(info, false), IG_STATUS_RUN_REFUSED);
    // Deletion is refused while running and must free nothing, as the same handle is used again
    // below.
    EXPECT_EQ(IGDelete(info), IG_STATUS_NOT_STOPPED);
    EXPECT_TRUE(log.contains("IGDelete(): IG_STATUS_NOT_STOPPED"));

    // Set by hand so that the clearing done by the stop can be seen.
    info->popupOn = 1;
    EXPECT_EQ(IGStop(info), IG_STATUS_OK);
    EXPECT_EQ(info->state, IG_STATE_STOPPED);
    EXPECT_EQ(info->taskControl, IG_TASKS_STOPPED);
    EXPECT_EQ(info->popupOn, 0);
    EXPECT_EQ(info->stopEffects, 1);
    // Only the first stop succeeds, but a stopped decoder can be run again.
    EXPECT_EQ(IGStop(info), IG_STATUS_FAILURE);
    EXPECT_EQ(IGRun(info, false), IG_STATUS_OK);
    EXPECT_EQ(IGStop(info), IG_STATUS_OK);
}

// A decoder that never ran can be stopped, and a run may start from STOPPED as well as from
// CREATED. With two planes the stereoscopic run is accepted and the second parser's ring is
// prepared too.
TEST(IgModule, StopFromCreatedAndStereoscopicRun) {
    IgRig rig;
    tag_IGInfo* info = rig.make(true);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(IGStop(info), IG_STATUS_OK);
    EXPECT_EQ(info->state, IG_STATE_STOPPED);
    EXPECT_EQ(IGRun(info, true), IG_STATUS_OK);
    EXPECT_EQ(info->stereoscopic, 1);
    EXPECT_EQ(info->parsers[1]->input.writeOffset, 1u);
    EXPECT_EQ(IGStop(info), IG_STATUS_OK);
}

TEST(IgModule, TimeStampsCountDownAndReleaseWaits) {
    IgRig rig;
    tag_IGInfo* info = rig.make();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(IGUpdateTimeStamp(info, 100), IG_STATUS_NOT_RUNNING);
    ASSERT_EQ(IGRun(info, false), IG_STATUS_OK);
    // The all-ones time is rejected without side effects: neither the current time nor the
    // countdown moves.
    EXPECT_EQ(IGUpdateTimeStamp(info, 0xFFFFFFFF), IG_STATUS_FAILURE);
    EXPECT_EQ(info->currentTime, 0u);
    EXPECT_EQ(info->countdown, 1u);

    // The wait times are written directly, so the test decides which time stamp releases which
    // semaphore.
    info->renderWaitTime = 500;
    info->parsers[0]->waitTime = 300;
    EXPECT_EQ(IGUpdateTimeStamp(info, 299), IG_STATUS_OK);
    EXPECT_EQ(info->currentTime, 299u);
    EXPECT_EQ(info->countdown, 0u);
    // A nonzero answer means the semaphore was not given: 299 is still one short of the parser's
    // 300.
    EXPECT_NE(OS_SemTakeTrack(info->parsers[0]->parseWait, OS_NO_WAIT, __FILE__, __LINE__), 0);
    // Reaching the wait time exactly is enough. At 300 the parser's wait is released while the
    // render wait, set to 500, is not. The countdown stays at 0 instead of wrapping round.
    EXPECT_EQ(IGUpdateTimeStamp(info, 300), IG_STATUS_OK);
    EXPECT_EQ(info->countdown, 0u);
    EXPECT_EQ(OS_SemTakeTrack(info->parsers[0]->parseWait, OS_NO_WAIT, __FILE__, __LINE__), 0);
    EXPECT_NE(OS_SemTakeTrack(info->renderWait, OS_NO_WAIT, __FILE__, __LINE__), 0);
    EXPECT_EQ(IGUpdateTimeStamp(info, 500), IG_STATUS_OK);
    // Taking a semaphore also empties it, so each of these checks consumes the release it has just
    // seen.
    EXPECT_EQ(OS_SemTakeTrack(info->renderWait, OS_NO_WAIT, __FILE__, __LINE__), 0);
    info->renderWaitTime = 0;
    info->parsers[0]->waitTime = 0;
}

// 0 and 1 are both stored, but only 1 gives the semaphores, and 2 is refused. The decoder is never
// run here, so the call does not depend on the running state.
TEST(IgModule, SynchronizeReleasesEveryWaitOnlyForOne) {
    IgRig rig;
    tag_IGInfo* info = rig.make(true);
    ASSERT_NE(info, nullptr);
    // True if the semaphore had been given; the take then empties it. A failed take changes
    // nothing, so the same semaphores can be tested again after the second call.
    const auto released = [](u32 semaphore) {
        return OS_SemTakeTrack(semaphore, OS_NO_WAIT, __FILE__, __LINE__) == 0;
    };
    EXPECT_EQ(IGSynchronize(info, 2), IG_STATUS_FAILURE);
    EXPECT_EQ(IGSynchronize(info, 0), IG_STATUS_OK);
    EXPECT_EQ(info->synchronize, 0u);
    EXPECT_FALSE(released(info->renderWait));
    EXPECT_FALSE(released(info->parsers[0]->parseWait));
    EXPECT_EQ(IGSynchronize(info, 1), IG_STATUS_OK);
    EXPECT_EQ(info->synchronize, 1u);
    EXPECT_TRUE(released(info->renderWait));
    EXPECT_TRUE(released(info->parsers[0]->parseWait));
    EXPECT_TRUE(released(info->parsers[1]->parseWait));
}

// The argument says whether to hide: 0 shows the plane at level 2, and 1 hides it at level -1.
TEST(IgModule, ShowHideSetsTheLayerLevel) {
    IgRig rig;
    tag_IGInfo* info = rig.make();
    ASSERT_NE(info, nullptr);
    const auto level = [] { return standin::graphics::Layer(bdvd_dfb_ext_layer_ig).level; };
    EXPECT_EQ(IGShowHide(info, 0), IG_STATUS_OK);
    EXPECT_EQ(level(), 2);
    LogCapture log;
    // An unknown value is only logged. The status is still OK and the level stays as it was.
    EXPECT_EQ(IGShowHide(info, 5), IG_STATUS_OK);
    EXPECT_TRUE(log.contains("IGShowHide(): Invalid value to function"));
    EXPECT_EQ(level(), 2);
    EXPECT_EQ(IGShowHide(info, 1), IG_STATUS_OK);
    EXPECT_EQ(level(), -1);
    const auto setLevel = rig.layer->SetLevel;
    // Unlike a bad argument, a failure of the layer itself reaches the caller.
    rig.layer->SetLevel = FailLevel;
    EXPECT_EQ(IGShowHide(info, 1), IG_STATUS_FAILURE);
    EXPECT_TRUE(log.contains("IGShowHide(): Failed to set the level to -1"));
    rig.layer->SetLevel = setLevel;
}

TEST(IgModule, ColourSpaceIsOneForAnyNonzeroValue) {
    IgRig rig;
    tag_IGInfo* info = rig.make();
    ASSERT_NE(info, nullptr);
    // 7 is stored as 1, and the 0 in between shows that the value is overwritten and not merely
    // set once. The explicit std::pair fixes the element type for the plain braces after it.
    for (const auto& [value, stored] : {std::pair{7u, 1u}, {0u, 0u}, {1u, 1u}}) {
        EXPECT_EQ(IGSetColorSpace(info, value), IG_STATUS_OK);
        EXPECT_EQ(info->colorSpace, stored);
    }
}

struct Received {
    void* context = nullptr;
    u32 code = 0;
    void* data = nullptr;
    u32 calls = 0;
    // What Record returns to the decoder, so a test can make its callback fail.
    u32 answer = IG_STATUS_OK;
};

// Copies what the decoder passed and counts the call. Codes 2 and 4 carry an IG_PAGE_SELECT, whose
// answer is filled in to show that the caller gets it back; code 1 comes with null data, so the
// cast must stay behind the test of the code.
u32 Record(void* context, u32 code, void* data) {
    Received* r = static_cast<Received*>(context);
    r->context = context;
    r->code = code;
    r->data = data;
    ++r->calls;
    if (code == 2 || code == 4) static_cast<IG_PAGE_SELECT*>(data)->answer = 0x1234;
    return r->answer;
}

TEST(IgEvents, CallbackGetsTheCodesAndItsAnswerIsSeen) {
    IgRig rig;
    tag_IGInfo* info = rig.make();
    ASSERT_NE(info, nullptr);
    LogCapture log;
    // With no callback attached, firing an event is not an error: a warning is logged and the
    // status is OK.
    EXPECT_EQ(IGToPEICSInValid(info), IG_STATUS_OK);
    EXPECT_TRUE(log.contains(
        "IGToPEICSInValid(): WARNING -> The IG Event pointer was NULL while trying to fire event"));
    IG_PAGE_SELECT page{nullptr, 0};
    EXPECT_EQ(IGToPEPageSelect(info, &page, false), IG_STATUS_OK);
    EXPECT_TRUE(log.contains("IGToPEPageSelect(): WARNING -> IG event was null while trying to fire event"));

    Received received;
    ASSERT_EQ(IGAttachEvent(info, &received, Record), IG_STATUS_OK);
    EXPECT_EQ(IGToPEICSInValid(info), IG_STATUS_OK);
    EXPECT_EQ(received.context, &received);
    EXPECT_EQ(received.code, 1u);
    EXPECT_EQ(received.data, nullptr);
    // The last argument picks the code: false sends 2 and true sends 4, with the same structure.
    EXPECT_EQ(IGToPEPageSelect(info, &page, false), IG_STATUS_OK);
    EXPECT_EQ(received.code, 2u);
    EXPECT_EQ(received.data, &page);
    // The callback's value arrives in the caller's own structure, so the page is passed by address
    // and not as a copy.
    EXPECT_EQ(page.answer, 0x1234u);
    EXPECT_EQ(IGToPEPageSelect(info, &page, true), IG_STATUS_OK);
    EXPECT_EQ(received.code, 4u);

    // A failing callback is logged but not passed on, so both calls still return OK.
    received.answer = IG_STATUS_FAILURE;
    EXPECT_EQ(IGToPEICSInValid(info), IG_STATUS_OK);
    EXPECT_TRUE(log.contains("IGToPEICSInValid(): Failed call to IG_EVENT_ICS_INVALID"));
    EXPECT_EQ(IGToPEPageSelect(info, &page, false), IG_STATUS_OK);
    EXPECT_TRUE(log.contains("IGToPEPageSelect(): Failed call to IG_EVENT_ACTIVATE_PAGE"));

    // `received` is destroyed before the rig, so detaching here also keeps the decoder from
    // holding a pointer to a dead object.
    ASSERT_EQ(IGDetachEvent(info), IG_STATUS_OK);
    const u32 calls = received.calls;
    EXPECT_EQ(IGToPEICSInValid(info), IG_STATUS_OK);
    EXPECT_EQ(received.calls, calls);
}

}  // namespace
