// A start of the DVD-VR navigator that fails in the adapter's construction
// (the secondary reader stream refused, or the navigator's own start
// refused) is reported with event 14, and the next start on the same engine
// runs: the failed adapter's shut-down gave the reader and stream control
// back. The refusals come from stand-ins of the two calls, which otherwise
// pass through.
#include <gtest/gtest.h>

#include <atomic>

#include "core/metanav/engine/metanav.h"
#include "doubles/next_symbol.h"
#include "dr/dr_base/dr.h"
#include "engine/engine_scenario.h"

namespace {

std::atomic<bool> gRefuseSecondStream{false};
std::atomic<bool> gRefuseNavigator{false};

}  // namespace

extern "C" i32 DRAttachStream(void* handle, cStream* output, _tagDR_STREAM stream) {
    static const auto real = NextSymbol<i32 (*)(void*, cStream*, _tagDR_STREAM)>("DRAttachStream");
    if (stream == DR_STREAM_1 && gRefuseSecondStream.exchange(false)) return -1;
    return real(handle, output, stream);
}

u32 VrmAppInitialize(const u32 params[3], void* dr, void* pe) {
    static const auto real = NextSymbol<u32 (*)(const u32*, void*, void*)>("_Z16VrmAppInitializePKjPvS1_");
    if (gRefuseNavigator.exchange(false)) return 2;
    return real(params, dr, pe);
}

namespace {

class VrmFailedStart : public scenario::EngineScenario {};

TEST_F(VrmFailedStart, AFailedConstructionIsReportedAndTheNextStartRuns) {
    ASSERT_TRUE(Insert("dvdvr/ntsc.iso", MEDIA_FORMAT_VRM));
    for (std::atomic<bool>* refusal : {&gRefuseSecondStream, &gRefuseNavigator}) {
        SCOPED_TRACE(refusal == &gRefuseNavigator ? "the navigator" : "the secondary stream");
        refusal->store(true);
        size_t from = EventCount();
        (void)engine().StartNav(MEDIA_FORMAT_VRM, nullptr, MEDIUM_DISC, 1, 0);
        ASSERT_TRUE(WaitFor([&] {
            for (const auto& e : EventsOf({USR_EVENT_MEDIUM_FORMATS}, from))
                if (e.p1 == 0xFFFFFFFF) return true;
            return false;
        }));
        EXPECT_NE(engine().m_ActiveFormat.load(), static_cast<u32>(MEDIA_FORMAT_VRM));
        from = EventCount();
        ASSERT_TRUE(Navigate(MEDIA_FORMAT_VRM));
        ASSERT_TRUE(WaitForEvent({USR_EVENT_STOPPED, 1, 0}, from));
        ASSERT_EQ(Command(ZEBU_COMMAND_PLAY), 0u);
        EXPECT_TRUE(WaitForEvent({USR_EVENT_PLAYING, 0, 0}, from));
        ASSERT_EQ(engine().StopNav(), 0u);
    }
}

}  // namespace
