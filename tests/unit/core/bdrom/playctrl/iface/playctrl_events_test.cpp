// Raising playback-control events: the registered callback gets the
// context, the code and the raiser's data; without one nothing is raised.
#include "core/bdrom/playctrl/api/playctrl_events.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/bdrom/playctrl/api/playctrl.h"
#include "engine_double.h"

namespace {

// Registers a callback that stores each event it receives, raises events through PbcRaiseEvent and
// compares what was stored. The store is a global that SetUp empties, and each test must create
// its own instance, because TearDown expects the delete to succeed.
struct Raised {
    void* context;
    u32 event;
    void* data;
};

std::vector<Raised> gRaised;
void Record(void* context, u32 event, void* data) { gRaised.push_back({context, event, data}); }

class PlayCtrlEventTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine_double::Reset();
        gRaised.clear();
    }
    void TearDown() override { EXPECT_EQ(PlayCtrlDelete(), 0); }
};

TEST_F(PlayCtrlEventTest, CallbackGetsContextCodeAndData) {
    int context = 0;
    ASSERT_EQ(PlayCtrlCreate(nullptr, nullptr, Record, &context), 0);
    u32 time = 90000;
    EXPECT_TRUE(PbcRaiseEvent(PbcGetHandle(), PLAYCTRL_EVENT_CLIP_UNAVAILABLE, &time));
    EXPECT_TRUE(PbcRaiseEvent(PbcGetHandle(), PLAYCTRL_EVENT_PLAYLIST_COMPLETE, nullptr));
    ASSERT_EQ(gRaised.size(), 2u);
    EXPECT_EQ(gRaised[0].context, &context);
    EXPECT_EQ(gRaised[0].event, 31u);
    // Compares addresses: the callback must receive the raiser's own pointer, not a copy of the
    // 90000.
    EXPECT_EQ(gRaised[0].data, &time);
    EXPECT_EQ(gRaised[1].event, 0u);
    EXPECT_EQ(gRaised[1].data, nullptr);
}

TEST_F(PlayCtrlEventTest, WithoutCallbackNothingIsRaised) {
    // The context is valid and only the callback is null, so the refusal can only come from the
    // missing callback.
    ASSERT_EQ(PlayCtrlCreate(nullptr, nullptr, nullptr, &gRaised), 0);
    EXPECT_FALSE(PbcRaiseEvent(PbcGetHandle(), PLAYCTRL_EVENT_STOPPED, nullptr));
    // A null handle is refused in the same way.
    EXPECT_FALSE(PbcRaiseEvent(nullptr, PLAYCTRL_EVENT_STOPPED, nullptr));
    EXPECT_TRUE(gRaised.empty());
}

}  // namespace
