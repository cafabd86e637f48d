// The BD-ROM adapter in a whole engine, as the host uses it: a generated BD
// tree in the virtual drive is detected as BD-ROM, the start of navigation
// builds the adapter on the command task (the disc in the virtual package,
// the reader streams, the BD-ROM application with its module manager), First
// Playback plays and jumps to the Top Menu, the host's play-time query with
// mode 5 answers, and the stop takes everything down again, leaving nothing
// of the OS layer behind. A disc-unbound BD-J application keeps the adapter
// through the stop, and the next start puts the disc back in.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bdj/bdj_control.h"
#include "core/bdrom/bdromapp/bdromapp.h"
#include "core/metanav/engine/metanav.h"
#include "drive/drive_control.h"
#include "engine/metanav_env.h"
#include "runtime/wait_until.h"
#include "util/timing_profiling.h"
#include "vfs/vfs_control.h"

namespace {

constexpr u32 kFirstPlayback = 0xFFFF;
constexpr u32 kTopMenu = 0;
constexpr u32 kTimeLeftWithOffset = 5;

std::string Tree(const char* name) { return std::string(METANAV_FIXTURES_DIR) + "/bdmv/" + name; }

TEST(BdromAdapterEngine, PlaysTheDemoDiscFromFirstPlaybackToTheTopMenu) {
    // The host makes the profiler at start-up; the first presentation would
    // otherwise make it inside the test, to outlive the engine.
    (void)cTimingProfiling::Instance();
    MetaNavEnv env;
    ASSERT_EQ(DriveInsertDisc(Tree("hdmv_demo").c_str()), DRIVE_OK);
    ASSERT_EQ(env.Up(), 0u);
    ASSERT_TRUE(env.PowerUp());
    cMetaNav& engine = *env.engine();
    ASSERT_TRUE(WaitUntil([&] { return engine.GetAvailableMediumInfo(MEDIUM_DISC).format != 0xFFFFFFFF &&
                                       engine.GetAvailableMediumInfo(MEDIUM_DISC).format != 0; },
                          30000));
    EXPECT_EQ(engine.GetAvailableMediumInfo(MEDIUM_DISC).format & MEDIA_FORMAT_BDROM, u32{MEDIA_FORMAT_BDROM});
    engine.m_OptiAutoPlay = 1;

    env.ClearEvents();
    ASSERT_EQ(engine.StartNav(MEDIA_FORMAT_BDROM, nullptr, MEDIUM_DISC, 1, 0), 0u);
    ASSERT_EQ(engine.m_ActiveFormat.load(), u32{MEDIA_FORMAT_BDROM});
    EXPECT_EQ(env.CountEvents(USR_EVENT_MEDIUM_FORMATS), 0u) << "the start failed";
    // The disc went into the virtual package at its mount point.
    EXPECT_FALSE(standin::vfs::Calls().empty());

    // First Playback's intro, then the Top Menu's playlist: one title-kind
    // event at the set-up of each.
    std::vector<u32> titles;
    auto seen = [&](u32 title) {
        const u32 now = engine.GetCurrentTitle();
        if (titles.empty() || titles.back() != now) titles.push_back(now);
        return now == title;
    };
    EXPECT_TRUE(WaitUntil([&] { return seen(kTopMenu) && env.CountEvents(USR_EVENT_TITLE_KIND) >= 2; }, 30000))
        << "titles seen: " << ::testing::PrintToString(titles);
    ASSERT_FALSE(titles.empty());
    EXPECT_NE(std::find(titles.begin(), titles.end(), kFirstPlayback), titles.end())
        << ::testing::PrintToString(titles);
    EXPECT_EQ(titles.back(), kTopMenu);

    // The engine's own play-time query passes no offset: the time left in
    // the chapter, within the menu playlist's three seconds.
    EXPECT_LE(engine.GetPlayTime(kTimeLeftWithOffset), 3u);
    EXPECT_EQ(engine.GetNumberOfTitles(0), 2u);

    ASSERT_EQ(engine.StopNav(), 0u);
    EXPECT_EQ(engine.m_MediaNav.load(), nullptr);
    env.Down();
    env.ExpectNothingLeft();
}

bool Has(const std::vector<std::string>& lines, const std::string& prefix) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
}

TEST(BdromAdapterEngine, ADiscUnboundApplicationKeepsTheAdapterAndTheNextStartInsertsTheDiscAgain) {
    (void)cTimingProfiling::Instance();
    MetaNavEnv env;
    standin::bdj::Reset();
    standin::bdj::ObjectConfig config;
    std::string error;
    ASSERT_TRUE(standin::bdj::ParseScript("call PlayCtrlPlayPLPlayItem 2 0\n", config.script, error)) << error;
    config.discUnbound = 1;
    standin::bdj::SetObject("00005", config);
    ASSERT_EQ(DriveInsertDisc(Tree("hdmv_mini").c_str()), DRIVE_OK);
    ASSERT_EQ(env.Up(), 0u);
    ASSERT_TRUE(env.PowerUp());
    cMetaNav& engine = *env.engine();
    ASSERT_TRUE(WaitUntil(
        [&] { return (engine.GetAvailableMediumInfo(MEDIUM_DISC).format & MEDIA_FORMAT_BDROM) != 0 &&
                     engine.GetAvailableMediumInfo(MEDIUM_DISC).format != 0xFFFFFFFF; },
        30000));
    engine.m_OptiAutoPlay = 1;
    ASSERT_EQ(engine.StartNav(MEDIA_FORMAT_BDROM, nullptr, MEDIUM_DISC, 1, 0), 0u);
    // First Playback jumps to title 1; the host then asks for the BD-J movie title.
    ASSERT_TRUE(WaitUntil([&] { return engine.GetCurrentTitle() == 1; }, 30000)) << engine.GetCurrentTitle();
    ASSERT_EQ(engine.CommandHandler(ZEBU_COMMAND_GOTO_TITLE, 3), 0u);
    ASSERT_TRUE(WaitUntil([] { return standin::bdj::LoadedPath().find("00005.bdjo") != std::string::npos; }, 30000));
    ASSERT_TRUE(WaitUntil([&] { return engine.GetCurrentTitle() == 3; }, 30000)) << engine.GetCurrentTitle();
    // The application has started its playlist before the disc goes.
    ASSERT_TRUE(WaitUntil([] { return Has(standin::bdj::StepLog(), "end"); }, 30000))
        << ::testing::PrintToString(standin::bdj::StepLog());
    EXPECT_TRUE(Has(standin::bdj::StepLog(), "call PlayCtrlPlayPLPlayItem(2, 0) = 0"))
        << ::testing::PrintToString(standin::bdj::StepLog());
    cMediaNav* const adapter = engine.m_MediaNav.load();
    ASSERT_NE(adapter, nullptr);

    standin::vfs::ClearCalls();
    const size_t bdjCallsBefore = standin::bdj::Calls().size();
    ASSERT_EQ(engine.StopNav(), 0u);
    EXPECT_EQ(engine.m_MediaNav.load(), adapter) << "the adapter was deleted";
    EXPECT_EQ(BDROMAppIsUnbound(), 1u);
    const std::vector<std::string> vfs = standin::vfs::Calls();
    EXPECT_TRUE(Has(vfs, "EnableDiscUnbound()")) << ::testing::PrintToString(vfs);
    EXPECT_TRUE(Has(vfs, "RemoveDisc()")) << ::testing::PrintToString(vfs);
    EXPECT_TRUE(standin::vfs::DiscUnbound());
    // No stop reached the application: it was not terminated.
    const std::vector<std::string> bdj = standin::bdj::Calls();
    EXPECT_FALSE(Has(std::vector<std::string>(bdj.begin() + static_cast<long>(bdjCallsBefore), bdj.end()),
                     "TerminateBDJO"))
        << ::testing::PrintToString(bdj);

    standin::vfs::ClearCalls();
    standin::bdj::ClearEvents();
    ASSERT_EQ(engine.StartNav(MEDIA_FORMAT_BDROM, nullptr, MEDIUM_DISC, 1, 0), 0u);
    EXPECT_EQ(engine.m_MediaNav.load(), adapter);
    EXPECT_TRUE(Has(standin::vfs::Calls(), "InsertDisc(/mnt/bdd)")) << ::testing::PrintToString(standin::vfs::Calls());
    // The application hears the insertion.
    EXPECT_TRUE(WaitUntil([] {
        for (const standin::bdj::Event& e : standin::bdj::Events())
            if (e.kind == standin::bdj::Event::System && e.a == 1) return true;
        return false;
    }));
    env.Down();
    env.ExpectNothingLeft();
    standin::bdj::Reset();
}

}  // namespace
