// A loaded playlist of three items with chapters and link points, the
// playback-control handle in a playing state, an engine record whose queue
// the handlers post to (without the engine task), and the raised events.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "core/bdrom/mvplaylistdb/mvplaylistdb.h"
#include "core/bdrom/playctrl/registers/pbc_registers.h"
#include "core/bdrom/playctrl/api/playctrl_events.h"
#include "os/os.h"
#include "scenario_doubles.h"
#include "recorders/log_capture.h"
#include "rigs/pbc_engine_queue.h"
#include "rigs/playctrl_handle_fixture.h"
#include "fixtures/mpls_fixture.h"

namespace scen {

// Items of ten seconds whose IN times differ, so that an item time and a
// playlist time are never the same number.
inline constexpr u32 kIn0 = 90000, kOut0 = 540000;  // playlist 0 - 450000
inline constexpr u32 kIn1 = 0, kOut1 = 450000;      // playlist 450000 - 900000
inline constexpr u32 kIn2 = 45000, kOut2 = 495000;  // playlist 900000 - 1350000, random access

// Chapters 1 (item 0), 2 and 3 (item 1), 4 (item 2), with link points in
// chapters 1 and 3.
inline mplsfix::File ThreeItems(u8 playbackType = 1, u16 playbackCount = 0) {
    using namespace mplsfix;
    File f;
    f.app.playbackType = playbackType;
    f.app.playbackCount = playbackCount;
    PlayItem a;
    a.in = kIn0;
    a.out = kOut0;
    PlayItem b;
    b.clip = "00002";
    b.in = kIn1;
    b.out = kOut1;
    PlayItem c;
    c.clip = "00003";
    c.in = kIn2;
    c.out = kOut2;
    c.randomAccess = 1;
    f.items = {a, b, c};
    f.markList = {Mark{.type = 1, .item = 0, .time = kIn0},   Mark{.type = 2, .item = 0, .time = 200000},
                  Mark{.type = 1, .item = 1, .time = 0},      Mark{.type = 1, .item = 1, .time = 225000},
                  Mark{.type = 2, .item = 1, .time = 300000}, Mark{.type = 1, .item = 2, .time = 100000}};
    return f;
}

struct Raised {
    PLAYCTRL_EVENT event;
    u32 value;  // what the data points at; 0xFFFFFFFF for none
};

class ScenarioTest : public ::testing::Test {
protected:
    void SetUp() override {
        Reset();
        ASSERT_NO_FATAL_FAILURE(engine_.Start(&*h_));
        h_->eventCallback = [](void* self, u32 event, void* data) {
            static_cast<ScenarioTest*>(self)->events_.push_back(
                {static_cast<PLAYCTRL_EVENT>(event), data ? *static_cast<u32*>(data) : 0xFFFFFFFF});
        };
        h_->eventContext = this;
        ASSERT_EQ(MPLSCreate(), 0);
        Load(ThreeItems());
        Playing(1, 300000);
    }
    void TearDown() override {
        EXPECT_EQ(MPLSDelete(), 0);
        engine_.Stop();
        Reset();
    }

    void Load(const mplsfix::File& f, u32 number = 1) {
        ASSERT_EQ(MPLSLoadFromBytes(number, mplsfix::mplsFile(f), {}), 0);
        h_->playlistLoaded = 1;
        ASSERT_EQ(PbcRegSetPSR(6, number), 0);
    }
    // Playing at (item, time), normal speed forward.
    void Playing(u16 item, u32 time) {
        h_->engineState = PBC_STATE_PLAYING;
        h_->playRate = 1000;
        h_->playBackward = 0;
        ASSERT_EQ(PbcRegSetPSR(7, item), 0);
        ASSERT_EQ(PbcRegSetPSR(8, time), 0);
    }
    // The messages queued for the engine task, oldest first, taken out.
    std::vector<uintptr_t> Queued() { return engine_.Queued(); }
    bool Raised(PLAYCTRL_EVENT event) const {
        for (const auto& e : events_)
            if (e.event == event) return true;
        return false;
    }

    LogCapture log_;
    PlayCtrlHandle h_;
    PbcEngineQueue engine_;
    std::vector<scen::Raised> events_;
};

}  // namespace scen
