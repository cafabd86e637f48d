// The stream-control slot of the engine object: payload pool, loader mode,
// stream control's creation with its unwinding, the placeholder block and
// the loader capabilities.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>

#include "cPayload.h"
#include "decoder/standin_decode.h"
#include "pe/pe_istreamctrl/pe_istreamctrl.h"
#include "pe/pe_istreamctrl/pe_strm_handlers.h"
#include "pe_fixture.h"

namespace {

// Matches a whole log entry, function name and arguments together, not a part of it.
bool Called(const std::string& line) {
    const auto log = standin::decode::CallLog();
    return std::find(log.begin(), log.end(), line) != log.end();
}

// Tests compare this with an earlier reading instead of a fixed number, as the engine has tasks of
// its own.
u32 LiveTasks() {
    OS_ACCOUNTING a{};
    OS_GetAccounting(&a);
    return a.tasks;
}

// Nothing of the payload pool is left.
void ExpectNoPool() {
    EXPECT_EQ(globalPayloadManager, nullptr);
    EXPECT_EQ(pvPayloadBuffer, nullptr);
    EXPECT_EQ(standin::decode::Live().playback_buffers, 0u);
}

// ---- payload pool ------------------------------------------------------------

struct PoolCase {
    const char* name;
    bdvd_video_mem_mode mode;
    u32 count;
    // Equals count times 0xC000: 181 * 49152 = 8896512 = 0x87C000, and 110 * 49152 = 5406720 =
    // 0x528000.
    u32 bytes;
};
void PrintTo(const PoolCase& c, std::ostream* os) { *os << c.name; }

class PePayloadPoolTest : public PeEngineTest, public ::testing::WithParamInterface<PoolCase> {};

TEST_P(PePayloadPoolTest, PoolSizeFollowsTheVideoMemoryMode) {
    const PoolCase& c = GetParam();
    // Set before the pool is created, since the size is chosen at that moment.
    standin::decode::SetVideoMemMode(c.mode);
    ASSERT_EQ(PECreatePayload(), PE_SUCCESS);
    ASSERT_NE(globalPayloadManager, nullptr);
    EXPECT_EQ(globalPayloadManager->count, c.count);
    EXPECT_EQ(globalPayloadManager->size, u32{PE_PAYLOAD_SIZE});
    // The manager hands out pieces of the playback memory and has no second block, which is why
    // one playback buffer is live below.
    EXPECT_EQ(globalPayloadManager->block, pvPayloadBuffer);
    // The log writes sizes in decimal, so 0x87C000 is looked for as 8896512.
    EXPECT_TRUE(Called("bdvd_playback_alloc_buffer(" + std::to_string(c.bytes) + ", 11)"));
    EXPECT_EQ(standin::decode::Live().playback_buffers, 1u);

    PEDeletePayload();
    ExpectNoPool();
    PEDeletePayload();  // nothing to delete: no effect
    ExpectNoPool();
}

// Mode 5 gets the large pool; modes 4 and 0 share the smaller one.
INSTANTIATE_TEST_SUITE_P(MemoryModes, PePayloadPoolTest,
                         ::testing::Values(PoolCase{"Mode5", 5, 181, 0x87C000},
                                           PoolCase{"Mode4", 4, 110, 0x528000},
                                           PoolCase{"Mode0", 0, 110, 0x528000}),
                         [](const auto& info) { return std::string(info.param.name); });

using PePayloadTest = PeEngineTest;

TEST_F(PePayloadTest, NoPlaybackMemory) {
    LogCapture log;
    // The playback memory is the first thing the pool needs, so nothing has been built when this
    // fails.
    pe_faults::FailPlaybackAllocBuffer();
    EXPECT_EQ(PECreatePayload(), PE_OBJECT_MISSING);
    EXPECT_TRUE(log.contains("PECreateiStreamCtrl() -- Could not allocate payload buffer!"));
    ExpectNoPool();
}

// PECreatePayload does not undo its first step when the second fails. The caller has to run
// PEDeletePayload, which copes with memory that has no manager.
TEST_F(PePayloadTest, NoManagerKeepsTheMemoryUntilDeleted) {
    LogCapture log;
    pe_faults::FailEngineMemAlloc(1);  // the manager's own record
    EXPECT_EQ(PECreatePayload(), PE_FAILURE);
    // Disarmed before the clean-up, so that no injected failure can reach it.
    pe_faults::Reset();
    EXPECT_TRUE(log.contains("PECreateiStreamCtrl() -- Failed to create Payload Manager!"));
    EXPECT_EQ(globalPayloadManager, nullptr);
    EXPECT_NE(pvPayloadBuffer, nullptr);
    PEDeletePayload();
    ExpectNoPool();
}

TEST_F(PePayloadTest, ASecondPoolIsRefusedAndTheFirstKept) {
    ASSERT_EQ(PECreatePayload(), PE_SUCCESS);
    cPayloadManager* first = globalPayloadManager;
    // The refusal comes without a second playback allocation: the live count below is still 1 and
    // the manager is the same object.
    EXPECT_EQ(PECreatePayload(), PE_FAILURE);
    EXPECT_EQ(globalPayloadManager, first);
    EXPECT_EQ(standin::decode::Live().playback_buffers, 1u);
    PEDeletePayload();
    ExpectNoPool();
}

// ---- stream control ------------------------------------------------------------

using PeStreamCtrlTest = PeEngineTest;

TEST_F(PeStreamCtrlTest, CreateAndDelete) {
    // Must stay on until the handle is deleted: a block made by the double may not reach the real
    // deletion, nor a real handle the double's.
    pe_faults::StreamCtrlDouble(true);
    ASSERT_EQ(PECreateiStreamCtrl(pe_), PE_SUCCESS);
    EXPECT_NE(pe_->hIStreamCtrl, nullptr);
    // Creating stream control brings the payload pool with it, and deleting it takes the pool away
    // again.
    EXPECT_NE(globalPayloadManager, nullptr);
    EXPECT_EQ(pe_faults::StreamCtrlDoubleCounts().creates, 1u);

    EXPECT_EQ(PEDeleteiStreamCtrl(pe_), PE_SUCCESS);
    EXPECT_EQ(pe_->hIStreamCtrl, nullptr);
    EXPECT_EQ(pe_faults::StreamCtrlDoubleCounts().deletes, 1u);
    ExpectNoPool();
    // Deleting again finds nothing to delete.
    EXPECT_EQ(PEDeleteiStreamCtrl(pe_), PE_SUCCESS);
    // Still 1: the empty slot is reported as success without calling stream control's deletion.
    EXPECT_EQ(pe_faults::StreamCtrlDoubleCounts().deletes, 1u);
}

struct LoaderCase {
    const char* name;
    // Each inner list is one full record of five words; the last one set is the one that counts.
    std::vector<std::vector<u32>> caps;  // the capability records set, in order
    bdvd_loader_mode mode;
};
void PrintTo(const LoaderCase& c, std::ostream* os) { *os << c.name; }

class PeLoaderModeTest : public PeEngineTest, public ::testing::WithParamInterface<LoaderCase> {};

TEST_P(PeLoaderModeTest, LoaderModeFollowsTheFourthCapabilityWord) {
    const LoaderCase& c = GetParam();
    // The records go in before the creation, because the loader mode is set while stream control
    // is being created. An empty list leaves the engine without any record.
    for (const auto& caps : c.caps) ASSERT_EQ(PESetLoaderCapabilities(pe_, caps.data()), PE_SUCCESS);
    LogCapture log;
    pe_faults::StreamCtrlDouble(true);
    ASSERT_EQ(PECreateiStreamCtrl(pe_), PE_SUCCESS);
    EXPECT_EQ(standin::decode::Global().loader_mode, c.mode);
    // Compares two truth values, so the message must appear in fast mode and must be absent in
    // normal mode.
    EXPECT_EQ(log.contains("PECreateiStreamCtrl: Loader is capable of fast playback start, calling "
                           "bdvd_decode_set_loader_mode(bdvd_loader_fast)"),
              c.mode == bdvd_loader_fast);
    EXPECT_EQ(PEDeleteiStreamCtrl(pe_), PE_SUCCESS);
}

// Only the word at index 3 decides. FourthWordZero sets all the others and stays normal,
// FourthWordSet has 7 there to show that values other than 1 count, and the Replaced cases show
// that an earlier record has no lasting effect.
INSTANTIATE_TEST_SUITE_P(
    Capabilities, PeLoaderModeTest,
    ::testing::Values(
        LoaderCase{"NoCapabilities", {}, bdvd_loader_normal},
        LoaderCase{"FourthWordZero", {{1, 1, 1, 0, 1}}, bdvd_loader_normal},
        LoaderCase{"FourthWordSet", {{0, 0, 0, 7, 0}}, bdvd_loader_fast},
        LoaderCase{"ReplacedByOneWithoutFastStart", {{0, 0, 0, 1, 0}, {0, 0, 0, 0, 0}}, bdvd_loader_normal},
        LoaderCase{"ReplacedByOneWithFastStart", {{0, 0, 0, 0, 0}, {0, 0, 0, 1, 0}}, bdvd_loader_fast}),
    [](const auto& info) { return std::string(info.param.name); });

struct StreamCtrlFault {
    const char* name;
    // Runs after the double is switched on, so it can set the double up again with a failure.
    std::function<void()> arm;
    // Null when the step has no message to check.
    const char* logLine;
};
void PrintTo(const StreamCtrlFault& c, std::ostream* os) { *os << c.name; }

class PeStreamCtrlFaultTest : public PeEngineTest, public ::testing::WithParamInterface<StreamCtrlFault> {};

// Each case stops the creation at a later step, and every one must end as if it had not been
// tried: empty slot, no pool, no extra task.
TEST_P(PeStreamCtrlFaultTest, AFailedCreationLeavesNothing) {
    // The monitor would start if the creation got that far.
    ASSERT_EQ(EnvSet("bdvd_show_av_pts", "1"), 0);
    // Taken before the creation, so a monitor task left behind would show as one more.
    const u32 tasks = LiveTasks();
    LogCapture log;
    pe_faults::StreamCtrlDouble(true);
    GetParam().arm();
    EXPECT_EQ(PECreateiStreamCtrl(pe_), PE_FAILURE);
    // The failures are cleared before the checks; this also turns the double off, which is fine as
    // no handle exists.
    pe_faults::Reset();
    if (GetParam().logLine) {
        EXPECT_TRUE(log.contains(GetParam().logLine)) << log.text();
    }
    EXPECT_EQ(pe_->hIStreamCtrl, nullptr);
    ExpectNoPool();
    EXPECT_EQ(LiveTasks(), tasks) << "no PTS monitor";
}

// In order of construction: memory, manager, handle. The last case reaches the double with a
// complete pool, so it shows that the pool is taken down again.
INSTANTIATE_TEST_SUITE_P(
    EveryStep, PeStreamCtrlFaultTest,
    ::testing::Values(StreamCtrlFault{"PlaybackMemory", [] { pe_faults::FailPlaybackAllocBuffer(); },
                                      "PECreateiStreamCtrl() -- Could not allocate payload buffer!"},
                      StreamCtrlFault{"PayloadManager", [] { pe_faults::FailEngineMemAlloc(1); },
                                      "PECreateiStreamCtrl() -- Failed to create Payload Manager!"},
                      StreamCtrlFault{"StreamControlHandle",
                                      [] { pe_faults::StreamCtrlDouble(true, /*fail=*/true); }, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// When stream control refuses to go, PEDeleteiStreamCtrl passes its result on and touches neither
// the slot nor the pool, because the surviving stream control still needs its payloads.
TEST_F(PeStreamCtrlTest, RefusedDeletionKeepsStreamControlAndItsPool) {
    pe_faults::StreamCtrlDouble(true, false, PE_INVALID_STATE);
    ASSERT_EQ(PECreateiStreamCtrl(pe_), PE_SUCCESS);
    tagISTREAMCTRLHANDLE* handle = pe_->hIStreamCtrl;
    EXPECT_EQ(PEDeleteiStreamCtrl(pe_), PE_INVALID_STATE);
    EXPECT_EQ(pe_->hIStreamCtrl, handle);
    EXPECT_NE(globalPayloadManager, nullptr);

    // Only the deletion result changes; the handle from above is still in the slot and is now
    // freed by the double.
    pe_faults::StreamCtrlDouble(true, false, PE_SUCCESS);
    EXPECT_EQ(PEDeleteiStreamCtrl(pe_), PE_SUCCESS);
    EXPECT_EQ(pe_->hIStreamCtrl, nullptr);
    ExpectNoPool();
}

TEST_F(PeStreamCtrlTest, RefusedDeletionKeepsThePtsMonitorRunning) {
    ASSERT_EQ(EnvSet("bdvd_show_av_pts", "1"), 0);
    pe_faults::StreamCtrlDouble(true, false, PE_INVALID_STATE);
    const u32 before = LiveTasks();
    ASSERT_EQ(PECreateiStreamCtrl(pe_), PE_SUCCESS);
    // The double starts no tasks, so the one extra task can only be the monitor.
    ASSERT_EQ(LiveTasks(), before + 1) << "the monitor";
    EXPECT_EQ(PEDeleteiStreamCtrl(pe_), PE_INVALID_STATE);
    EXPECT_EQ(LiveTasks(), before + 1) << "stream control stays, and its monitor with it";

    pe_faults::StreamCtrlDouble(true, false, PE_SUCCESS);
    EXPECT_EQ(PEDeleteiStreamCtrl(pe_), PE_SUCCESS);
    EXPECT_EQ(LiveTasks(), before);
}

struct ExistingPool {
    const char* name;
    // Leaves playback memory behind in each case, with or without a manager.
    std::function<void()> make;  // what is there before PECreateiStreamCtrl
};
void PrintTo(const ExistingPool& c, std::ostream* os) { *os << c.name; }

class PeExistingPoolTest : public PeEngineTest, public ::testing::WithParamInterface<ExistingPool> {};

// The creation fails at its first step; what it did not build it leaves alone.
TEST_P(PeExistingPoolTest, FailedCreationLeavesThePoolThatWasThere) {
    // Runs before the double is switched on, because one of the cases calls Reset and would turn
    // it off again.
    GetParam().make();
    cPayloadManager* manager = globalPayloadManager;
    void* memory = pvPayloadBuffer;
    // Guards the comparisons below: without a pool in place they would hold for the wrong reason.
    // The manager may be null here.
    ASSERT_NE(memory, nullptr);
    pe_faults::StreamCtrlDouble(true);
    EXPECT_EQ(PECreateiStreamCtrl(pe_), PE_FAILURE);
    EXPECT_EQ(pe_->hIStreamCtrl, nullptr);
    // Zero, so the creation gave up at the pool and did not get as far as the handle.
    EXPECT_EQ(pe_faults::StreamCtrlDoubleCounts().creates, 0u);
    EXPECT_EQ(globalPayloadManager, manager);
    EXPECT_EQ(pvPayloadBuffer, memory);
    EXPECT_EQ(standin::decode::Live().playback_buffers, 1u);
    PEDeletePayload();
    ExpectNoPool();
}

INSTANTIATE_TEST_SUITE_P(Pools, PeExistingPoolTest,
                         ::testing::Values(ExistingPool{"Whole",
                                                        [] { ASSERT_EQ(PECreatePayload(), PE_SUCCESS); }},
                                           ExistingPool{"MemoryWithoutManager",
                                                        [] {
                                                            // Produces the state PECreatePayload leaves when the
                                                            // manager's record cannot be allocated.
                                                            pe_faults::FailEngineMemAlloc(1);
                                                            ASSERT_EQ(PECreatePayload(), PE_FAILURE);
                                                            pe_faults::Reset();
                                                        }}),
                         [](const auto& info) { return std::string(info.param.name); });

// The real creation and the placeholder's both check the slot first. Overwriting it would lose the
// handle, and the count of 1 shows that no second one was made and dropped.
TEST_F(PeStreamCtrlTest, OccupiedSlotIsNotOverwritten) {
    pe_faults::StreamCtrlDouble(true);
    ASSERT_EQ(PECreateiStreamCtrl(pe_), PE_SUCCESS);
    tagISTREAMCTRLHANDLE* handle = pe_->hIStreamCtrl;
    EXPECT_EQ(PECreateiStreamCtrl(pe_), PE_FAILURE);
    EXPECT_EQ(PECreateFakeiStreamCtrl(pe_), PE_FAILURE);
    EXPECT_EQ(pe_->hIStreamCtrl, handle);
    EXPECT_EQ(pe_faults::StreamCtrlDoubleCounts().creates, 1u);
    EXPECT_EQ(PEDeleteiStreamCtrl(pe_), PE_SUCCESS);
}

// All four answer a null engine with PE_INVALID_HANDLE, unlike PESetLoaderCapabilities, which
// returns PE_FAILURE.
TEST_F(PeStreamCtrlTest, NullHandles) {
    EXPECT_EQ(PECreateiStreamCtrl(nullptr), PE_INVALID_HANDLE);
    EXPECT_EQ(PEDeleteiStreamCtrl(nullptr), PE_INVALID_HANDLE);
    EXPECT_EQ(PECreateFakeiStreamCtrl(nullptr), PE_INVALID_HANDLE);
    EXPECT_EQ(PEDeleteFakeiStreamCtrl(nullptr), PE_INVALID_HANDLE);
}

// ---- the placeholder -------------------------------------------------------------

using PePlaceholderTest = PeEngineTest;

// Walks the slot through stream control, empty, placeholder, empty and stream control again. The
// slot has to be empty before each creation.
TEST_F(PePlaceholderTest, SwappedInAndOutBetweenNavigations) {
    pe_faults::StreamCtrlDouble(true);
    ASSERT_EQ(PECreateiStreamCtrl(pe_), PE_SUCCESS);
    ASSERT_EQ(PEDeleteiStreamCtrl(pe_), PE_SUCCESS);

    ASSERT_EQ(PECreateFakeiStreamCtrl(pe_), PE_SUCCESS);
    ASSERT_NE(pe_->hIStreamCtrl, nullptr);
    // Code that reads the engine state through the slot finds a valid block saying that nothing is
    // configured.
    EXPECT_EQ(pe_->hIStreamCtrl.load()->EngineState.load(), PE_ENGINE_STATE_NOT_CONFIGURED);
    // Capturing starts after the creations, so the empty text below speaks for the placeholder's
    // deletion alone.
    LogCapture log;
    EXPECT_EQ(PEDeleteFakeiStreamCtrl(pe_), PE_SUCCESS);
    EXPECT_EQ(pe_->hIStreamCtrl, nullptr);
    EXPECT_EQ(log.text(), "");

    ASSERT_EQ(PECreateiStreamCtrl(pe_), PE_SUCCESS);
    EXPECT_EQ(PEDeleteiStreamCtrl(pe_), PE_SUCCESS);
    // Two of each, from the two real rounds; the placeholder does not pass through stream
    // control's functions.
    EXPECT_EQ(pe_faults::StreamCtrlDoubleCounts().creates, 2u);
    EXPECT_EQ(pe_faults::StreamCtrlDoubleCounts().deletes, 2u);
}

TEST_F(PePlaceholderTest, DeletingAnEmptySlotSaysNothing) {
    LogCapture log;
    EXPECT_EQ(PEDeleteFakeiStreamCtrl(pe_), PE_SUCCESS);
    EXPECT_EQ(log.text(), "");
}

TEST_F(PePlaceholderTest, ReportsDecoderHandlesThatShouldBeGone) {
    ASSERT_EQ(PECreateFakeiStreamCtrl(pe_), PE_SUCCESS);
    // Only non-null addresses are needed here, so two locals stand in for open decoder handles.
    int decoder = 0, window = 0;
    WexaDecode = reinterpret_cast<bdvd_decode*>(&decoder);
    WexaDecodeWindow = reinterpret_cast<bdvd_decode_window*>(&window);
    LogCapture log;
    EXPECT_EQ(PEDeleteFakeiStreamCtrl(pe_), PE_SUCCESS);
    // Put back at once, before any check, so the globals do not keep pointing at locals of this
    // test.
    WexaDecode = nullptr;
    WexaDecodeWindow = nullptr;
    // Matched up to the line number, which changes whenever the engine source is edited.
    EXPECT_TRUE(log.contains("WexaDecodeWindow should be null -- line "));
    EXPECT_TRUE(log.contains("WexaDecode should be null -- line "));
    // The messages are only a reminder: the placeholder is removed and the call succeeds all the
    // same.
    EXPECT_EQ(pe_->hIStreamCtrl, nullptr);
}

// The placeholder's deletion refuses a slot that holds a real stream control. Freeing it there
// would skip stream control's own deletion, which is called just once, by the last step.
TEST_F(PePlaceholderTest, ARealHandleIsNotTakenForThePlaceholder) {
    pe_faults::StreamCtrlDouble(true);
    ASSERT_EQ(PECreateiStreamCtrl(pe_), PE_SUCCESS);
    tagISTREAMCTRLHANDLE* handle = pe_->hIStreamCtrl;
    EXPECT_EQ(PEDeleteFakeiStreamCtrl(pe_), PE_FAILURE);
    EXPECT_EQ(pe_->hIStreamCtrl, handle);
    EXPECT_EQ(PEDeleteiStreamCtrl(pe_), PE_SUCCESS);
    EXPECT_EQ(pe_faults::StreamCtrlDoubleCounts().deletes, 1u);
}

TEST_F(PePlaceholderTest, ShutDownBetweenNavigationsFreesThePlaceholder) {
    // The engine core takes the engine down with PEDeleteiStreamCtrl also
    // while the placeholder stands in the slot.
    pe_faults::StreamCtrlDouble(true);
    ASSERT_EQ(PECreateFakeiStreamCtrl(pe_), PE_SUCCESS);
    // The decoder reminders belong to PEDeleteFakeiStreamCtrl alone.
    int decoder = 0, window = 0;
    // Set to non-null so that the reminders would be printed if this path produced them; with null
    // handles their absence would prove nothing.
    WexaDecode = reinterpret_cast<bdvd_decode*>(&decoder);
    WexaDecodeWindow = reinterpret_cast<bdvd_decode_window*>(&window);
    LogCapture log;
    EXPECT_EQ(PEDeleteiStreamCtrl(pe_), PE_SUCCESS);
    WexaDecode = nullptr;
    WexaDecodeWindow = nullptr;
    EXPECT_FALSE(log.contains("should be null")) << log.text();
    EXPECT_EQ(pe_->hIStreamCtrl, nullptr);
    EXPECT_EQ(pe_faults::StreamCtrlDoubleCounts().deletes, 0u) << "the placeholder is no stream control";
}

// The placeholder's block is the first engine allocation after arming, so a count of 1 hits it.
TEST_F(PePlaceholderTest, NoMemoryForThePlaceholder) {
    pe_faults::FailEngineMemAlloc(1);
    EXPECT_EQ(PECreateFakeiStreamCtrl(pe_), PE_FAILURE);
    EXPECT_EQ(pe_->hIStreamCtrl, nullptr);
}

// ---- loader capabilities ----------------------------------------------------------

using PeLoaderCapsTest = PeEngineTest;

TEST_F(PeLoaderCapsTest, TheRecordIsCopied) {
    u32 caps[PE_LOADER_CAPS_WORDS] = {1, 2, 3, 4, 5};
    ASSERT_EQ(PESetLoaderCapabilities(pe_, caps), PE_SUCCESS);
    ASSERT_NE(pe_->pLoaderCaps, nullptr);
    // A different address alone is not enough, so the caller's array is changed next: word 3
    // becomes 0 there and must still read 4 in the engine.
    EXPECT_NE(pe_->pLoaderCaps, caps);
    caps[3] = 0;
    EXPECT_EQ(pe_->pLoaderCaps[3], 4u);
    EXPECT_EQ(pe_->pLoaderCaps[4], 5u);
}

TEST_F(PeLoaderCapsTest, Refusals) {
    const u32 caps[PE_LOADER_CAPS_WORDS] = {0, 0, 0, 1, 0};
    {
        LogCapture log;
        // Either null argument is refused, and the record is not touched.
        EXPECT_EQ(PESetLoaderCapabilities(nullptr, caps), PE_FAILURE);
        EXPECT_EQ(PESetLoaderCapabilities(pe_, nullptr), PE_FAILURE);
        EXPECT_TRUE(log.contains("PESetLoaderCapabilities: PE_FAILURE, null parameter given, handle="));
    }
    ASSERT_EQ(PESetLoaderCapabilities(pe_, caps), PE_SUCCESS);
    // Remembered so that the failed call can be shown to keep both the address and the contents.
    u32* kept = pe_->pLoaderCaps;
    LogCapture log;
    pe_faults::FailEngineMemAlloc(1);
    // All zero, so a copy written over the old record would show up as word 3 changing from 1 to
    // 0.
    const u32 other[PE_LOADER_CAPS_WORDS] = {};
    EXPECT_EQ(PESetLoaderCapabilities(pe_, other), PE_FAILURE);
    EXPECT_TRUE(log.contains(
        "PESetLoaderCapabilities: PE_FAILURE, failed to allocate memory for loader capabilities"));
    EXPECT_EQ(pe_->pLoaderCaps, kept) << "the copy held stays";
    EXPECT_EQ(pe_->pLoaderCaps[3], 1u);
}

}  // namespace

namespace {

u32 CoreCallback(void*, u64, void*) { return 0; }

// The engine core's order of construction and destruction, with the real
// stream control, and a swap through the placeholder between navigations.
TEST_F(PeStreamCtrlTest, TheEngineCoresSequenceWithTheRealStreamControl) {
    ASSERT_EQ(EnvSet("bdvd_show_av_pts", "1"), 0);
    // Taken before the configuration exists; the last check comes back to this number.
    const u32 engineTasks = LiveTasks();
    ASSERT_EQ(PERegisterForEvents(pe_, CoreCallback, 0x0A000000, this), PE_SUCCESS);
    ASSERT_EQ(PECreateiConfigure(pe_), PE_SUCCESS);
    // The second baseline, which each deletion of stream control must return to while the
    // configuration lives on.
    const u32 tasks = LiveTasks();  // with the configuration's own
    const u32 caps[PE_LOADER_CAPS_WORDS] = {0, 0, 0, 1, 0};
    ASSERT_EQ(PESetLoaderCapabilities(pe_, caps), PE_SUCCESS);

    ASSERT_EQ(PECreateiStreamCtrl(pe_), PE_SUCCESS);
    ASSERT_NE(pe_->hIStreamCtrl, nullptr);
    EXPECT_NE(globalPayloadManager, nullptr);
    // More than one extra task: the monitor accounts for one, so at least one more must belong to
    // stream control.
    EXPECT_GT(LiveTasks(), tasks + 1) << "stream control's tasks and the monitor";

    // Between two navigations.
    ASSERT_EQ(PEDeleteiStreamCtrl(pe_), PE_SUCCESS);
    EXPECT_EQ(LiveTasks(), tasks);
    ExpectNoPool();
    ASSERT_EQ(PECreateFakeiStreamCtrl(pe_), PE_SUCCESS);
    // Capturing starts here so that only the placeholder's deletion is examined. A reminder would
    // mean that the real stream control had left a decoder handle open.
    LogCapture log;
    ASSERT_EQ(PEDeleteFakeiStreamCtrl(pe_), PE_SUCCESS);
    EXPECT_FALSE(log.contains("should be null")) << log.text();
    ASSERT_EQ(PECreateiStreamCtrl(pe_), PE_SUCCESS);

    // Taken down in reverse: the callback is detached first, then stream control goes, and the
    // configuration, built before it, goes last.
    EXPECT_EQ(PEDetachEvent(pe_, CoreCallback), PE_SUCCESS);
    EXPECT_EQ(PEDeleteiStreamCtrl(pe_), PE_SUCCESS);
    EXPECT_EQ(pe_->hIStreamCtrl, nullptr);
    ExpectNoPool();
    EXPECT_EQ(PEDeleteiConfigure(pe_), PE_SUCCESS);
    // Back to the first baseline, so neither round of stream control nor the configuration left a
    // task running.
    EXPECT_EQ(LiveTasks(), engineTasks);
}

}  // namespace
