// A Video CD played by the whole engine as the host plays it: the engine up
// at full power, a fixture disc inserted and detected, navigation started,
// host commands, the navigator's queries, the status events in order and the
// reader's play ranges with the clock's time of each request.
//
// A disc's descriptor files can be swapped for a patched copy: the copy is
// bound over the disc mount point, so that the detection and the reader see
// the fixture's sectors while the navigator reads the copy's files.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cd_plays.h"
#include "core/metanav/metanav.h"
#include "core/metanav/timing_profiling.h"
#include "core/vcd/pbc.h"
#include "core/vcd/vcd_app.h"
#include "core/vcd/vcd_con.h"
#include "drive/drive_control.h"
#include "metanav_env.h"
#include "nav_engine_calls.h"
#include "sys/sys_mount.h"
#include "wait_until.h"

namespace pbcscen {

namespace fs = std::filesystem;

inline std::string Fixture(const std::string& name) { return std::string(METANAV_FIXTURES_DIR) + "/" + name; }

struct Event {
    uintptr_t type = 0;
    uintptr_t p1 = 0;
    uintptr_t p2 = 0;
    bool operator==(const Event&) const = default;
};
inline std::ostream& operator<<(std::ostream& os, const Event& e) {
    return os << "{" << e.type << ", " << e.p1 << ", " << e.p2 << "}";
}

// A play request's range of sectors.
struct Range {
    u32 start = 0, end = 0;
    bool operator==(const Range&) const = default;
};
inline std::ostream& operator<<(std::ostream& os, const Range& r) { return os << r.start << ".." << r.end; }

// Writes big-endian values into a file of a tree.
inline void PatchBe(const fs::path& file, u32 offset, u32 value, u32 bytes) {
    std::ifstream in(file, std::ios::binary);
    std::string s((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    ASSERT_GE(s.size(), offset + bytes) << file;
    for (u32 i = 0; i < bytes; ++i) s[offset + i] = static_cast<char>(value >> (8 * (bytes - 1 - i)));
    std::ofstream(file, std::ios::binary | std::ios::trunc) << s;
}

class PbcScenario : public ::testing::Test {
protected:
    static constexpr u32 kUndecided = 0xFF;

    void SetUp() override {
        // A fresh player has not decided playback control yet; the navigator
        // keeps the decision from one disc to the next.
        vcd::g_pbc_on = kUndecided;
        ASSERT_EQ(env_.Up(), 0u);
        navcalls::Watch();
        cdplays::Clear();
    }
    void TearDown() override {
        if (env_.engine() && env_.engine()->m_ActiveFormat.load() != 0) (void)env_.engine()->StopNav();
        navcalls::PassThrough();
        if (bound_) {
            EXPECT_EQ(SysUmount(DRIVE_MOUNT_POINT), 0);
        }
        bound_ = false;
        vcd::com_random_set_test_seed(nullptr);
        env_.Down();
        env_.ExpectNothingLeft();
        vcd::g_pbc_on = kUndecided;
    }

    cMetaNav& engine() const { return *env_.engine(); }

    // The disc goes in, the engine comes up to full power and the detection
    // reports `format`.
    ::testing::AssertionResult Insert(const std::string& cue, u32 format) {
        if (DriveInsertDisc(Fixture(cue).c_str()) != DRIVE_OK)
            return ::testing::AssertionFailure() << "the drive refused " << cue;
        if (!env_.PowerUp()) return ::testing::AssertionFailure() << "no full power";
        if (!WaitUntil([&] { return engine().GetAvailableMediumInfo(MEDIUM_DISC).format != 0; }, 60000))
            return ::testing::AssertionFailure() << "no detection of " << cue;
        const u32 found = engine().GetAvailableMediumInfo(MEDIUM_DISC).format;
        if (found != format)
            return ::testing::AssertionFailure() << "detection reported format " << found << " for " << cue;
        return ::testing::AssertionSuccess();
    }

    // A copy of the inserted disc's descriptor directories (`from` -> `to`),
    // for a test to patch before Bind.
    fs::path CopyDirs(const std::vector<std::pair<std::string, std::string>>& dirs) {
        const fs::path tree = env_.Path("/trees/disc");
        fs::remove_all(tree);
        fs::create_directories(tree);
        const fs::path disc = env_.Path(DRIVE_MOUNT_POINT);
        for (const auto& [from, to] : dirs) fs::copy(disc / from, tree / to, fs::copy_options::recursive);
        return tree;
    }
    // The copy stands in for the disc's files from now on.
    ::testing::AssertionResult Bind() {
        if (SysMount("/trees/disc", DRIVE_MOUNT_POINT, nullptr, SYS_MS_BIND, nullptr) != 0)
            return ::testing::AssertionFailure() << "no bind over " << DRIVE_MOUNT_POINT;
        bound_ = true;
        return ::testing::AssertionSuccess();
    }

    // Navigation starts the way the host starts it.
    ::testing::AssertionResult Start(u32 format) {
        env_.ClearEvents();
        (void)engine().SetOptiAutoPlay(1);
        if (engine().StartNav(static_cast<tag_ZEBU_MEDIA_FORMAT>(format), nullptr, MEDIUM_DISC, 1, 0) != 0)
            return ::testing::AssertionFailure() << "StartNav refused";
        if (engine().m_ActiveFormat.load() != format)
            return ::testing::AssertionFailure() << "navigation is not running";
        return ::testing::AssertionSuccess();
    }
    ::testing::AssertionResult InsertAndStart(const std::string& cue, u32 format) {
        auto inserted = Insert(cue, format);
        if (!inserted) return inserted;
        return Start(format);
    }

    // The engine's command queue holds one command: one given too soon is
    // given again, as the host does. The last answer (0 taken).
    u32 Command(u32 command, uintptr_t parameter = 0) {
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
    static void Run(u32 msec) { (void)OS_TaskDelayMsec(msec); }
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
    static i64 Msec(u64 from, u64 to) { return (static_cast<i64>(to) - static_cast<i64>(from)) / 1000; }

    std::vector<Event> Events(size_t from = 0) const {
        std::vector<Event> out;
        const auto events = env_.Events();
        for (size_t i = from; i < events.size(); ++i)
            out.push_back({events[i].type, events[i].p1, events[i].p2});
        return out;
    }
    size_t EventCount() const { return env_.Events().size(); }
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

    static std::vector<cdplays::Play> Plays(size_t from = 0) {
        const std::vector<cdplays::Play> all = cdplays::Plays();
        return std::vector<cdplays::Play>(all.begin() + static_cast<long>(std::min(from, all.size())),
                                          all.end());
    }
    static std::vector<Range> Ranges(size_t from = 0) {
        std::vector<Range> out;
        for (const cdplays::Play& p : Plays(from)) out.push_back({p.start, p.end});
        return out;
    }
    static size_t PlayCount() { return cdplays::Plays().size(); }
    // Waits for the play request number `index` (from 0) and gives it.
    static std::optional<cdplays::Play> WaitForPlay(size_t index, u32 msec = 20000) {
        if (!WaitUntil([&] { return PlayCount() > index; }, msec)) return std::nullopt;
        return cdplays::Plays()[index];
    }

    // The host makes the profiler at start-up; the first presentation would
    // otherwise make it inside the scenario, to outlive it.
    cTimingProfiling* profiler_ = cTimingProfiling::Instance();
    MetaNavEnv env_;
    bool bound_ = false;
};

}  // namespace pbcscen
