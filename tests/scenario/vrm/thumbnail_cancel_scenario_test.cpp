// A thumbnail cancelled at once, before "VRMThread" has started it: the
// cancel waits for that start and closes the capture it opens, so the request
// is answered once and the play it cut off goes on.
#include <gtest/gtest.h>

#include <vector>

#include "core/vrm/vrm_app.h"
#include "core/vrm/vrm_app_thumbnail.h"
#include "vrm_nav_rig.h"

namespace {

using vrmnav::HostEvent;

constexpr u32 kWidth = 160, kHeight = 90;

class ThumbnailCancel : public vrmnav::VrmNavRig {
protected:
    static u64 PlayTime() {
        tagVRM_PLAY_INFO info{};
        return VRM_SMM_GetCurPlayInfo(&info) == 0 ? info.ullTime : 0;
    }
};

TEST_F(ThumbnailCancel, RightAfterTheRequestLeavesNoCaptureOpen) {
    Send(VRM_MSG_PG_PLAY, 1);
    ASSERT_TRUE(WaitForState(VRM_SMM_STATE_PLAY));
    ASSERT_TRUE(WaitFor([] { return PlayTime() > 90000; }));

    std::vector<u32> picture(kWidth * kHeight);
    int context = 0;
    const size_t mark = HostEvents().size();
    ASSERT_EQ(VrmAppRequestProgramThumbnail(1, picture.data(), static_cast<u32>(picture.size() * 4), kWidth,
                                            kHeight, &context),
              0u);
    ASSERT_EQ(VrmAppCancelThumbnail(), 0u);
    const auto answers = [&] {
        size_t n = 0;
        for (const HostEvent& e : HostEvents(mark))
            n += (e.type == USR_EVENT_THUMBNAIL_READY || e.type == USR_EVENT_THUMBNAIL_FAILED) &&
                 e.p3 == reinterpret_cast<uintptr_t>(&context);
        return n;
    };
    EXPECT_EQ(answers(), 1u) << "answered by the time the cancel returned";

    const u64 closed = PlayTime();
    EXPECT_TRUE(WaitFor([&] { return PlayTime() > closed + 90000; })) << "the play stays cut off";
    EXPECT_EQ(VRM_SMM_GetState(VRM_SMM_VAR_MAIN), VRM_SMM_STATE_PLAY);
    EXPECT_EQ(answers(), 1u);
}

}  // namespace
