// Button commands handed to the real HDMV module, whose "HdmvModTask" is held
// in the button sound of a first program: the commands that find no room in
// its queue or no buffer in its pool go back to the graphics decoder from
// the callback, those the module took from the module, each activation
// exactly once, and the pool is whole again at the end.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

#include "core/bdrom/hdmvmod/hdmvmod.h"
#include "core/bdrom/hdmvmod/hdmvmod_internal.h"
#include "core/bdrom/modmgr/manager/modmgr.h"
#include "os/os.h"
#include "pe/pe_app/pe_events.h"
#include "recorders/log_capture.h"
#include "rigs/modmgr_handle_fixture.h"
#include "recorders/os_leak_check.h"
#include "runtime/wait_until.h"

namespace {

std::mutex gMutex;
std::vector<void*> gCompleted;
std::atomic<bool> gGateClosed{false};
std::atomic<bool> gGateHolds{false};

std::vector<void*> Completed() {
    std::lock_guard hold(gMutex);
    return gCompleted;
}

void OnHdmvEvent(void*, HDMVMOD_EVENT, u32) {}

}  // namespace

// No playback control runs here: the activations come back to the test,
// and the button sound is a gate the test opens.
extern "C" int PlayCtrlActivateButtonComplete(void* activation) {
    std::lock_guard hold(gMutex);
    gCompleted.push_back(activation);
    return 0;
}

extern "C" int PlayCtrlWaitForSound(u32) {
    while (gGateClosed.load()) {
        gGateHolds = true;
        (void)OS_TaskDelayMsec(1);
    }
    gGateHolds = false;
    return 0;
}

namespace {

class ButtonCommandsToTheModule : public ::testing::Test {
protected:
    void SetUp() override {
        {
            std::lock_guard hold(gMutex);
            gCompleted.clear();
        }
        ASSERT_EQ(HdmvModInitialize(OnHdmvEvent, nullptr), 0);
        hdmvmodSetBusy(hHdmvMod, 1);  // a movie program waits on its playlist
    }
    void TearDown() override {
        gGateClosed = false;
        EXPECT_EQ(HdmvModUninitialize(), 0);
        leaks_.expectNothingLeft();
    }

    // The decoder's record of one activation, raised as playback control
    // raises event 2.
    void Activate(int& activation, u16 count) {
        tagPE_EVENT_IG_BUTTON_ACTIVATED record{0xFFFF, nops_, count, 0,
                                               reinterpret_cast<uintptr_t>(&activation)};
        ModMgrPlayctrlCallback(nullptr, 2, &record);
    }

    OsLeakCheck leaks_;
    LogCapture log_;
    ModMgrHandle modmgr_{MODMGR_TITLE_HDMV_MOVIE, MODMGR_STATE_TITLE_ACTIVE};
    u8 nops_[12] = {};  // one Nop, as on the disc
};

TEST_F(ButtonCommandsToTheModule, EachActivationCompletesOnceWhoeverHandsItBack) {
    gGateClosed = true;
    int running = 0;
    Activate(running, 1);
    ASSERT_TRUE(WaitUntil([] { return gGateHolds.load(); })) << "the module's task waits in the sound";

    int queued[kHdmvModQueueDepth] = {};
    for (int& activation : queued) Activate(activation, 0);
    EXPECT_TRUE(Completed().empty()) << "the module took all of these";

    int noRoomWithBuffer = 0, noRoom = 0;
    Activate(noRoomWithBuffer, 1);  // its buffer is given back to the pool
    Activate(noRoom, 0);
    EXPECT_EQ(Completed(), (std::vector<void*>{&noRoomWithBuffer, &noRoom}));

    tagMVOBJ_NAV_COMMAND* held = nullptr;
    ASSERT_EQ(HdmvModAllocBobjBuffer(&held, 1), 0) << "the pool's second buffer came back";
    int noBuffer = 0;
    Activate(noBuffer, 1);
    EXPECT_EQ(Completed(), (std::vector<void*>{&noRoomWithBuffer, &noRoom, &noBuffer}));
    EXPECT_EQ(HdmvModFreeBobjBuffer(held), 0);
    EXPECT_FALSE(log_.contains("dropping button commands")) << "a movie program was active throughout";

    gGateClosed = false;
    int sync = 0;
    ASSERT_TRUE(WaitUntil([&] { return HdmvModProcessBobj(nullptr, 0, 0, &sync) == 0; }));
    ASSERT_TRUE(WaitUntil([&] {
        const std::vector<void*> done = Completed();
        return std::find(done.begin(), done.end(), &sync) != done.end();
    })) << "everything posted before has been handled";

    std::vector<void*> expected = {&running, &noRoomWithBuffer, &noRoom, &noBuffer, &sync};
    for (int& activation : queued) expected.push_back(&activation);
    std::vector<void*> done = Completed();
    std::sort(done.begin(), done.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(done, expected) << "each activation exactly once";

    tagMVOBJ_NAV_COMMAND* a = nullptr;
    tagMVOBJ_NAV_COMMAND* b = nullptr;
    EXPECT_EQ(HdmvModAllocBobjBuffer(&a, kHdmvModMaxButtonCommands), 0);
    EXPECT_EQ(HdmvModAllocBobjBuffer(&b, kHdmvModMaxButtonCommands), 0) << "no buffer was lost";
    for (tagMVOBJ_NAV_COMMAND* buffer : {a, b}) {
        if (buffer) {
            EXPECT_EQ(HdmvModFreeBobjBuffer(buffer), 0);
        }
    }
}

}  // namespace
