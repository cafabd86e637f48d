// Several plain threads (no OS calls) write and read the environment copy at
// once: every thread must see its own writes, and ThreadSanitizer must stay quiet.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "util/env.h"

namespace {

TEST(EnvThreads, ConcurrentWritersAndReaders) {
    constexpr int kThreads = 6;
    constexpr int kRounds = 2000;
    ASSERT_EQ(EnvSet("METANAV_ENV_SHARED", "y0"), 0);
    std::vector<int> mismatches(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &mismatches] {
            const std::string own = "METANAV_ENV_OWN_" + std::to_string(t);
            for (int i = 0; i < kRounds; ++i) {
                const std::string value = std::to_string(i);
                if (EnvSet(own.c_str(), value.c_str()) != 0) ++mismatches[t];
                if (EnvGet(own.c_str()) != value) ++mismatches[t];
                // Every writer of the shared name writes a 'y' value: a read sees one whole.
                if (EnvSet("METANAV_ENV_SHARED", ("y" + value).c_str()) != 0) ++mismatches[t];
                const auto shared = EnvGet("METANAV_ENV_SHARED");
                if (!shared || shared->empty() || shared->front() != 'y') ++mismatches[t];
                if (i % 2 && EnvUnset(own.c_str()) != 0) ++mismatches[t];
                if (i % 2 && EnvIsSet(own.c_str())) ++mismatches[t];
            }
        });
    }
    for (auto& th : threads) th.join();
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(mismatches[t], 0) << "thread " << t;
        const std::string own = "METANAV_ENV_OWN_" + std::to_string(t);
        EXPECT_EQ(EnvGet(own.c_str()), std::nullopt) << "last round unset it";
        ASSERT_EQ(EnvUnset(own.c_str()), 0);
    }
    const auto shared = EnvGet("METANAV_ENV_SHARED");
    ASSERT_TRUE(shared.has_value());
    EXPECT_EQ(shared->size(), 1 + std::to_string(kRounds - 1).size()) << "some thread's last write, whole";
    ASSERT_EQ(EnvUnset("METANAV_ENV_SHARED"), 0);
}

}  // namespace
