// The cache ring on its own: handing out, wrapping, lookups by offset across
// the wrap and releases, with the ring filled by hand as the download does.
#include "dr/readers/data_cache.h"

#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <vector>

#include "recorders/log_capture.h"

namespace {

// Each test builds a Ring, which lends its memory to a cDataCache and plays both the download and
// the reader on one thread. Bytes are computed from their file offset, so a lookup can be checked
// without a copy of the file. Filling moves endByte, releasing moves oldestByte, and lookups are
// judged against those two bounds. The ring holds 24 * 65536 = 1572864 bytes, the offset at which
// it first wraps.
constexpr unsigned kCount = 24;
constexpr unsigned kSize = 65536;

// The division keeps the objects apart: 65536 * 7 is a multiple of 256, so the first term alone
// would give each object the same bytes. With it, offset 0 gives 0 and offset 65536 gives 261, cut
// to 5.
u8 ByteAt(i64 offset) { return static_cast<u8>(offset * 7 + offset / 251); }

// Fills the ring as the download does: object after object in file order,
// endByte advanced once an object is complete.
struct Ring {
    std::vector<u8> memory = std::vector<u8>(std::size_t{kCount} * kSize);
    cDataCache cache;
    i64 filled = 0;
    Ring() { cache.initMemObject(memory.data(), kCount, kSize); }
    // A short fill still uses up a whole object, so only the last one may be short. On false
    // nothing was handed out, and neither filled nor endByte has moved.
    bool FillOne(u32 bytes = kSize) {
        u8* object = cache.getMemObject();
        if (!object) return false;
        for (u32 i = 0; i < bytes; ++i) object[i] = ByteAt(filled + i);
        filled += bytes;
        cache.endByte.fetch_add(bytes);
        return true;
    }
    void Release() {
        cache.freeOldestMemObject();
        // Freeing the object does not move oldestByte, so the caller does, by a whole object.
        cache.oldestByte.fetch_add(kSize);
    }
    // The bytes a lookup gives, or nothing when it fails.
    std::vector<u8> Look(long long offset, unsigned size, unsigned* got, int* rc) {
        std::vector<u8> out(size + 16, 0xA5);
        *rc = cache.checkDataCache(size, out.data(), got, offset);
        for (std::size_t i = size; i < out.size(); ++i) EXPECT_EQ(out[i], 0xA5) << "written past the buffer";
        // A failed lookup comes back as an empty vector, so rc is needed to tell it from a success
        // with no bytes.
        out.resize(*rc ? *got : 0);
        return out;
    }
};

std::vector<u8> Expected(i64 offset, std::size_t n) {
    std::vector<u8> v(n);
    for (std::size_t i = 0; i < n; ++i) v[i] = ByteAt(offset + static_cast<i64>(i));
    return v;
}

TEST(DataCache, TwentyFourthObjectWrapsTheRing) {
    Ring r;
    LogCapture log;
    for (unsigned i = 0; i < 23; ++i) ASSERT_TRUE(r.FillOne());
    EXPECT_EQ(r.cache.wrapByte.load(), 0);
    EXPECT_FALSE(log.contains("MemObject Looped"));
    ASSERT_TRUE(r.FillOne());
    EXPECT_EQ(r.cache.wrapByte.load(), 1'572'864);
    EXPECT_TRUE(log.contains("getMemObject: MemObject Looped - wrapByte=1572864!!"));
    EXPECT_EQ(r.cache.freeObjects(), 0u);
    EXPECT_EQ(r.cache.usedObjects(), kCount);
    EXPECT_FALSE(r.FillOne()) << "nothing free";
    EXPECT_EQ(r.cache.pNextMemObject, r.cache.pFirstMemObject);
}

TEST(DataCache, LookupsAcrossTheWrapAndTheWindow) {
    Ring r;
    for (unsigned i = 0; i < kCount; ++i) ASSERT_TRUE(r.FillOne());
    r.Release();
    ASSERT_TRUE(r.FillOne()) << "the released object is taken again, at the start of the ring";
    EXPECT_EQ(r.cache.endByte.load(), 25 * i64{kSize});
    struct Case {
        const char* name;
        long long offset;
        unsigned size;
        int rc;
    } const cases[] = {
        {"across the wrap: 500 from the end, 500 from the start", 1'572'364, 1000, 1},
        {"wholly after the wrap", 1'572'864 + 100, 1000, 1},
        {"the oldest held byte", kSize, 1, 1},
        {"below the oldest byte, still in memory", kSize - 1, 1, 0},
        {"running past endByte", 25 * kSize - 10, 20, 0},
        {"starting past endByte", 25 * kSize + 1, 1, 0},
        {"zero bytes at endByte", 25 * kSize, 0, 1},
    };
    // The release and the refill leave the window at 65536 up to 1638400. While the download is
    // not done a lookup must fit inside it: 20 bytes from 1638390 would end 10 past endByte, so
    // they fail instead of being cut.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        unsigned got = 0;
        int rc = -1;
        const std::vector<u8> bytes = r.Look(c.offset, c.size, &got, &rc);
        EXPECT_EQ(rc, c.rc);
        if (rc) {
            EXPECT_EQ(got, c.size);
            EXPECT_EQ(bytes, Expected(c.offset, c.size));
        }
    }
    // The wrap really splits: the first 500 bytes sit at the ring's end.
    EXPECT_EQ(r.memory[r.memory.size() - 500], ByteAt(1'572'364));
    // The first object began with offset 0, whose byte is 0; after the refill it begins with
    // offset 1572864, whose byte is 122.
    EXPECT_EQ(r.memory[0], ByteAt(1'572'864));
}

TEST(DataCache, FinishedDownloadIsReadableToItsEnd) {
    Ring r;
    ASSERT_TRUE(r.FillOne());
    ASSERT_TRUE(r.FillOne(100'000 - kSize));
    // The flag changes what follows: getMemObject refuses although 22 objects are free, and a
    // lookup that overruns endByte is shortened instead of failing.
    r.cache.downloadDone = true;
    EXPECT_EQ(r.cache.endByte.load(), 100'000);
    EXPECT_EQ(r.cache.getMemObject(), nullptr) << "no objects after the end";
    unsigned got = 0;
    int rc = 0;
    EXPECT_EQ(r.Look(0, 100'000, &got, &rc), Expected(0, 100'000));
    EXPECT_EQ(rc, 1);
    EXPECT_EQ(r.Look(99'000, 4096, &got, &rc), Expected(99'000, 1000)) << "cut to the end";
    EXPECT_EQ(got, 1000u);
    r.Look(100'000, 4096, &got, &rc);
    EXPECT_EQ(rc, 1);
    EXPECT_EQ(got, 0u) << "at the end: success with no bytes";
    r.Look(100'001, 1, &got, &rc);
    EXPECT_EQ(rc, 0);
}

TEST(DataCache, ReleasesAreCountedAndCheckedAgainstTheRing) {
    Ring r;
    LogCapture log;
    r.cache.freeOldestMemObject();
    EXPECT_TRUE(log.contains("freeOldestMemObject: usedCnt = 0!"));
    EXPECT_EQ(r.cache.freeObjects(), kCount);
    ASSERT_TRUE(r.FillOne());
    u8 outside = 0;
    r.cache.freeMemObject(&outside);
    EXPECT_TRUE(log.contains("Hosed! invalid memObject="));
    // The foreign pointer changed no count, so the object taken by FillOne is still in use.
    EXPECT_EQ(r.cache.usedObjects(), 1u);
    r.cache.freeMemObject(r.memory.data());
    EXPECT_EQ(r.cache.usedObjects(), 0u);
    EXPECT_EQ(r.cache.freeObjects(), kCount);

    unsigned got = 0;
    cDataCache empty;
    u8 buf[4];
    EXPECT_EQ(empty.checkDataCache(4, buf, &got, 0), 0) << "no ring memory";
    EXPECT_EQ(r.cache.checkDataCache(4, nullptr, &got, 0), 0) << "no buffer";

    r.cache.dumpMemObject();
    EXPECT_TRUE(log.contains(" MemObjectCnt   =24 "));
    EXPECT_TRUE(log.contains(" FreeObjectCnt  =24 "));
}

}  // namespace
