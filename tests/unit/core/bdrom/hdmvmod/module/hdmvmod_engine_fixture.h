// The HDMV module over real playback control: the playlist rig on the
// generated disc hdmvprog/, its movie objects and sounds loaded from the
// virtual drive, and the module initialised with the test's callback. The
// test plays the module manager's part: it passes playlist ends on with
// HdmvModPlaybackComplete and button programs with HdmvModProcessBobj.
#pragma once

#include "core/bdrom/sounddb/sounddb.h"
#include "hdmvmod_fixture.h"
#include "unit/core/bdrom/playctrl/playlist/playlist_rig.h"

namespace hdmvtest {

class HdmvEngineTest : public pbcplay::PlaylistTest {
protected:
    std::string Tree() const override { return HdmvProgTree(); }

    void SetUp() override {
        hdmvdoubles::Reset(true);
        PlaylistTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_EQ(MvObjCreate(), 0);
        ASSERT_EQ(MvObjLoad(), 0);
        ASSERT_EQ(*MvObjGetNumberOfMvObjs(), kObjectCount);
        ASSERT_EQ(SOUNDDBCreate(), 0);
        ASSERT_EQ(SOUNDDBLoad(), 0);
        ASSERT_EQ(HdmvModInitialize(Events::OnEvent, &events_), 0);
    }
    void TearDown() override {
        hdmvdoubles::SetBobjTap(nullptr);
        if (hHdmvMod) {
            EXPECT_EQ(HdmvModUninitialize(), 0);
        }
        EXPECT_EQ(SOUNDDBDelete(), 0);
        EXPECT_EQ(MvObjDelete(), 0);
        PlaylistTest::TearDown();
    }

    // The module manager's answer to the end of a playlist.
    void CompletePlaylist(size_t completions = 1) {
        ASSERT_TRUE(WaitForPlayCtrl(PLAYCTRL_EVENT_PLAYLIST_COMPLETE, completions)) << Story();
        ASSERT_EQ(HdmvModPlaybackComplete(), 0);
    }
    bool WaitForEvents(size_t count) { return events_.WaitFor(count, 60000); }

    Events events_;
};

}  // namespace hdmvtest
