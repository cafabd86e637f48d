// Display changes come from the TV, on a presentation-engine task, and host
// queries from the host's threads, whenever they come: the adapter they use
// must not be deleted under them by the command task stopping navigation.
#include <gtest/gtest.h>

#include <atomic>

#include "core/metanav/adapters/medianav.h"
#include "core/metanav/adapters/medianav_factory.h"
#include "core/metanav/engine/metanav.h"
#include "engine/metanav_env.h"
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

// Answers the chapter count only once the test lets it, and writes its own
// memory after the wait: a deletion meanwhile would be a use after free.
class HeldQueryNav : public cMediaNav {
public:
    static inline u32 entered = 0;  // given when a query is inside
    static inline u32 release = 0;  // taken before it answers
    static inline std::atomic<bool> deleted{false};

    explicit HeldQueryNav(const MetaNavAdapterArgs& a) : cMediaNav(a.loader, a.dr, a.pe) {}
    ~HeldQueryNav() override { deleted = true; }
    u32 NavStart() override { return 0; }
    u32 NavStop() override { return 0; }
    u32 NavCommandHandler(ZEBU_COMMAND, uintptr_t) override { return 0; }
    u32 NavSet(_tagNAVSET, u32, void*) override { return 0; }
    u32 NavGet(_tagNAVGET id, u32* out, void*, uintptr_t) override {
        if (id != NAVGET_NUMBER_OF_CHAPTERS) return NAVGET_NOT_ANSWERED;
        (void)OS_SemGive(entered);
        (void)OS_SemTakeMsec(release, -1);
        chapters_ = 12;
        *out = chapters_;
        return NAVGET_OK;
    }

private:
    u32 chapters_ = 0;
};

cMediaNav* MakeHeldQueryNav(const MetaNavAdapterArgs& args) { return new HeldQueryNav(args); }

struct HostQuery {
    cMetaNav* engine;
    std::atomic<u32> answer{0};
};

u32 QueryTask(void* arg) {
    auto* q = static_cast<HostQuery*>(arg);
    q->answer = q->engine->GetNumberOfChapters();
    return 0;
}

u32 StopTask(void* arg) {
    (void)static_cast<cMetaNav*>(arg)->StopNav();
    return 0;
}

TEST(MetaNavAdapterLifetime, AStopWaitsForAHostQueryInsideTheAdapter) {
    MetaNavEnv env;
    ASSERT_EQ(env.Up({.env = {{"FORCE_BOOTUP_TO_FULLPOWER_NO_STANDBY", "y"}}}), 0u);
    cMetaNav& e = *env.engine();
    const MetaNavAdapterMaker previous = MetaNavSetAdapterMaker(MEDIA_FORMAT_DVD_V, MakeHeldQueryNav);
    HeldQueryNav::entered = OS_SemBCreateNamed(0, 0, "QueryEntered");
    HeldQueryNav::release = OS_SemBCreateNamed(0, 0, "QueryRelease");
    HeldQueryNav::deleted = false;
    ASSERT_EQ(e.StartNav(MEDIA_FORMAT_DVD_V, nullptr, MEDIUM_USB_A, 1, 0), 0u);

    HostQuery query{&e};
    const u32 asker = OS_TaskSpawnParam("HostQuery", 128, 0x10000, QueryTask, &query, 0);
    ASSERT_EQ(OS_SemTakeMsec(HeldQueryNav::entered, 5000), 0);
    const u32 stopper = OS_TaskSpawnParam("HostStop", 128, 0x10000, StopTask, &e, 0);
    (void)OS_TaskDelayMsec(50);  // the stop has long reached the deletion
    EXPECT_EQ(e.m_MediaNav.load(), nullptr);
    EXPECT_FALSE(HeldQueryNav::deleted.load());
    (void)OS_SemGive(HeldQueryNav::release);
    ASSERT_EQ(OS_TaskJoin(stopper), 0);
    ASSERT_EQ(OS_TaskJoin(asker), 0);
    OS_TaskDelete(stopper);
    OS_TaskDelete(asker);
    EXPECT_TRUE(HeldQueryNav::deleted.load());
    EXPECT_EQ(query.answer.load(), 12u);
    EXPECT_EQ(e.GetNumberOfChapters(), 0u);  // no navigator any more

    (void)OS_SemDelete(HeldQueryNav::entered);
    (void)OS_SemDelete(HeldQueryNav::release);
    (void)MetaNavSetAdapterMaker(MEDIA_FORMAT_DVD_V, previous);
    env.Down();
    env.ExpectNothingLeft();
}

}  // namespace
