// Clear requests from several tasks at once: each waits for the previous
// request's completion, which the platform's graphics task delivers, so every
// request reaches the layer and the semaphore ends available.
#include <atomic>

#include "pe/pe_iconfig/windows/pe_iconfig_planes.h"
#include "windows_fixture.h"

namespace {

constexpr int kTasks = 3;
constexpr u32 kRequests = 10;

struct Submitter {
    void* pe = nullptr;
    u32 done = 0;  // given at the end
    std::atomic<u32> accepted{0}, refused{0};
};

u32 SubmitterTask(void* argument) {
    auto* s = static_cast<Submitter*>(argument);
    _tagPE_ICONFIGURE_CLEAR_RECTS rects{};
    rects.count = 1;
    rects.rects[0] = {1, 0, 0, 16, 16};
    for (u32 i = 0; i < kRequests; ++i)
        (PEiConfigureClearRect(s->pe, &rects, -1) == PE_SUCCESS ? s->accepted : s->refused).fetch_add(1);
    (void)OS_SemGive(s->done);
    return 0;
}

TEST_F(WindowsTest, ConcurrentClearRequestsAllComplete) {
    strm_->GraphicsMode = 4;
    const size_t before = standin::graphics::Clears().size();
    Submitter submitters[kTasks];
    u32 tasks[kTasks];
    for (int i = 0; i < kTasks; ++i) {
        submitters[i].pe = pe_;
        submitters[i].done = OS_SemBCreate(0, 0);
        tasks[i] = OS_TaskSpawnParam("clearer", 100, 16384, SubmitterTask, &submitters[i]);
        ASSERT_NE(tasks[i], OS_INVALID_HANDLE);
        ASSERT_NE(tasks[i], 0u);
    }
    for (int i = 0; i < kTasks; ++i) {
        ASSERT_EQ(OS_SemTakeTrack(submitters[i].done, OS_WAIT_FOREVER, __FILE__, __LINE__), 0);
        ASSERT_EQ(OS_TaskJoin(tasks[i]), 0);
        ASSERT_EQ(OS_TaskDelete(tasks[i]), 0);
        ASSERT_EQ(OS_SemDelete(submitters[i].done), 0);
        EXPECT_EQ(submitters[i].accepted.load(), kRequests);
        EXPECT_EQ(submitters[i].refused.load(), 0u);
    }
    // The last request completes after its submitter returned.
    ASSERT_EQ(
        OS_SemTakeTrack(config_->clearRectSem, static_cast<i32>(5 * OS_GetTickRate()), __FILE__, __LINE__),
        0);
    OS_SemGive(config_->clearRectSem);
    const auto clears = standin::graphics::Clears();
    ASSERT_EQ(clears.size(), before + kTasks * kRequests);
    for (size_t i = before; i < clears.size(); ++i) EXPECT_TRUE(clears[i].done) << i;
}

}  // namespace
