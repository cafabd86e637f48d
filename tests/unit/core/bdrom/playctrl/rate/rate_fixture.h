// The feature playlist of the bdrom_play disc loaded (three items; the first
// carries PG and an always-on IG menu in its own clip), the playback-control
// handle playing it at normal speed with the reader's current context on
// item 0, the engine's record whose queue the handlers post to, and the raised events.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/bdrom/mvplaylistdb/mvplaylistdb.h"
#include "core/bdrom/playctrl/engine/pbc_commands.h"
#include "core/bdrom/playctrl/registers/pbc_registers.h"
#include "core/bdrom/playctrl/api/playctrl_events.h"
#include "os/os.h"
#include "rate_doubles.h"
#include "recorders/log_capture.h"
#include "rigs/pbc_engine_queue.h"
#include "rigs/playctrl_handle_fixture.h"

namespace rate {

inline constexpr u32 kFeature = 1;

struct Raised {
    u32 event;
    u32 value;
};

class RateTest : public ::testing::Test {
protected:
    void SetUp() override {
        Reset();
        ASSERT_NO_FATAL_FAILURE(engine_.Start(&*h_));
        h_->eventCallback = [](void* self, u32 event, void* data) {
            static_cast<RateTest*>(self)->events_.push_back(
                {event, data ? *static_cast<u32*>(data) : 0xFFFFFFFF});
        };
        h_->eventContext = this;
        ASSERT_EQ(MPLSCreate(), 0);
        const std::string file =
            std::string(METANAV_FIXTURES_DIR) + "/bdmv/bdrom_play/BDMV/PLAYLIST/00001.mpls";
        std::ifstream in(file, std::ios::binary);
        ASSERT_TRUE(in) << file << " (made by the fixtures target)";
        const std::vector<u8> bytes{std::istreambuf_iterator<char>(in), {}};
        ASSERT_EQ(MPLSLoadFromBytes(kFeature, bytes, {}), 0);
        ASSERT_EQ(PbcRegSetPSR(6, kFeature), 0);
        current_.playlist = kFeature;
        current_.playItem = 0;
        current_.playRateParams.rate = 1000;
        script().current = &current_;
        Playing(0, 200000);
    }
    void TearDown() override {
        EXPECT_EQ(MPLSDelete(), 0);
        engine_.Stop();
        Reset();
    }

    // Presenting (item, time) at `rate`, the reader's contexts as the script has them.
    void Playing(u16 item, u32 time, u32 rate = 1000, u32 backward = 0) {
        h_->engineState = PBC_STATE_PLAYING;
        h_->playRate = rate;
        h_->playBackward = backward;
        ASSERT_EQ(PbcRegSetPSR(7, item), 0);
        ASSERT_EQ(PbcRegSetPSR(8, time), 0);
    }
    // Stream control running a trick mode at `rate`.
    void RunningTrick(u32 rate, u32 backward = 0) {
        Playing(0, 200000, rate, backward);
        script().running = {};
        script().running.direction = backward;
        script().running.trickFlag = 1;
        script().running.rate = rate;
    }
    // The messages queued for the engine task, oldest first, taken out.
    std::vector<uintptr_t> Queued() { return engine_.Queued(); }
    std::vector<u32> RateEvents() const {
        std::vector<u32> rates;
        for (const Raised& e : events_)
            if (e.event == PLAYCTRL_EVENT_RATE_CHANGE) rates.push_back(e.value);
        return rates;
    }
    // The recorded calls other than the hold on the reader's queue.
    static std::vector<std::string> Work() {
        std::vector<std::string> out;
        for (const std::string& c : calls())
            if (c != "Queue 0 1" && c != "Queue 0 0") out.push_back(c);
        return out;
    }

    LogCapture log_;
    PlayCtrlHandle h_;
    PbcEngineQueue engine_;
    tagPBC_STREAM_CONTEXT current_{};
    tagPBC_STREAM_CONTEXT next_{};
    std::vector<Raised> events_;
};

}  // namespace rate
