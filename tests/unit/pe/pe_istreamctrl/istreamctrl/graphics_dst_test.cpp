// The DivX subtitle decoder that graphics modes 5, 6 and 7 create: the real
// decoder and its task on the stand-in's sub-picture layer, as stream
// control's mode switches make, keep and delete it.
#include "config_fixture.h"
#include "dst/dst.h"
#include "unit/dst/dst_rig.h"

namespace ctrl2_test {
namespace {

u32 Tasks() {
    OS_ACCOUNTING a{};
    OS_GetAccounting(&a);
    return a.tasks;
}

using GraphicsDst = StrmFixture;

TEST_F(GraphicsDst, ModeSwitchesCreateKeepAndDeleteTheDecoder) {
    ASSERT_EQ(Configure(PE_ISTREAMCTRL_STREAM_TYPE_DIVX), PE_SUCCESS);
    const u32 tasks = Tasks();
    const struct {
        const char* step;
        i32 mode;
        bool decoder;
        bool same;  // the decoder of the step before
    } steps[] = {
        {"10 -> 5 creates", 5, true, false},   {"5 -> 6 keeps it", 6, true, true},
        {"6 -> 7 keeps it", 7, true, true},    {"7 -> 10 deletes", 10, false, false},
        {"10 -> 6 creates", 6, true, false},   {"6 -> 0 records 0 only", 0, true, true},
        {"0 -> 10 deletes", 10, false, false},
    };
    void* before = nullptr;
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        EXPECT_EQ(Send(3, static_cast<uintptr_t>(s.mode)), PE_SUCCESS);
        EXPECT_EQ(h->GraphicsMode.load(), s.mode);
        void* const dst = h->hDSTDecoder;
        EXPECT_EQ(dst != nullptr, s.decoder);
        if (s.same) {
            EXPECT_EQ(dst, before);
        }
        // The decoder's task is there and answers: closed, it refuses a show.
        EXPECT_EQ(Tasks(), tasks + (s.decoder ? 1 : 0));
        if (dst) {
            EXPECT_EQ(DSTShow(dst, 1), -1);
        }
        EXPECT_EQ(h->hSPUDecoder.load(), nullptr);
        before = dst;
    }
}

// The DivX consumer may still have its stream open when a navigator stops:
// the switch to no graphics deletes the decoder all the same, and erases
// what it showed, instead of waiting for a task that refused to end.
TEST_F(GraphicsDst, NoGraphicsWithAStreamOpenDeletesTheDecoder) {
    ASSERT_EQ(Configure(PE_ISTREAMCTRL_STREAM_TYPE_DIVX), PE_SUCCESS);
    ASSERT_EQ(Send(3, 5), PE_SUCCESS);
    void* const dst = h->hDSTDecoder;
    ASSERT_NE(dst, nullptr);
    dst_test::Clock clock;
    DST_OPEN_SETTINGS settings{};
    settings.initialShow = 1;
    settings.pSTCFuncCB = &dst_test::Clock::Read;
    settings.pSTCContext = &clock;
    settings.videoWidth = 720;
    settings.videoHeight = 576;
    ASSERT_EQ(DSTOpen(dst, &settings), 0);
    const std::vector<u8> packet = dst_test::Build(dst_test::Of(spuunit::Bitmap(32, 4, 1), 400));
    DST_CDB_DATA data{packet.data(), static_cast<u32>(packet.size())};
    ASSERT_EQ(DSTAddBuffer(dst, &data), 0);
    (void)OS_TaskDelayMsec(20);
    ASSERT_GT(dst_test::DstRig::Visible(), 0u);
    EXPECT_EQ(Send(3, 10), PE_SUCCESS);
    EXPECT_EQ(h->hDSTDecoder, nullptr);
    EXPECT_EQ(dst_test::DstRig::Visible(), 0u);
    // The fixture's leak check sees that the task, queues and "dstsem" went.
}

}  // namespace
}  // namespace ctrl2_test
