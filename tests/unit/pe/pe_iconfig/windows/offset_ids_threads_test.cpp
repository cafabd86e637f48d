// The 3D offset ids rewrite the main window's whole settings record, which the
// scaling and the plane visibility change on other tasks under the platform
// mutex: while another task holds that mutex (in the middle of its own
// read-modify-write), the offset-id setter and getter wait for it.
#include <atomic>

#include "pe/pe_iconfig/windows/pe_iconfig_planes.h"
#include "windows_fixture.h"

namespace {

struct OffsetCaller {
    void* pe = nullptr;
    u32 done = 0;
    std::atomic<u32> setResult{0xFFFFFFFFu}, getResult{0xFFFFFFFFu};
    std::atomic<u8> got{0};
};

u32 OffsetCallerTask(void* argument) {
    auto* c = static_cast<OffsetCaller*>(argument);
    c->setResult = PEiConfigureSetMetadataOffsetId(c->pe, 2, 5);
    u8 id = 0;
    c->getResult = PEiConfigureGetMetadataOffsetId(2, &id);
    c->got = id;
    (void)OS_SemGive(c->done);
    return 0;
}

TEST_F(WindowsTest, OffsetIdsWaitForThePlatformMutex) {
    ASSERT_EQ(g_bdvdMutex, peh_->semBdvdMutex);
    const u32 setsBefore = Window(kMain).sets;
    ASSERT_EQ(OS_SemTakeTrack(g_bdvdMutex, OS_WAIT_FOREVER, __FILE__, __LINE__), 0);

    OffsetCaller caller;
    caller.pe = pe_;
    caller.done = OS_SemBCreate(0, 0);
    const u32 task = OS_TaskSpawnParam("offsetid", 100, 16384, OffsetCallerTask, &caller);
    ASSERT_NE(task, OS_INVALID_HANDLE);
    ASSERT_NE(task, 0u);

    // The caller cannot get past the mutex while it is held here.
    EXPECT_EQ(OS_SemTakeMsec(caller.done, 50), OS_TIMEOUT);
    EXPECT_EQ(Window(kMain).sets, setsBefore) << "the window was written under another task's lock";
    EXPECT_EQ(Window(kMain).settings.ig_offset_id, 0xFF);

    OS_SemGive(g_bdvdMutex);
    ASSERT_EQ(OS_SemTakeTrack(caller.done, static_cast<i32>(5 * OS_GetTickRate()), __FILE__, __LINE__), 0);
    EXPECT_EQ(caller.setResult.load(), PE_SUCCESS);
    EXPECT_EQ(caller.getResult.load(), PE_SUCCESS);
    EXPECT_EQ(caller.got.load(), 5);
    EXPECT_EQ(Window(kMain).settings.ig_offset_id, 5);
    EXPECT_EQ(config_->metadataOffsetId[2], 5);

    ASSERT_EQ(OS_TaskJoin(task), 0);
    ASSERT_EQ(OS_TaskDelete(task), 0);
    ASSERT_EQ(OS_SemDelete(caller.done), 0);
}

}  // namespace
