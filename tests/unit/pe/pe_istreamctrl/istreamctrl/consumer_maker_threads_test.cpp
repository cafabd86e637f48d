// The consumer makers are read by the configuration on its task while a test
// stands its own maker in: every read sees one maker whole, and
// ThreadSanitizer stays quiet.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "pe/pe_istreamctrl/pe_consumer_factory.h"

namespace {

cPEConsumer* StandIn(_tagPE_ISTREAMCTRL_STREAM_TYPE, _tagPE_ISTREAMCTRL_INPUT) { return nullptr; }

TEST(ConsumerMakerThreads, ReadersSeeTheBuiltInMakerOrTheStandInWhileItIsSwapped) {
    constexpr auto kType = PE_ISTREAMCTRL_STREAM_TYPE_BDAV;
    const PEConsumerMaker builtIn = peiStrmConsumerMakerFor(kType);
    ASSERT_NE(builtIn, nullptr);
    std::atomic<bool> done{false};
    std::atomic<u32> strangers{0};
    std::thread reader([&] {
        while (!done.load()) {
            const PEConsumerMaker seen = peiStrmConsumerMakerFor(kType);
            if (seen != builtIn && seen != &StandIn) ++strangers;
        }
    });
    bool swapped = true;
    for (u32 i = 0; i < 20000 && swapped; ++i)
        swapped = peiStrmSetConsumerMaker(kType, &StandIn) == builtIn &&
                  peiStrmSetConsumerMaker(kType, builtIn) == &StandIn;
    done = true;
    reader.join();
    EXPECT_TRUE(swapped) << "each set returns the maker it replaced";
    EXPECT_EQ(strangers.load(), 0u);
    EXPECT_EQ(peiStrmConsumerMakerFor(kType), builtIn);
}

}  // namespace
