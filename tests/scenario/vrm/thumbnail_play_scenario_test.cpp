// A thumbnail taken while a program plays: the capture takes the reader and
// the play's data, and once the host closes it the play goes on from where
// it stood, as a time play, and presents again.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/vrm/vrm_app.h"
#include "core/vrm/vrm_app_thumbnail.h"
#include "vrm_nav_rig.h"

namespace {

using vrmnav::EngineEvent;
using vrmnav::HostEvent;
using vrmnav::Play;

constexpr u32 kWidth = 160, kHeight = 90;

class ThumbnailInPlay : public vrmnav::VrmNavRig {
protected:
    // Whether the decoder has presented the picture `seconds` into `play`.
    bool Presented(const Play& play, u64 seconds) const {
        for (const EngineEvent& e : EngineEvents(PE_EVENT_PTS))
            if (reinterpret_cast<uintptr_t>(e.context) == play.context &&
                u64{e.pts} * 2 >= play.startTime + seconds * 90000)
                return true;
        return false;
    }
};

TEST_F(ThumbnailInPlay, ThePlayGoesOnFromWhereItStoodOnceTheCaptureIsClosed) {
    Send(VRM_MSG_PG_PLAY, 1);
    ASSERT_TRUE(WaitFor([&] { return !Plays().empty() && Presented(Plays().front(), 3); }));
    const Play first = Plays().front();

    std::vector<u32> picture(kWidth * kHeight);
    int context = 0;
    const size_t hostFrom = HostEvents().size();
    ASSERT_EQ(VrmAppRequestProgramThumbnail(1, picture.data(), static_cast<u32>(picture.size() * 4), kWidth,
                                            kHeight, &context),
              0u);
    ASSERT_TRUE(WaitForHostEvent({USR_EVENT_THUMBNAIL_READY, 0, 1, reinterpret_cast<uintptr_t>(&context)},
                                 hostFrom));
    // The last picture of the first play presented before the capture.
    u32 stood = 0;
    for (const EngineEvent& e : EngineEvents(PE_EVENT_PTS))
        if (reinterpret_cast<uintptr_t>(e.context) == first.context && e.pts != 0 && e.pts != 0xFFFFFFFFu)
            stood = std::max(stood, e.pts);
    ASSERT_GE(u64{stood} * 2, first.startTime + 3 * 90000);

    const size_t plays = Plays().size();
    ASSERT_EQ(VrmAppCancelThumbnail(), 0u);
    ASSERT_TRUE(WaitFor([&] { return Plays().size() > plays; })) << "the play does not go on";
    const Play on = Plays(plays).front();
    EXPECT_EQ(on.stream, 0u);
    EXPECT_TRUE(on.context == Context(0) || on.context == Context(1));
    // Within the first cell, from about where it stood (the VOBU of that
    // time, half a second each), not from the program's start.
    EXPECT_GT(on.startTime, first.startTime + 2 * 90000);
    EXPECT_LE(on.startTime, u64{stood} * 2 + 90000);
    EXPECT_EQ(on.endTime, first.endTime);
    EXPECT_TRUE(WaitFor([&] { return Presented(on, 1); })) << "nothing presented after the capture";
    EXPECT_EQ(VRM_SMM_GetState(VRM_SMM_VAR_MAIN), VRM_SMM_STATE_PLAY);
}

// Closing a capture taken while nothing played starts nothing.
TEST_F(ThumbnailInPlay, ACaptureWhileStoppedLeavesNothingToPlayOn) {
    std::vector<u32> picture(kWidth * kHeight);
    int context = 0;
    ASSERT_EQ(VrmAppRequestProgramThumbnail(1, picture.data(), static_cast<u32>(picture.size() * 4), kWidth,
                                            kHeight, &context),
              0u);
    ASSERT_TRUE(WaitForHostEvent({USR_EVENT_THUMBNAIL_READY, 0, 1, reinterpret_cast<uintptr_t>(&context)}));
    const size_t plays = Plays().size();
    ASSERT_EQ(VrmAppCancelThumbnail(), 0u);
    OS_TaskDelayMsec(2000);
    EXPECT_EQ(Plays().size(), plays);
    EXPECT_NE(VRM_SMM_GetState(VRM_SMM_VAR_MAIN), VRM_SMM_STATE_PLAY);
}

}  // namespace
