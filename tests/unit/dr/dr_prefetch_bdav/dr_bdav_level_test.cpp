// The BDAV prefetcher's buffering level: 8 for the secondary stream (index
// 1) whatever the drive, otherwise 48, or 72 with the last drive capability
// word set.
#include <gtest/gtest.h>

#include "dr/dr_prefetch_bdav/dr_prefetch_bdav.h"

namespace {

class Levels : public DRPrefetch_BDAV {
public:
    using DRPrefetch_BDAV::streamIndex_;
};

TEST(BdavLevel, TheStreamIndexAndTheLastCapabilityWordSetTheLevel) {
    struct Case {
        u32 stream;
        u32 lastWord;
        u32 level;
    };
    for (const Case& c : {Case{1, 0, 8}, Case{1, 1, 8}, Case{0, 0, 48}, Case{0, 1, 72}, Case{2, 1, 72}}) {
        Levels* p = new Levels;
        ASSERT_NE(p, nullptr);
        u32 words[kDriveCapabilityWords] = {1, 1, 1, 1, c.lastWord};
        p->SetCapabilities(words);
        p->streamIndex_ = c.stream;
        EXPECT_EQ(p->GetBufferingLevel(), c.level) << c.stream << " " << c.lastWord;
        delete p;
    }
}

}  // namespace
