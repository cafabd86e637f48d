// Display changes come from the TV, on a presentation-engine task, whenever
// they come: the adapter they redraw must not be deleted under them by the
// command task starting and stopping navigation.
#include <gtest/gtest.h>

#include <atomic>

#include "core/metanav/medianav.h"
#include "core/metanav/medianav_factory.h"
#include "core/metanav/metanav.h"
#include "metanav_env.h"
#include "os/os.h"
#include "pe/pe_app/pe_app.h"
#include "pe/pe_app/pe_events.h"

namespace {

// Takes its time over a redraw and writes its own memory before and after,
// as a navigator drawing its graphics anew would. The start of navigation
// sets the format too, from the command task: the words are atomic.
class SlowRedrawNav : public cMediaNav {
public:
    explicit SlowRedrawNav(const MetaNavAdapterArgs& a) : cMediaNav(a.loader, a.dr, a.pe) {}
    u32 NavStart() override { return 0; }
    u32 NavStop() override { return 0; }
    u32 NavCommandHandler(ZEBU_COMMAND, uintptr_t) override { return 0; }
    u32 NavSet(_tagNAVSET id, u32 value, void*) override {
        if (id != NAVSET_VIDEO_FORMAT) return 0;
        format_.store(value);
        (void)OS_TaskDelayMsec(3);
        redraws_.fetch_add(1);
        return 0;
    }
    u32 NavGet(_tagNAVGET id, u32* out, void*, uintptr_t) override {
        if (id != NAVGET_IS_UNBOUND) return NAVGET_NOT_ANSWERED;
        *out = 0;
        return NAVGET_OK;
    }

private:
    std::atomic<u32> format_{0};
    std::atomic<u32> redraws_{0};
};

cMediaNav* MakeSlowRedrawNav(const MetaNavAdapterArgs& args) { return new SlowRedrawNav(args); }

struct Tv {
    std::atomic<bool> stop{false};
    std::atomic<u32> changes{0};
};

u32 TvTask(void* arg) {
    auto* tv = static_cast<Tv*>(arg);
    while (!tv->stop.load()) {
        u32 display[4] = {0, 0, 0, 1};
        (void)peSendEvent(cMetaNav::m_PE, PE_EVENT_DISP_STATUS_CHG, display);
        tv->changes.fetch_add(1);
        (void)OS_TaskDelayMsec(1);
    }
    return 0;
}

TEST(MetaNavAdapterLifetime, DisplayChangesWhileNavigationStartsAndStops) {
    MetaNavEnv env;
    ASSERT_EQ(env.Up({.env = {{"FORCE_BOOTUP_TO_FULLPOWER_NO_STANDBY", "y"}}}), 0u);
    cMetaNav& e = *env.engine();
    const MetaNavAdapterMaker previous = MetaNavSetAdapterMaker(MEDIA_FORMAT_DVD_V, MakeSlowRedrawNav);

    Tv tv;
    const u32 task = OS_TaskSpawnParam("TvDisplayChanges", 128, 0x10000, TvTask, &tv, 0);
    ASSERT_NE(task, OS_INVALID_HANDLE);
    for (u32 i = 0; i < 60; ++i) {
        ASSERT_EQ(e.StartNav(MEDIA_FORMAT_DVD_V, nullptr, MEDIUM_USB_A, 1, 0), 0u) << i;
        ASSERT_EQ(e.m_ActiveFormat.load(), static_cast<u32>(MEDIA_FORMAT_DVD_V)) << i;
        (void)OS_TaskDelayMsec(i % 4);  // the stop lands in each phase of a redraw
        ASSERT_EQ(e.StopNav(), 0u) << i;
        ASSERT_EQ(e.m_MediaNav.load(), nullptr) << i;
    }
    tv.stop = true;
    ASSERT_EQ(OS_TaskJoin(task), 0);
    OS_TaskDelete(task);
    EXPECT_GT(tv.changes.load(), 0u);

    (void)MetaNavSetAdapterMaker(MEDIA_FORMAT_DVD_V, previous);
    env.Down();
    env.ExpectNothingLeft();
}

}  // namespace
