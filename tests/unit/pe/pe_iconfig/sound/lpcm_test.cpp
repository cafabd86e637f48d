// LPCM sound buffers: surfaces of whole 16 KiB rows from the engine's
// DirectFB, ordinary memory without DirectFB, the rows asked for near 4 GiB,
// and nothing left behind by a failure.
#include <directfb.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "decoder/standin_graphics.h"
#include "recorders/log_capture.h"
#include "recorders/os_leak_check.h"
#include "pe/pe_app/pe_app.h"
#include "pe/pe_iconfig/audio/pe_iconfig_lpcm.h"
#include "rigs/pe_config_env.h"

namespace {

namespace graphics = standin::graphics;

// Buffers are taken through allocate, lock refresh, unlock and free, once against the fixture's
// engine and once against a bare handle. Which kind of buffer comes back depends on the global
// pDfb, so the plain tests put a null pointer or a recording fake there for their own duration.
// Allocation hands the buffer back with a usable data address, and the caller frees it. Cleanup is
// judged from outside, by live surface counts, OS leak checks and the fake's release count.
class LpcmTest : public PeConfigTest {};

TEST_F(LpcmTest, SurfaceHoldsTheSizeInWholeRows) {
    struct Row {
        u32 size;
        int rows;
        const char* line;
    };
    // A row is 4096 ARGB pixels of 4 bytes, 16384 bytes, and a partial row counts as a whole one:
    // 16385 bytes need 2 rows, and 4 MiB + 1 needs 256 + 1 = 257. The logged megabytes round down
    // instead, so 16385 bytes print as 0 Mb.
    const Row rows[] = {
        {1, 1, "(0 Mb)"},
        {16384, 1, "(0 Mb)"},
        {16385, 2, "(0 Mb)"},
        {4 * 1024 * 1024 + 1, 257, "(4 Mb)"},
    };
    const u32 surfacesBefore = graphics::LiveObjects().surfaces;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.size);
        LogCapture cap;
        tagLPCM_BUFFER* buffer = PEiAllocateLPCMBuffer(pe(), r.size);
        ASSERT_NE(buffer, nullptr);
        ASSERT_NE(buffer->surface, nullptr);
        ASSERT_NE(buffer->dataAddress, nullptr);
        EXPECT_NE(buffer->address, nullptr);
        int width = 0, height = 0;
        ASSERT_EQ(buffer->surface->GetSize(buffer->surface, &width, &height), DFB_OK);
        EXPECT_EQ(width, 4096);
        EXPECT_EQ(height, r.rows);
        EXPECT_TRUE(cap.contains(std::string("PEiAllocateLPCMBuffer: Allocated memory ") + r.line))
            << cap.text();
        // The whole size is writable through the data address.
        auto* samples = static_cast<u8*>(buffer->dataAddress);
        samples[0] = 0x11;
        // For size 1 this is the same byte as samples[0]. The last byte must be written second,
        // since 0x22 is what the check after the refresh expects.
        samples[r.size - 1] = 0x22;

        // Locked again for the caller, the addresses are taken anew and the
        // samples are still there.
        PEiLockRefreshLPCMBuffer(pe(), buffer);
        ASSERT_NE(buffer->dataAddress, nullptr);
        EXPECT_EQ(static_cast<u8*>(buffer->dataAddress)[r.size - 1], 0x22);
        EXPECT_EQ(PEiUnlockLPCMBuffer(pe(), buffer), DFB_OK);
        PEiFreeLPCMBuffer(pe(), buffer);
    }
    EXPECT_EQ(graphics::LiveObjects().surfaces, surfacesBefore);
}

TEST_F(LpcmTest, NothingForANullHandleOrNoSize) {
    OsLeakCheck leaks;
    const u32 surfacesBefore = graphics::LiveObjects().surfaces;
    LogCapture cap;
    EXPECT_EQ(PEiAllocateLPCMBuffer(pe(), 0), nullptr);
    EXPECT_EQ(PEiAllocateLPCMBuffer(nullptr, 100), nullptr);
    EXPECT_EQ(cap.text(), "");
    EXPECT_EQ(graphics::LiveObjects().surfaces, surfacesBefore);
    leaks.expectNothingLeft();
}

// Swaps the engine's DirectFB interface for the test's while it lives.
class DfbSwap {
public:
    // The old pointer is saved before the body overwrites the global; the replacement is borrowed
    // and must outlive the swap.
    explicit DfbSwap(IDirectFB* replacement) : saved_{pDfb} { pDfb = replacement; }
    ~DfbSwap() { pDfb = saved_; }
    DfbSwap(const DfbSwap&) = delete;
    DfbSwap& operator=(const DfbSwap&) = delete;

private:
    IDirectFB* saved_;
};

TEST(Lpcm, WithoutSurfacesTheBufferIsOrdinaryMemory) {
    DfbSwap none(nullptr);
    tagPEHANDLE pe{};
    OsLeakCheck leaks;
    tagLPCM_BUFFER* buffer = PEiAllocateLPCMBuffer(&pe, 5000);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer->surface, nullptr);
    ASSERT_NE(buffer->dataAddress, nullptr);
    EXPECT_EQ(buffer->address, buffer->dataAddress);
    std::memset(buffer->dataAddress, 0x5A, 5000);

    // A copy of the record, not a second pointer to it, so that a change made by the refresh or
    // the unlock would show.
    const tagLPCM_BUFFER before = *buffer;
    PEiLockRefreshLPCMBuffer(&pe, buffer);
    EXPECT_EQ(PEiUnlockLPCMBuffer(&pe, buffer), DFB_OK);
    EXPECT_EQ(buffer->address, before.address);
    EXPECT_EQ(buffer->dataAddress, before.dataAddress);

    PEiFreeLPCMBuffer(&pe, buffer);
    PEiFreeLPCMBuffer(&pe, nullptr);
    PEiLockRefreshLPCMBuffer(&pe, nullptr);
    EXPECT_EQ(PEiUnlockLPCMBuffer(&pe, nullptr), DFB_INVARG);
    leaks.expectNothingLeft();
}

// A DirectFB that records what is asked of it and hands out a surface that
// cannot be locked.
struct RecordingDfb {
    IDirectFB iface{};
    IDirectFBSurface surface{};
    std::vector<DFBSurfaceDescription> asked;
    int releases = 0;

    // The interface entries are plain C function pointers, so their lambdas cannot capture and
    // reach the recorder through this pointer. The newest instance takes it over, so only one may
    // be in use at a time.
    static RecordingDfb* self;
    RecordingDfb() {
        self = this;
        iface.CreateSurface = [](IDirectFB*, const DFBSurfaceDescription* d, IDirectFBSurface** out) {
            self->asked.push_back(*d);
            *out = &self->surface;
            return DFB_OK;
        };
        surface.Lock = [](IDirectFBSurface*, DFBSurfaceLockFlags, void**, int*) { return DFB_LOCKED; };
        surface.Release = [](IDirectFBSurface*) {
            ++self->releases;
            return DR_OK;
        };
    }
};
RecordingDfb* RecordingDfb::self = nullptr;

TEST(Lpcm, SizesNear4GiBAskForTheRowsTheyNeed) {
    struct Row {
        u32 size;
        int rows;
    };
    // Rounding up by adding 16383 in 32 bits would wrap here: 0xFFFFC001 + 0x3FFF is 2^32, which
    // becomes 0 rows instead of 262144. 0xFFFFC000 is exactly 262143 rows.
    const Row rows[] = {{0xFFFFC000u, 262143}, {0xFFFFC001u, 262144}, {0xFFFFFFFFu, 262144}};
    tagPEHANDLE pe{};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.size);
        // Declared before the swap, so it is destroyed after it and pDfb never points at a dead
        // interface.
        RecordingDfb dfb;
        DfbSwap swap(&dfb.iface);
        OsLeakCheck leaks;
        LogCapture cap;
        EXPECT_EQ(PEiAllocateLPCMBuffer(&pe, r.size), nullptr);
        ASSERT_EQ(dfb.asked.size(), 1u);
        const DFBSurfaceDescription& d = dfb.asked[0];
        EXPECT_EQ(d.flags, DSDESC_CAPS | DSDESC_WIDTH | DSDESC_HEIGHT | DSDESC_PIXELFORMAT);
        EXPECT_EQ(u32(d.caps), 12u);
        EXPECT_EQ(d.width, 4096);
        EXPECT_EQ(d.height, r.rows);
        EXPECT_EQ(d.pixelformat, DSPF_ARGB);
        // The surface could not be locked: released, the record freed.
        EXPECT_TRUE(cap.contains("PEiAllocateLPCMBuffer: failed to lock new surface just created!"))
            << cap.text();
        EXPECT_EQ(dfb.releases, 1);
        leaks.expectNothingLeft();
    }
}

}  // namespace
