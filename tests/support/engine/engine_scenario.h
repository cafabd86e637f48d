// The base of the whole-engine scenarios: the engine booted on the clock with a disc, host commands, status events and times.
//
// The engine object comes up in SetUp (MetaNavEnv), a fixture disc goes into
// the drive, the engine is brought to full power and the detection is checked;
// navigation starts the way the host starts it. Commands go in as the host
// gives them (again while the one-command queue is full), and the status
// events come back in order as {type, p1, p2}. TearDown stops a navigation
// still running, takes the engine down and checks that nothing of the OS layer
// is left. A format's rig derives from it and adds its own disc oracles and
// recorders, with the hooks below for what it sets up and clears around the
// engine's life.
//
//   class MyRig : public scenario::EngineScenario {
//   protected:
//       void AfterUp() override { navcalls::Watch(); }
//       void BeforeDown() override { navcalls::PassThrough(); }
//   };
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "core/metanav/engine/metanav.h"
#include "drive/drive_control.h"
#include "engine/metanav_env.h"
#include "runtime/wait_until.h"
#include "util/timing_profiling.h"

namespace scenario {

inline std::string Fixture(const std::string& name) { return std::string(METANAV_FIXTURES_DIR) + "/" + name; }

// A status event as the host receives it.
struct Event {
    uintptr_t type = 0;
    uintptr_t p1 = 0;
    uintptr_t p2 = 0;
    bool operator==(const Event&) const = default;
};
inline std::ostream& operator<<(std::ostream& os, const Event& e) {
    return os << "{" << e.type << ", " << e.p1 << ", " << e.p2 << "}";
}

class EngineScenario : public ::testing::Test {
protected:
    // With `presents`, the profiler is made before the engine, as the host
    // makes it at start-up: the first presentation would otherwise make it
    // inside the scenario, to outlive it.
    explicit EngineScenario(bool presents = true)
        : profiler_(presents ? cTimingProfiling::Instance() : nullptr) {}

    void SetUp() override {
        BeforeUp();
        ASSERT_EQ(env_.Up(), 0u);
        AfterUp();
    }
    void TearDown() override {
        StopNavigation();
        BeforeDown();
        env_.Down();
        AfterDown();
        env_.ExpectNothingLeft();
        AfterCheck();
    }
    // What a rig sets up and clears around the engine's life.
    virtual void BeforeUp() {}
    virtual void AfterUp() {}
    virtual void BeforeDown() {}
    virtual void AfterDown() {}
    virtual void AfterCheck() {}
    // A navigation still running at the end is stopped before the engine goes.
    virtual void StopNavigation() {
        if (env_.engine() && env_.engine()->m_ActiveFormat.load() != 0) (void)env_.engine()->StopNav();
    }

    cMetaNav& engine() const { return *env_.engine(); }

    // The disc goes into the drive, the engine comes up to full power and the
    // detection reports `format` (with `anyOf`, a report that has any of the
    // format's bits: a disc with audio tracks is also an audio CD).
    ::testing::AssertionResult Insert(const std::string& fixture, u32 format, bool anyOf = false) {
        // A damaged copy made by the test is named by its full path.
        const std::string path = fixture.starts_with('/') ? fixture : Fixture(fixture);
        if (DriveInsertDisc(path.c_str()) != DRIVE_OK)
            return ::testing::AssertionFailure() << "the drive refused " << fixture;
        if (!env_.PowerUp()) return ::testing::AssertionFailure() << "no full power";
        if (!WaitUntil([&] { return engine().GetAvailableMediumInfo(MEDIUM_DISC).format != 0; }, 60000))
            return ::testing::AssertionFailure() << "no detection of " << fixture;
        const u32 found = engine().GetAvailableMediumInfo(MEDIUM_DISC).format;
        if (anyOf ? (found & format) == 0 : found != format)
            return ::testing::AssertionFailure() << "detection reported format " << found << " for " << fixture;
        return ::testing::AssertionSuccess();
    }
    // StartNav as the host calls it, from the beginning or at a saved
    // location; the navigation must then be running.
    ::testing::AssertionResult Navigate(u32 format, void* location = nullptr) {
        if (engine().StartNav(static_cast<tag_ZEBU_MEDIA_FORMAT>(format), location, MEDIUM_DISC, 1, 0) != 0)
            return ::testing::AssertionFailure() << "StartNav refused";
        if (engine().m_ActiveFormat.load() != format)
            return ::testing::AssertionFailure() << "navigation is not running";
        return ::testing::AssertionSuccess();
    }

    // The engine's command queue holds one command, so a command given right
    // after another may find it full: as the host does, it is given again for
    // up to a second. The last answer (0 taken).
    u32 Command(u32 command, u32 parameter = 0) {
        u32 result = 1;
        WaitUntil(
            [&] {
                return (result = engine().CommandHandler(static_cast<ZEBU_COMMAND>(command), parameter)) == 0;
            },
            1000);
        return result;
    }
    static bool WaitFor(const std::function<bool()>& condition, u32 msec = 20000) {
        return WaitUntil(condition, msec);
    }
    // Lets the engine run for this long on the clock.
    static void Run(u32 msec) { (void)OS_TaskDelayMsec(msec); }
    // The OS clock, in its microsecond ticks.
    static u64 Now() { return OS_GetTicks64(); }
    // The clock's time at which the condition was first seen to hold, looking
    // every millisecond; 0 when it never held within `msec`.
    static u64 TimeWhen(const std::function<bool()>& condition, u32 msec = 20000) {
        for (u32 waited = 0; waited <= msec; ++waited) {
            if (condition()) return Now();
            Run(1);
        }
        return 0;
    }

    // The status events from `from` on.
    std::vector<Event> Events(size_t from = 0) const {
        std::vector<Event> out;
        const auto events = env_.Events();
        for (size_t i = from; i < events.size(); ++i)
            out.push_back({events[i].type, events[i].p1, events[i].p2});
        return out;
    }
    size_t EventCount() const { return env_.Events().size(); }
    // The events of these types only, from `from` on, in order.
    std::vector<Event> EventsOf(const std::vector<uintptr_t>& types, size_t from = 0) const {
        std::vector<Event> out;
        for (const Event& e : Events(from))
            for (uintptr_t t : types)
                if (e.type == t) out.push_back(e);
        return out;
    }
    bool HasEvent(const Event& wanted, size_t from = 0) const {
        for (const Event& e : Events(from))
            if (e == wanted) return true;
        return false;
    }
    bool WaitForEvent(const Event& wanted, size_t from = 0, u32 msec = 20000) const {
        return WaitUntil([&] { return HasEvent(wanted, from); }, msec);
    }

    cTimingProfiling* profiler_;  // before env_: made before the engine
    MetaNavEnv env_;
};

}  // namespace scenario
