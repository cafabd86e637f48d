// The BD-J module hears of a new country code, parental level, video format
// or aspect ratio only in a BD-J title, not while a disc-unbound application
// outlives its disc's titles, and only with BD-J enabled; and only once the
// setting is stored. The BD-J module is the stand-in (its thread runs).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bdj/bdj_control.h"
#include "core/bdrom/modmgr/manager/modmgr.h"
#include "core/bdrom/playctrl/videopos/playctrl_vpc.h"
#include "rigs/modmgr_handle_fixture.h"
#include "rigs/playctrl_handle_fixture.h"

namespace {

using standin::bdj::Event;
using Events = std::vector<Event>;

struct Setting {
    const char* name;
    i32 (*set)(u32);
    u32 value;
    Event notice;
    // The setting as playback control keeps it.
    u32 (*stored)();
};

u32 VideoFormat() {
    u32 v = 0xDEAD;
    EXPECT_EQ(PlayCtrlVPCGetVideoFormat(&v), 0);
    return v;
}
u32 AspectRatio() {
    u32 v = 0xDEAD;
    EXPECT_EQ(PlayCtrlVPCGetAspectRatio(&v), 0);
    return v;
}

const Setting kSettings[] = {
    {"country",
     ModMgrConfigCountryCode,
     0x4652,
     {Event::System, BDJ_SE_COUNTRY_CODE, 0x4652, 0},
     [] { return Psr(19); }},
    {"parental",
     ModMgrConfigParentalLevel,
     7,
     {Event::System, BDJ_SE_PARENTAL_LEVEL, 7, 0},
     [] { return Psr(13); }},
    {"video format", ModMgrSetVideoFormat, 5, {Event::System, BDJ_SE_VIDEO_FORMAT, 0, 0}, VideoFormat},
    {"aspect ratio", ModMgrSetAspectRatio, 2, {Event::System, BDJ_SE_VIDEO_FORMAT, 0, 0}, AspectRatio},
};

class BDJNotices : public ::testing::Test {
protected:
    void SetUp() override {
        standin::bdj::Reset();
        ASSERT_EQ(BDJ_OpenBDJModule(&open_, BDJ_MOD_THREAD_PRIORITY_LEVEL, nullptr), 0);
    }
    void TearDown() override { standin::bdj::Reset(); }

    // The module manager's handle forgets the module when it goes; the
    // module stays open for the next.
    BDJ_HANDLE open_ = BDJ_NO_HANDLE;

    u32 SystemEventCalls() {
        u32 n = 0;
        for (const std::string& c : standin::bdj::Calls()) n += c.rfind("SystemEvent(", 0) == 0;
        return n;
    }
};

TEST_F(BDJNotices, ByTitleTypeStateUnboundApplicationAndBDJEnabled) {
    struct Row {
        const char* what;
        u32 titleType;
        u32 state;
        u32 discUnbound;
        u32 bdjEnabled;
        bool told;
    };
    const Row rows[] = {
        {"HDMV movie title", MODMGR_TITLE_HDMV_MOVIE, MODMGR_STATE_TITLE_ACTIVE, 0, 1, false},
        {"HDMV interactive title", MODMGR_TITLE_HDMV_INTERACTIVE, MODMGR_STATE_TITLE_ACTIVE, 0, 1, false},
        {"no title", MODMGR_TITLE_NONE, MODMGR_STATE_NO_TITLE, 0, 1, false},
        {"BD-J movie title", MODMGR_TITLE_BDJ_MOVIE, MODMGR_STATE_TITLE_ACTIVE, 0, 1, true},
        {"BD-J interactive title", MODMGR_TITLE_BDJ_INTERACTIVE, MODMGR_STATE_TITLE_ACTIVE, 0, 1, true},
        {"disc-unbound application in its title", MODMGR_TITLE_BDJ_MOVIE, MODMGR_STATE_TITLE_ACTIVE, 1, 1,
         true},
        {"disc-unbound application past its titles", MODMGR_TITLE_BDJ_INTERACTIVE, MODMGR_STATE_NO_TITLE, 1,
         1, false},
        {"BD-J title after a terminate", MODMGR_TITLE_BDJ_MOVIE, MODMGR_STATE_NO_TITLE, 0, 1, true},
        {"BD-J disabled", MODMGR_TITLE_BDJ_MOVIE, MODMGR_STATE_TITLE_ACTIVE, 0, 0, false},
    };
    for (const Row& row : rows) {
        for (const Setting& s : kSettings) {
            PlayCtrlHandle pbc;
            ModMgrHandle mm(row.titleType, row.state, nullptr, row.bdjEnabled);
            bdj_handle = open_;
            ASSERT_EQ(standin::bdj::Calls().front(), "OpenBDJModule(2)");
            disc_unbound_app = row.discUnbound;
            standin::bdj::ClearEvents();
            const u32 callsBefore = SystemEventCalls();
            EXPECT_EQ(s.set(s.value), 0) << row.what << ", " << s.name;
            EXPECT_EQ(s.stored(), s.value) << row.what << ", " << s.name;
            EXPECT_EQ(standin::bdj::Events(), row.told ? Events{s.notice} : Events{})
                << row.what << ", " << s.name;
            EXPECT_EQ(SystemEventCalls() - callsBefore, row.told ? 1u : 0u) << row.what << ", " << s.name;
        }
    }
}

TEST_F(BDJNotices, NothingIsToldOfASettingThatWasNotStored) {
    ModMgrHandle mm(MODMGR_TITLE_BDJ_MOVIE, MODMGR_STATE_TITLE_ACTIVE, nullptr, 1);
    bdj_handle = open_;
    standin::bdj::ClearEvents();
    // No playback control: neither register can be written.
    EXPECT_EQ(ModMgrConfigCountryCode(0x4652), -1);
    EXPECT_EQ(ModMgrConfigParentalLevel(3), -1);
    EXPECT_TRUE(standin::bdj::Events().empty());
}

TEST_F(BDJNotices, NothingIsToldWithoutModuleManager) {
    PlayCtrlHandle pbc;
    standin::bdj::ClearEvents();
    for (const Setting& s : kSettings) EXPECT_EQ(s.set(s.value), -1) << s.name;
    EXPECT_TRUE(standin::bdj::Events().empty());
}

}  // namespace
