// Heaps 5 and 8 over the one physical-memory file: aligned first-fit blocks
// whose physical address is their offset, a second mapping of a block
// through Base.memFd that sees the same bytes, the largest free block as
// blocks come and go, settable sizes, planned failures, and video-memory-only
// surfaces whose pixels are heap 8 blocks.
#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cstring>
#include <directfb.h>

#include "decoder/bdvd.h"
#include "decoder/bdvd_graphics.h"
#include "decoder/bmem.h"
#include "decoder/standin_bmem.h"
#include "decoder/standin_graphics.h"

namespace {

namespace bm = standin::bmem;
constexpr std::size_t kMiB = 1u << 20;

class BmemHeaps : public ::testing::Test {
protected:
    void SetUp() override {
        // The reset comes before the handles are fetched, so each test starts from fresh handles
        // on heaps in their reset state.
        ASSERT_TRUE(bm::ResetControls());
        sub_ = bdvd_bmem_get_heap_handle(bdvd_bmem_heap_sub);
        gfx_ = bdvd_bmem_get_heap_handle(bdvd_bmem_heap_graphics);
        ASSERT_NE(sub_, nullptr);
        ASSERT_NE(gfx_, nullptr);
    }
    void TearDown() override {
        // Every test has to free its own blocks; the check runs before the reset so that a
        // leftover is reported here.
        EXPECT_EQ(bm::LiveBlocks(5), 0u);
        EXPECT_EQ(bm::LiveBlocks(8), 0u);
        EXPECT_TRUE(bm::ResetControls());
    }
    // The alignment is given as a power of two: bits 15 means 32768 bytes, bits 12 means 4096.
    void* Alloc(BMEM_Heap_Handle heap, std::size_t size, unsigned bits = 15) {
        return BMEM_P_Heap_TagAllocAligned(heap, size, bits, 0, __FILE__, __LINE__);
    }

    BMEM_Heap_Handle sub_ = nullptr;
    BMEM_Heap_Handle gfx_ = nullptr;
};

TEST_F(BmemHeaps, OnlyHeapsFiveAndEightExist) {
    for (const u32 index : {0u, 1u, 4u, 6u, 7u, 9u}) EXPECT_EQ(bdvd_bmem_get_heap_handle(index), nullptr) << index;
    EXPECT_GE(Base.memFd, 0);
    EXPECT_EQ(BMEM_Heap_GetLargestAvailableBlockSize(sub_), bm::kDefaultSubHeap);
    EXPECT_EQ(BMEM_Heap_GetLargestAvailableBlockSize(gfx_), bm::kDefaultGraphicsHeap);
}

TEST_F(BmemHeaps, BlocksAreAlignedAndTheirPhysicalAddressMapsThemAgain) {
    void* a = Alloc(sub_, 5000, 12);
    void* b = Alloc(sub_, 100000);  // 2^15 after a 4 KiB-rounded first block
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    u32 pa = 0, pb = 0;
    ASSERT_EQ(BMEM_Heap_ConvertVirtualToPhysical(sub_, a, &pa), 0);
    ASSERT_EQ(BMEM_Heap_ConvertVirtualToPhysical(sub_, b, &pb), 0);
    // The heap is empty at this point, so first fit puts the first block at the very start of heap
    // 5.
    EXPECT_EQ(pa, bm::HeapPhysical(5));
    EXPECT_EQ(pb % (1u << 15), 0u);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(b) % (1u << 15), 0u) << "virtual alignment as physical";
    // 5000 bytes round up to two 4 KiB pages, 8192 bytes, so b cannot start before pa + 8192; its
    // 2^15 alignment then moves it further up.
    EXPECT_GE(pb, pa + 8192u);
    u32 other = 0;
    // A result of 2 means the address is not in the given heap. It is tried with a block of the
    // other heap and with the address of a local variable.
    EXPECT_EQ(BMEM_Heap_ConvertVirtualToPhysical(gfx_, b, &other), 2) << "not heap 8's";
    EXPECT_EQ(BMEM_Heap_ConvertVirtualToPhysical(sub_, &other, &other), 2);

    // Heap 8's block right behind heap 5's, as one range: the mappings the
    // download buffer makes.
    void* g = Alloc(gfx_, 3 * 65536);
    ASSERT_NE(g, nullptr);
    u32 pg = 0;
    ASSERT_EQ(BMEM_Heap_ConvertVirtualToPhysical(gfx_, g, &pg), 0);
    EXPECT_GE(pg, bm::kDefaultSubHeap) << "heap 8 lies after heap 5";
    std::memset(b, 0x5B, 100000);
    std::memset(g, 0x8C, 3 * 65536);
    // 100000 bytes rounded up to whole 32 KiB units is 4 * 32768 = 131072; heap 8's part is 196608
    // bytes and starts right behind it in the range.
    const std::size_t subLength = 131072, gfxLength = 3 * 65536;
    // The anonymous mapping reserves one unbroken address range first. MAP_FIXED replaces whatever
    // lies at its target, so without the reservation the two mappings below could overwrite
    // unrelated memory.
    auto* range = static_cast<unsigned char*>(
        ::mmap(nullptr, subLength + gfxLength, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(range, MAP_FAILED);
    // The physical address serves directly as the file offset, which mmap requires to be a
    // multiple of the page size; the 2^15 alignment of the blocks provides that.
    ASSERT_EQ(::mmap(range, subLength, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_FIXED, Base.memFd, pb), range);
    ASSERT_EQ(::mmap(range + subLength, gfxLength, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_FIXED, Base.memFd, pg),
              range + subLength);
    EXPECT_EQ(range[0], 0x5B);
    // The last byte the memset wrote; the mapping goes on to 131072, past the requested size.
    EXPECT_EQ(range[99999], 0x5B);
    EXPECT_EQ(range[subLength], 0x8C);
    // The check also runs the other way: a write through the second mapping must appear at the
    // block's own address.
    range[subLength + 10] = 0x01;
    EXPECT_EQ(static_cast<unsigned char*>(g)[10], 0x01) << "the same memory";
    ::munmap(range, subLength + gfxLength);
    BMEM_Heap_Free(sub_, a);
    BMEM_Heap_Free(sub_, b);
    BMEM_Heap_Free(gfx_, g);
}

TEST_F(BmemHeaps, FreedBlocksJoinTheirNeighboursAgain) {
    // 2.5 MiB holds two 1 MiB blocks with 0.5 MiB left over, which gives the sizes checked below.
    ASSERT_TRUE(bm::SetHeapSizes(2 * kMiB + kMiB / 2, 4 * kMiB));
    // The handle is fetched again after the sizes change, instead of relying on the one from
    // SetUp.
    sub_ = bdvd_bmem_get_heap_handle(5);
    EXPECT_EQ(BMEM_Heap_GetLargestAvailableBlockSize(sub_), 2 * kMiB + kMiB / 2);
    void* x = Alloc(sub_, kMiB);
    void* y = Alloc(sub_, kMiB);
    ASSERT_NE(x, nullptr);
    ASSERT_NE(y, nullptr);
    EXPECT_FALSE(bm::SetHeapSizes(kMiB, kMiB)) << "not while blocks live";
    EXPECT_EQ(BMEM_Heap_GetLargestAvailableBlockSize(sub_), kMiB / 2);
    EXPECT_EQ(Alloc(sub_, kMiB), nullptr);
    BMEM_Heap_Free(sub_, x);
    // 1.5 MiB is free now, but y still lies between x's 1 MiB and the 0.5 MiB tail, so the largest
    // single block is 1 MiB.
    EXPECT_EQ(BMEM_Heap_GetLargestAvailableBlockSize(sub_), kMiB);
    BMEM_Heap_Free(sub_, x);  // twice: refused, nothing changes
    BMEM_Heap_Free(sub_, y);
    // With y gone, its space joins the free blocks on both sides into one of 2.5 MiB, and the
    // total free agrees with the largest block.
    EXPECT_EQ(BMEM_Heap_GetLargestAvailableBlockSize(sub_), 2 * kMiB + kMiB / 2);
    EXPECT_EQ(bm::FreeBytes(5), 2 * kMiB + kMiB / 2);

    // Heap 5 has room for all three requests, so the first two fail only because of the plan; the
    // third shows that the plan runs out by itself.
    bm::FailNextAllocations(5, 2);
    EXPECT_EQ(Alloc(sub_, 4096), nullptr);
    EXPECT_EQ(Alloc(sub_, 4096), nullptr);
    void* z = Alloc(sub_, 4096);
    EXPECT_NE(z, nullptr);
    BMEM_Heap_Free(sub_, z);
}

TEST_F(BmemHeaps, AVideoOnlySurfaceLiesInHeapEight) {
    ASSERT_EQ(bdvd_init(bdvd_init_engine), bdvd_ok);
    IDirectFB* dfb = bdvd_dfb_ext_open(256);
    ASSERT_NE(dfb, nullptr);
    DFBSurfaceDescription d{};
    // DirectFB reads only the description fields named in flags, so caps, size and pixel format
    // each need their bit here.
    d.flags = static_cast<DFBSurfaceDescriptionFlags>(DSDESC_CAPS | DSDESC_WIDTH | DSDESC_HEIGHT |
                                                      DSDESC_PIXELFORMAT);
    d.caps = DSCAPS_VIDEOONLY;
    // 5120 * 1024 pixels at one byte each (LUT8) make exactly 5 MiB, the size the checks below
    // rely on.
    d.width = 1024 * 5;
    d.height = 1024;
    d.pixelformat = DSPF_LUT8;
    const std::size_t before = BMEM_Heap_GetLargestAvailableBlockSize(gfx_);
    IDirectFBSurface* s = nullptr;
    ASSERT_EQ(dfb->CreateSurface(dfb, &d, &s), DFB_OK);
    EXPECT_EQ(bm::LiveBlocks(8), 1u);
    void* pixels = nullptr;
    int pitch = 0;
    ASSERT_EQ(s->Lock(s, static_cast<DFBSurfaceLockFlags>(DSLF_READ | DSLF_WRITE), &pixels, &pitch), DFB_OK);
    EXPECT_EQ(pitch, 1024 * 5);
    u32 physical = 0;
    EXPECT_EQ(BMEM_Heap_ConvertVirtualToPhysical(gfx_, pixels, &physical), 0);
    // The last of the 5 MiB also converts, so the pixels lie in heap 8 from end to end.
    EXPECT_EQ(BMEM_Heap_ConvertVirtualToPhysical(
                  gfx_, static_cast<unsigned char*>(pixels) + 5 * kMiB - 1, &physical),
              0);
    s->Unlock(s);
    s->Release(s);
    EXPECT_EQ(bm::LiveBlocks(8), 0u) << "the pixels go with the surface";
    EXPECT_EQ(BMEM_Heap_GetLargestAvailableBlockSize(gfx_), before);

    // Resizing is refused while blocks live, so this has to wait for the release above. 4 MiB is
    // then too little for the 5 MiB surface.
    ASSERT_TRUE(bm::SetHeapSizes(bm::kDefaultSubHeap, 4 * kMiB));
    gfx_ = bdvd_bmem_get_heap_handle(8);
    EXPECT_EQ(dfb->CreateSurface(dfb, &d, &s), DFB_NOVIDEOMEMORY) << "more than heap 8 holds";
    d.width = 0;
    EXPECT_EQ(dfb->CreateSurface(dfb, &d, &s), DFB_INVARG) << "no width";

    // A surface still held when the graphics close gives its block back.
    d.width = 1024;
    ASSERT_EQ(dfb->CreateSurface(dfb, &d, &s), DFB_OK);
    EXPECT_EQ(bm::LiveBlocks(8), 1u);
    bdvd_dfb_ext_close();
    EXPECT_EQ(bm::LiveBlocks(8), 0u);
    // The block went back at the close, but the test still holds its reference and drops it here,
    // before bdvd_uninit.
    s->Release(s);
    bdvd_uninit();
}

}  // namespace
