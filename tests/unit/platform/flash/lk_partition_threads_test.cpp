// Readers running while partitions are updated see either the old or the new
// contents of an update, never a mix.
#include <atomic>
#include <thread>
#include <vector>

#include "flash_fixture.h"

namespace {

constexpr u32 kSize = 64 * 1024;

TEST_F(FlashTest, ReadersNeverSeeHalfAnUpdate) {
    const Bytes a(kSize, 0x11);
    const Bytes b(kSize, 0x22);
    Write(host("/mnt/pstor/a.bin"), a);
    Write(host("/mnt/pstor/b.bin"), b);
    ASSERT_EQ(LKUpdatePartition("/mnt/pstor/a.bin", "image", 0), LK_OK);

    std::atomic<bool> stop{false};
    std::atomic<u32> mixed{0}, reads{0}, failures{0};
    std::vector<std::thread> readers;
    for (int r = 0; r < 3; ++r)
        readers.emplace_back([&] {
            Bytes buffer(kSize);
            while (!stop) {
                if (LKReadPartition("image", buffer.data(), kSize) != LK_OK) {
                    ++failures;
                    continue;
                }
                ++reads;
                const unsigned char first = buffer[0];
                if ((first != 0x11 && first != 0x22) || buffer != Bytes(kSize, first)) ++mixed;
            }
        });
    u32 updateFailures = 0;
    // At least 200 updates, and on until the readers have had their turns.
    for (int i = 0; i < 200 || (reads < 100 && i < 100000); ++i)
        if (LKUpdatePartition(i % 2 ? "/mnt/pstor/a.bin" : "/mnt/pstor/b.bin", "image", 0) != LK_OK)
            ++updateFailures;
    stop = true;
    for (auto& t : readers) t.join();

    EXPECT_EQ(updateFailures, 0u);
    EXPECT_EQ(failures.load(), 0u);
    EXPECT_EQ(mixed.load(), 0u);
    EXPECT_GT(reads.load(), 0u);
}

}  // namespace
