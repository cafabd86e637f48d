// The DivX subtitle decoder's clock from the stand-in decoder while the
// presentation engine plays a video: graphics mode 5 makes the decoder, and
// a packet is shown at the start of its time text and erased at its end as
// the decoder's system time clock passes them.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <string>

#include "dst/dst.h"
#include "pe/pe_istreamctrl/pe_strm_handlers.h"
#include "recorders/os_leak_check.h"
#include "rigs/pe_play_harness.h"
#include "unit/dst/dst_rig.h"

namespace {

using namespace play;
namespace sd = standin::decode;

constexpr _tagPE_ISTREAMCTRL_STREAM_TYPE kDvd = 5;

// The clock as a DivX consumer hands it over: the decoder's 45 kHz system
// time clock, counted in 90 kHz.
struct DecoderClock {
    std::atomic<u32> last{0};
    static int Read(void*, u32* stc) {
        bdvd_decode_status status{};
        if (bdvd_decode_get_status(WexaDecode.load(), &status) != bdvd_ok) return -1;
        *stc = status.video_stc * 2;
        return 0;
    }
    u32 Now() {
        u32 stc = 0;
        EXPECT_EQ(Read(this, &stc), 0);
        return stc;
    }
};

std::string TimeText(u32 ms) {
    char b[16];
    std::snprintf(b, sizeof b, "%02u:%02u:%02u.%03u", ms / 3600000, ms / 60000 % 60, ms / 1000 % 60,
                  ms % 1000);
    return b;
}

TEST(DstPlay, ShownAndErasedAtTheDecodersClock) {
    ASSERT_TRUE(sd::ResetForTests());
    sd::SetPacing(sd::Pacing::Paced);
    OsLeakCheck leaks;
    {
        Engine e(kDvd);
        ASSERT_TRUE(e.Create());
        ASSERT_TRUE(e.MakeInput());
        ASSERT_EQ(PEiStreamCtrlConfigure(e.pe_, kDvd, 1), 0);
        ASSERT_EQ(PEiStreamCtrlSetGraphicsMode(e.pe_, 5), 0);
        void* const dst = e.Control()->hDSTDecoder;
        ASSERT_NE(dst, nullptr);
        ASSERT_EQ(PEiStreamCtrlAttachInputStream(e.pe_, e.input_, PE_ISTREAMCTRL_INPUT_MAIN), 0);
        _tagPE_ISTREAMCTRL_VIDEO_ATTRIBUTES video{};
        PEiStreamCtrlGetDefaultVideoAttributes(e.pe_, &video);
        ASSERT_EQ(PEiStreamCtrlDemuxAddVideoPS(e.pe_, 0xE0, 0, PE_ISTREAMCTRL_INPUT_MAIN, 0, 0, 0, &video),
                  0);
        ASSERT_EQ(PEiStreamCtrlRun(e.pe_), 0);

        DecoderClock clock;
        DST_OPEN_SETTINGS settings{};
        settings.initialShow = 1;
        settings.pSTCFuncCB = &DecoderClock::Read;
        settings.pSTCContext = &clock;
        settings.videoWidth = 720;
        settings.videoHeight = 576;
        ASSERT_EQ(DSTOpen(dst, &settings), 0);

        Reader reader;
        reader.stream = e.input_;
        reader.bytes = media::ReadFile(media::VobPath());
        ASSERT_FALSE(reader.bytes.empty());
        const u32 task = OS_TaskSpawnParam("reader", 150, 0, &Reader::Run, &reader);
        // The clock runs once the first picture is presented.
        for (int i = 0; i < 300 && clock.Now() == 0; ++i) (void)OS_TaskDelayMsec(10);
        const u32 nowMs = clock.Now() / 90;
        ASSERT_GT(nowMs, 0u) << "the decoder's clock never ran";
        const u32 startMs = nowMs + 200, endMs = nowMs + 400;
        dst_test::PacketPlan plan = dst_test::Of(spuunit::Bitmap(64, 8, 1), 300);
        plan.text = "[" + TimeText(startMs) + "-" + TimeText(endMs) + "]";
        const std::vector<u8> packet = dst_test::Build(plan);
        DST_CDB_DATA data{packet.data(), static_cast<u32>(packet.size())};
        ASSERT_EQ(DSTAddBuffer(dst, &data), 0);

        // Looked at every 5 ms: drawn no earlier than its start, erased no
        // earlier than its end, each within a few ticks of the clock passing.
        u32 shownAt = 0, erasedAt = 0;
        for (int i = 0; i < 200 && !erasedAt; ++i) {
            (void)OS_TaskDelayMsec(5);
            const bool visible = dst_test::DstRig::Visible() > 0;
            const u32 ms = clock.Now() / 90;
            if (visible && !shownAt) shownAt = ms;
            if (!visible && shownAt) erasedAt = ms;
        }
        EXPECT_GE(shownAt, startMs);
        EXPECT_LE(shownAt, startMs + 20);
        EXPECT_GE(erasedAt, endMs);
        EXPECT_LE(erasedAt, endMs + 20);

        ASSERT_EQ(PEiStreamCtrlStop(e.pe_, 0), 0);
        OS_TaskJoin(task);
        OS_TaskDelete(task);
        ASSERT_EQ(PEiStreamCtrlReset(e.pe_), 0);
        e.DropInput();
        e.Destroy();
    }
    sd::SetPacing(sd::Pacing::Free);
    sd::ResetForTests();
    leaks.expectNothingLeft();
}

}  // namespace
