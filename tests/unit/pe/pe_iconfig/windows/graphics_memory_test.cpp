// Graphics memory lent out of one DirectFB surface, and clear rectangles on
// the sub-picture layer with their completion.
#include <cstring>

#include "pe/pe_iconfig/windows/pe_iconfig_planes.h"
#include "windows_fixture.h"

namespace {

// Polls on OS time (virtual or real) until the condition holds or msec passed.
template <class F>
bool WaitUntil(F condition, u32 msec = 2000) {
    for (u32 waited = 0; waited < msec; waited += 5) {
        if (condition()) return true;
        (void)OS_TaskDelayMsec(5);
    }
    return condition();
}

// ---- graphics memory ------------------------------------------------------------------

TEST_F(WindowsTest, MemoryIsHandedOutInWholeLines) {
    struct Case {
        u32 wanted, obtained;
        u32 cached;
        const char* log;
    };
    const Case cases[] = {
        {1, 16384, 0, "Allocating non-cached memory (0 Mb) at "},
        {16384, 16384, 1, "Allocating cached memory (0 Mb) at "},
        {16385, 32768, 0, "Allocating non-cached memory (0 Mb) at "},
        {4u << 20, 4u << 20, 0, "Allocating non-cached memory (4 Mb) at "},
        {(4u << 20) + 1, (4u << 20) + 16384, 1, "Allocating cached memory (4 Mb) at "},
    };
    const u32 surfacesBefore = standin::graphics::LiveObjects().surfaces;
    for (const Case& c : cases) {
        u32 size = c.wanted;
        LogCapture cap;
        auto* memory = static_cast<u8*>(PEiConfigureAllocateGraphicsMemory(pe_, &size, c.cached));
        ASSERT_NE(memory, nullptr) << c.wanted;
        EXPECT_EQ(size, c.obtained);
        EXPECT_TRUE(cap.contains(c.log)) << cap.text();
        EXPECT_NE(config_->graphicsMemorySurface, nullptr);
        std::memset(memory, 0xA5, size);  // all of it is usable
        EXPECT_EQ(memory[size - 1], 0xA5);
        EXPECT_EQ(standin::graphics::LiveObjects().surfaces, surfacesBefore + 1);

        ASSERT_EQ(PEiConfigureReleaseGraphicsMemory(pe_), PE_SUCCESS);
        EXPECT_TRUE(cap.contains("Releasing DirectFB surface allocated for nonGraphics use"));
        EXPECT_EQ(config_->graphicsMemorySurface, nullptr);
        EXPECT_EQ(standin::graphics::LiveObjects().surfaces, surfacesBefore);
    }
}

TEST_F(WindowsTest, OneMemorySurfaceAtATime) {
    u32 first = 100000;
    void* memory = PEiConfigureAllocateGraphicsMemory(pe_, &first, 0);
    ASSERT_NE(memory, nullptr);
    {
        LogCapture cap;
        u32 second = 5000;
        EXPECT_EQ(PEiConfigureAllocateGraphicsMemory(pe_, &second, 1), nullptr);
        EXPECT_EQ(second, 0u);
        EXPECT_TRUE(
            cap.contains("PEiConfigureAllocateGraphicsMemory: Graphics Memory surface already allocated!"));
    }
    ASSERT_EQ(PEiConfigureReleaseGraphicsMemory(pe_), PE_SUCCESS);
    {
        LogCapture cap;
        EXPECT_EQ(PEiConfigureReleaseGraphicsMemory(pe_), PE_INVALID_STATE);
        EXPECT_TRUE(cap.contains("Graphics Memory surface has not been allocated!"));
    }
    u32 again = 5000;
    memory = PEiConfigureAllocateGraphicsMemory(pe_, &again, 1);
    EXPECT_NE(memory, nullptr) << "free again after the release";
    EXPECT_EQ(again, 16384u);
    EXPECT_EQ(PEiConfigureReleaseGraphicsMemory(pe_), PE_SUCCESS);
}

TEST_F(WindowsTest, MemoryRefusals) {
    u32 size = 100;
    EXPECT_EQ(PEiConfigureAllocateGraphicsMemory(nullptr, &size, 0), nullptr);
    EXPECT_EQ(PEiConfigureAllocateGraphicsMemory(pe_, nullptr, 0), nullptr);
    EXPECT_EQ(PEiConfigureReleaseGraphicsMemory(nullptr), PE_INVALID_HANDLE);

    // Nothing to make a surface of: refused, and no surface is left behind.
    size = 0;
    LogCapture cap;
    EXPECT_EQ(PEiConfigureAllocateGraphicsMemory(pe_, &size, 0), nullptr);
    EXPECT_EQ(size, 0u);
    EXPECT_TRUE(cap.contains("failed to create DirectFB surface!")) << cap.text();
    EXPECT_EQ(config_->graphicsMemorySurface, nullptr);

    // A size near the top of the range does not wrap into a small surface.
    size = 0xFFFFFFFFu;
    EXPECT_EQ(PEiConfigureAllocateGraphicsMemory(pe_, &size, 0), nullptr);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(config_->graphicsMemorySurface, nullptr);
}

// ---- clear rectangles ------------------------------------------------------------------

class ClearRectTest : public WindowsTest {
protected:
    void SetUp() override {
        WindowsTest::SetUp();
        strm_->GraphicsMode = 4;
    }
    static _tagPE_ICONFIGURE_CLEAR_RECTS Request(u32 count, u32 updateMode = 0) {
        _tagPE_ICONFIGURE_CLEAR_RECTS r{};
        r.count = count;
        r.updateMode = updateMode;
        for (u32 i = 0; i < PE_ICONFIGURE_CLEAR_RECTS_MAX; ++i)
            r.rects[i] = {i % 3, i, i, 10, 10};  // flags 0, 1, 2
        return r;
    }
    bool SemAvailable() const {
        if (OS_SemTakeMsec(config_->clearRectSem, 0) != 0) return false;
        OS_SemGive(config_->clearRectSem);
        return true;
    }
};

TEST_F(ClearRectTest, AcceptedRequestReachesTheLayerAndCompletes) {
    const size_t before = standin::graphics::Clears().size();
    const auto rects = Request(32, 1);
    ASSERT_EQ(PEiConfigureClearRect(pe_, &rects, -1), PE_SUCCESS);
    ASSERT_TRUE(WaitUntil([&] {
        const auto c = standin::graphics::Clears();
        return c.size() > before && c.back().done;
    }));
    const auto clear = standin::graphics::Clears().back();
    EXPECT_EQ(clear.kind, bdvd_dfb_ext_layer_subpicture);
    EXPECT_EQ(clear.count, 32u);
    EXPECT_EQ(clear.enabled, 11u) << "only a flag of exactly 1 counts";
    EXPECT_EQ(clear.updateMode, 1u);
    EXPECT_TRUE(WaitUntil([&] { return SemAvailable(); })) << "the completion gives the semaphore back";

    // A second request waits for nothing once the first has completed.
    const auto one = Request(1);
    ASSERT_EQ(PEiConfigureClearRect(pe_, &one, 0), PE_SUCCESS);
    ASSERT_EQ(PEiConfigureClearRect(pe_, &one, -1), PE_SUCCESS);
    EXPECT_TRUE(WaitUntil([&] {
        const auto c = standin::graphics::Clears();
        return c.size() == before + 3 && c.back().done;
    }));
}

TEST_F(ClearRectTest, RequestInFlightMakesTheNextWait) {
    // The state between a submission and its completion.
    ASSERT_EQ(OS_SemTakeMsec(config_->clearRectSem, 0), 0);
    const auto rects = Request(2);
    const size_t before = standin::graphics::Clears().size();
    EXPECT_EQ(PEiConfigureClearRect(pe_, &rects, 0), PE_TIMEOUT);
    const u64 start = OS_GetTicks64();
    EXPECT_EQ(PEiConfigureClearRect(pe_, &rects, 40), PE_TIMEOUT);
    EXPECT_GE(OS_GetTicks64() - start, 40000u);
    EXPECT_EQ(standin::graphics::Clears().size(), before) << "nothing submitted";

    peiConfigClearRectDone_cb(pe_);
    EXPECT_EQ(PEiConfigureClearRect(pe_, &rects, 0), PE_SUCCESS);
    EXPECT_TRUE(WaitUntil([&] { return SemAvailable(); }));

    // Completions without a configuration to give back to are ignored.
    peiConfigClearRectDone_cb(nullptr);
    peh_->hIConfigure = nullptr;
    peiConfigClearRectDone_cb(pe_);
    peh_->hIConfigure = config_;
}

TEST_F(ClearRectTest, RefusalsSubmitNothing) {
    const auto ok = Request(1);
    auto tooMany = Request(32);
    tooMany.count = 33;
    auto huge = Request(32);
    huge.count = 0xFFFFFFFFu;
    const auto badMode = Request(1, 2);
    struct Case {
        const _tagPE_ICONFIGURE_CLEAR_RECTS* rects;
        u32 result;
        const char* log;  // null: none expected
    };
    const Case cases[] = {
        {&tooMany, PE_FAILURE, "PEiConfigureClearRect: Too many rectangles! 33"},
        {&huge, PE_FAILURE, "PEiConfigureClearRect: Too many rectangles!"},
        {&badMode, PE_FAILURE, "PEiConfigureClearRect: Invalid update mode!"},
        {nullptr, PE_NULL_POINTER, nullptr},
    };
    const size_t before = standin::graphics::Clears().size();
    for (const Case& c : cases) {
        LogCapture cap;
        EXPECT_EQ(PEiConfigureClearRect(pe_, c.rects, 0), c.result);
        if (c.log) {
            EXPECT_TRUE(cap.contains(c.log)) << cap.text();
        }
    }
    strm_->GraphicsMode = 1;
    {
        LogCapture cap;
        EXPECT_EQ(PEiConfigureClearRect(pe_, &ok, 0), PE_FAILURE);
        EXPECT_TRUE(cap.contains("PEiConfigureClearRect: Graphics mode is not HD DVD Advanced!"));
    }
    strm_->GraphicsMode = 4;
    EXPECT_EQ(PEiConfigureClearRect(nullptr, &ok, 0), PE_INVALID_HANDLE);
    peh_->hIStreamCtrl = nullptr;
    EXPECT_EQ(PEiConfigureClearRect(pe_, &ok, 0), PE_INVALID_STATE);
    peh_->hIStreamCtrl = strm_;
    peh_->hIConfigure = nullptr;
    EXPECT_EQ(PEiConfigureClearRect(pe_, &ok, 0), PE_INVALID_STATE);
    peh_->hIConfigure = config_;

    EXPECT_EQ(standin::graphics::Clears().size(), before);
    EXPECT_TRUE(SemAvailable());
}

TEST_F(ClearRectTest, PlatformRefusalGivesTheSemaphoreBack) {
    bdvd_dfb_ext_layer* layer = peh_->pSPULayer;
    peh_->pSPULayer = nullptr;
    const auto rects = Request(1);
    EXPECT_EQ(PEiConfigureClearRect(pe_, &rects, 0), PE_FAILURE);
    peh_->pSPULayer = layer;
    EXPECT_TRUE(SemAvailable()) << "no completion will come for a refused request";
    EXPECT_EQ(PEiConfigureClearRect(pe_, &rects, 0), PE_SUCCESS);
    EXPECT_TRUE(WaitUntil([&] { return SemAvailable(); }));
}

}  // namespace
