// A loaded playlist (written by the tests' playlist writer), the
// playback-control handle over it, the events playback control raises and
// the recording stand-ins, around each test of this directory.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "core/bdrom/mvplaylistdb/mvplaylistdb.h"
#include "core/bdrom/playctrl/registers/pbc_registers.h"
#include "core/bdrom/playctrl/api/playctrl_events.h"
#include "location_doubles.h"
#include "recorders/log_capture.h"
#include "rigs/playctrl_handle_fixture.h"
#include "fixtures/mpls_fixture.h"

// A play item of clip `clip` from `in` to `out` (45 kHz).
inline mplsfix::PlayItem TimedItem(u32 in, u32 out, const char* clip = "00001") {
    mplsfix::PlayItem p;
    p.clip = clip;
    p.in = in;
    p.out = out;
    return p;
}

struct RaisedEvent {
    u32 event;
    u64 value;  // the u32 the data points to; the whole u64 for the mask event
    bool operator==(const RaisedEvent&) const = default;
};

class LoadedPlaylist : public ::testing::Test {
protected:
    void SetUp() override {
        location_doubles::Reset();
        ASSERT_EQ(MPLSCreate(), 0);
        handle_->eventCallback = &LoadedPlaylist::Keep;
        handle_->eventContext = this;
        handle_->playlistLoaded = 1;
    }
    void TearDown() override { EXPECT_EQ(MPLSDelete(), 0); }

    void Load(const mplsfix::File& file) { ASSERT_EQ(MPLSLoadFromBytes(1, mplsfix::mplsFile(file), {}), 0); }

    static void SetPsr(u32 n, u32 value) { ASSERT_EQ(PbcRegSetPSR(n, value), 0); }

    // The events raised since the last call.
    std::vector<RaisedEvent> TakeEvents() {
        std::vector<RaisedEvent> out;
        out.swap(events_);
        return out;
    }

    LogCapture log_;
    PlayCtrlHandle handle_;
    std::vector<RaisedEvent> events_;

private:
    static void Keep(void* context, u32 event, void* data) {
        u64 value = 0;
        if (event == PLAYCTRL_EVENT_UOP_MASK_CHANGE)
            value = *static_cast<const u64*>(data);
        else if (data)
            value = *static_cast<const u32*>(data);
        static_cast<LoadedPlaylist*>(context)->events_.push_back({event, value});
    }
};
