// A Video CD played by the whole engine as the host plays it: the engine up
// at full power, a fixture disc inserted and detected, navigation started
// with auto-play, host commands through the engine's command task, the
// host's getters, the status events in order and (engine_watch.h) what the
// navigator asked of the reader and the engine.
//
//   class MyScenario : public keyscen::VcdKeyScenario {};
//   TEST_F(MyScenario, X) {
//       ASSERT_TRUE(InsertAndStart("vcd11.cue", MEDIA_FORMAT_VCD));
//       ASSERT_TRUE(AwaitEvent(USR_EVENT_PLAYING));
//       Command(ZEBU_COMMAND_NEXT_CHAPTER);
//   }
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/metanav/engine/metanav.h"
#include "core/vcd/app/vcd_app.h"
#include "core/vcd/pbc/pbc.h"
#include "drive/drive_control.h"
#include "engine/engine_scenario.h"
#include "engine_watch.h"
#include "oracles/cd_info_oracle.h"
#include "oracles/outside_programs.h"
#include "runtime/wait_until.h"
#include "usrapi/usrapi.h"
#include "util/timing_profiling.h"

namespace keyscen {

using scenario::Event;
using scenario::Fixture;

inline std::ostream& operator<<(std::ostream& os, const ReaderPlay& p) {
    return os << "DRPlay{mode " << p.mode << ", " << p.start << ".." << p.end << ", kind " << p.kind
              << ", speed " << p.speed << ", trick " << p.trick << "}";
}

class VcdKeyScenario : public scenario::EngineScenario {
protected:
    void BeforeUp() override {
        vcd::com_random_set_test_seed(&kSeed);
        WatchClear();
    }
    void AfterDown() override { vcd::com_random_set_test_seed(nullptr); }

    // With `pbc` the host's playback-control setting is on, so that a disc
    // with lists starts with them.
    ::testing::AssertionResult InsertAndStart(const std::string& fixture, tag_ZEBU_MEDIA_FORMAT format,
                                              bool pbc = false) {
        // A disc with audio tracks is also an audio CD.
        auto inserted = Insert(fixture, format, /*anyOf=*/true);
        if (!inserted) return inserted;
        env_.ClearEvents();
        WatchClear();
        (void)engine().SetOptiAutoPlay(1);
        (void)engine().SetPBCMode(pbc ? 1 : 0);
        return Navigate(format);
    }

    // A command, then time for "VCDTask" to take the key.
    u32 Key(u32 command, u32 parameter = 0, u32 settle = 200) {
        const u32 r = Command(command, parameter);
        Run(settle);
        return r;
    }
    // The events of the navigator's own types, from `from` on: the engine's
    // position and format reports are left out, and so is the logo's hiding
    // that each presentation start sends.
    std::vector<Event> NavEvents(size_t from = 0) const {
        std::vector<Event> out;
        for (const Event& e : Events(from))
            if (e.type != USR_EVENT_UPDATE_STATUS && e.type != USR_EVENT_NAV_STARTING &&
                e.type != USR_EVENT_MEDIUM_FORMATS && e.type != USR_EVENT_TRACK_STARTED &&
                !(e.type == USR_EVENT_SPLASH_SCREEN && e.p1 == 0))
                out.push_back(e);
        return out;
    }
    std::optional<size_t> Find(const Event& wanted, size_t from = 0) const {
        const std::vector<Event> all = Events();
        for (size_t i = from; i < all.size(); ++i)
            if (all[i] == wanted) return i;
        return std::nullopt;
    }
    bool AwaitEvent(const Event& wanted, size_t from = 0, u32 msec = 20000) const {
        return WaitUntil([&] { return Find(wanted, from).has_value(); }, msec);
    }
    bool Saw(const Event& wanted, size_t from = 0) const { return Find(wanted, from).has_value(); }

    static std::vector<ReaderPlay> Plays(size_t from = 0) {
        const std::vector<ReaderPlay> all = ReaderPlays();
        return {all.begin() + static_cast<std::ptrdiff_t>(std::min(from, all.size())), all.end()};
    }
    static size_t PlayCount() { return ReaderPlays().size(); }
    bool AwaitPlay(size_t from, u32 msec = 20000) const {
        return WaitUntil([&] { return PlayCount() > from; }, msec);
    }

    // cd-info's first sector of each track of the fixture, by track number
    // (the lead-out at index 0); a failure when cd-info is missing.
    static std::vector<u32> TrackSectors(const std::string& fixture) {
        std::vector<u32> lsn(1);
        if (!outside::Missing("cd-info").empty()) {
            ADD_FAILURE() << outside::Install("libcdio-utils");
            return lsn;
        }
        for (const cd_info::Track& t : cd_info::Read(Fixture(fixture)).tracks) {
            if (t.number == 170) {
                lsn[0] = t.lsn;
                continue;
            }
            if (lsn.size() <= t.number) lsn.resize(t.number + 1);
            lsn[t.number] = t.lsn;
        }
        return lsn;
    }
    // The last sector a track play asks for: the sector before the next
    // track's two-second pregap (the lead-out's for the last track).
    static u32 TrackEnd(const std::vector<u32>& lsn, u32 track) {
        return (track + 1 < lsn.size() ? lsn[track + 1] : lsn[0]) - 151;
    }

    static constexpr u32 kSeed = 33;  // the shuffle order below follows from it
};

}  // namespace keyscen
