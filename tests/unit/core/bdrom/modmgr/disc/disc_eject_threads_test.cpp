// A disc taken out and put in under the module manager playing the generated
// disc hdmv_mini/ end to end: an HDMV title, a BD-J title whose application
// is disc-unbound and goes on without the disc, the reload at insertion, the
// disc workaround that starts First Playback after its delay, and a
// local-storage change while a title of a profile-11 disc runs.
#include "disc_rig.h"

namespace modmgrplay {
namespace {

class DiscChange : public DiscRig {
protected:
    // The BD-J object 00005 plays its playlist and leaves its application
    // running: disc-unbound when `unbound` is 1.
    static void SetBdjObject(u32 unbound) {
        standin::bdj::ObjectConfig config;
        std::string error;
        EXPECT_TRUE(standin::bdj::ParseScript("call PlayCtrlPlayPLPlayItem 2 0\n", config.script, error)) << error;
        config.discUnbound = unbound;
        standin::bdj::SetObject(kBdjObject, config);
    }
    void PlayBdjTitle() {
        ASSERT_NO_FATAL_FAILURE(PlayIntoTitle1());
        Post(MODMGR_TITLE_SEARCH, kBdjTitle);
        ASSERT_TRUE(WaitForSeen(PLAYCTRL_EVENT_PRESENTATION_START, 2)) << Story();
        ASSERT_EQ(TitleType(), MODMGR_TITLE_BDJ_MOVIE);
    }
};

TEST_F(DiscChange, EjectInAnHdmvTitleAnswersBoundAndTellsTheBdjModuleNothing) {
    ASSERT_NO_FATAL_FAILURE(PlayIntoTitle1());
    EXPECT_EQ(ModMgrDiscEject(nullptr), -2);
    disctest::StartTrail();
    u32 unbound = 5;
    ASSERT_EQ(ModMgrDiscEject(&unbound), 0) << log_.text();
    EXPECT_EQ(unbound, 0u);
    EXPECT_EQ(disctest::Trail(), std::vector<std::string>{}) << Trail();
    EXPECT_EQ(State(), MODMGR_STATE_TITLE_ACTIVE);
    EXPECT_EQ(TitleType(), MODMGR_TITLE_HDMV_MOVIE);
}

TEST_F(DiscChange, EjectInABdjTitleOfADiscBoundApplicationTellsTheModuleAndAnswersBound) {
    SetBdjObject(0);
    ASSERT_NO_FATAL_FAILURE(PlayBdjTitle());
    disctest::StartTrail();
    u32 unbound = 5;
    ASSERT_EQ(ModMgrDiscEject(&unbound), 0) << log_.text();
    EXPECT_EQ(unbound, 0u);
    EXPECT_EQ(disctest::Trail(), (std::vector<std::string>{"bdj 0 0"})) << Trail();
    EXPECT_EQ(State(), MODMGR_STATE_TITLE_ACTIVE);
}

// The application goes on without the disc; the next insertion reads the
// disc's databases again (after the workaround check, since navigation was
// not started anew) and tells the module.
TEST_F(DiscChange, ADiscUnboundApplicationSurvivesTheEjectAndHearsTheNextInsertion) {
    SetBdjObject(1);
    ASSERT_NO_FATAL_FAILURE(PlayBdjTitle());
    disctest::StartTrail();
    u32 unbound = 5;
    ASSERT_EQ(ModMgrDiscEject(&unbound), 0) << log_.text();
    EXPECT_EQ(unbound, 1u);
    // Playback control's own reports of the stop come between.
    const std::vector<std::string> trail = disctest::Trail();
    ASSERT_FALSE(trail.empty());
    EXPECT_EQ(trail.front(), "bdj 0 0") << Trail();
    EXPECT_TRUE(disctest::InOrder(trail, {"bdj 0 0", "PlayCtrlStop", "PEiStreamCtrlStop", "unscaled", "splash 7"}))
        << Trail();
    EXPECT_EQ(State(), MODMGR_STATE_NO_TITLE);
    EXPECT_EQ(TitleType(), MODMGR_TITLE_BDJ_MOVIE) << "the application's title stays";
    EXPECT_EQ(ModMgrIsUnbound(), 1u);
    ASSERT_TRUE(WaitUntil([] { return PlayCtrlGetState() == PBC_STATE_STOPPED; })) << Story();

    disctest::StartTrail();
    ASSERT_EQ(ModMgrDiscInsert(), 0);
    ASSERT_TRUE(WaitUntil([] { return disctest::InOrder(disctest::Trail(), {"bdj 1 0"}); })) << Trail();
    EXPECT_EQ(disctest::Trail(), (std::vector<std::string>{"misauthored check", "load index", "load mobj",
                                                          "load sound", "bdj 1 0"}))
        << Trail();
    EXPECT_FALSE(log_.contains("ModMgrTask: Failed to load")) << log_.text();
    EXPECT_EQ(TitleType(), MODMGR_TITLE_BDJ_MOVIE) << "insertion starts no title by itself";
}

// The workaround discs 43 and 45 start First Playback once the insertion
// has been handled and the delay has passed; the call returns only then.
TEST_F(DiscChange, AWorkaroundDiscStartsFirstPlaybackAfterTheDelay) {
    struct Case {
        const char* misauthored;
        bool starts;
    };
    for (const Case& c : {Case{"44", false}, Case{"45", true}, Case{"43", true}}) {
        SCOPED_TRACE(c.misauthored);
        ASSERT_EQ(EnvSet("MISAUTHORED", c.misauthored), 0);
        disctest::StartTrail();
        const u64 before = OS_GetTicks64();
        ASSERT_EQ(ModMgrDiscInsert(), 0) << log_.text();
        const u64 took = OS_GetTicks64() - before;
        if (c.starts) {
            EXPECT_GE(took, 500000u);
            EXPECT_TRUE(disctest::InOrder(disctest::Trail(),
                                          {"load index", "load mobj", "load sound", "bdj 1 0", "start 65535 0 1"}))
                << Trail();
            EXPECT_EQ(PsrNow(kPsrTitle), kModMgrFirstPlayback);
            EXPECT_EQ(TitleType(), MODMGR_TITLE_HDMV_MOVIE) << "First Playback's object was started";
        } else {
            EXPECT_LT(took, 500000u);
            ASSERT_TRUE(WaitUntil([] { return disctest::InOrder(disctest::Trail(), {"bdj 1 0"}); })) << Trail();
            EXPECT_FALSE(disctest::InOrder(disctest::Trail(), {"start 65535 0 1"})) << Trail();
        }
    }
    ASSERT_TRUE(WaitForSeen(PLAYCTRL_EVENT_PLAYLIST_START, 0)) << "First Playback's intro plays";
}

// The storage changes while title 1 of a profile-11 disc plays: the title
// ends before the storage is mounted again, and the BD-J module hears of it.
TEST_F(DiscChange, ALocalStorageChangeEndsTheRunningTitleBeforeTheMount) {
    standin::vfs::SetBDProfile(11);
    ASSERT_NO_FATAL_FAILURE(PlayIntoTitle1());
    disctest::StartTrail();
    NS_VFS::nav_callback_info_t info{};
    info.localStorage = {1, 7, 0};
    ModMgrVFSCallback(NS_VFS::NAV_CB_LOCAL_STORAGE_CHANGED, &info, nullptr);
    ASSERT_TRUE(WaitUntil([] { return disctest::InOrder(disctest::Trail(), {"bdj 33 7"}); })) << Trail();
    EXPECT_TRUE(disctest::InOrder(disctest::Trail(), {"status 3 1 0", "ModMgrUOPStop 2", "mount", "bdj 33 7"}))
        << Trail();
    EXPECT_FALSE(disctest::InOrder(disctest::Trail(), {"mount", "ModMgrUOPStop 2"})) << Trail();
    EXPECT_EQ(State(), MODMGR_STATE_NO_TITLE);
    EXPECT_EQ(TitleType(), MODMGR_TITLE_NONE);
    EXPECT_TRUE(WaitForStatus({USR_EVENT_STOPPED, 1, 0}));
    ASSERT_TRUE(WaitUntil([] { return PlayCtrlGetState() == PBC_STATE_STOPPED; })) << Story();
}

}  // namespace
}  // namespace modmgrplay
