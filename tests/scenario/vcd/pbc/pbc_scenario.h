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
#include "core/metanav/engine/metanav.h"
#include "core/vcd/app/vcd_app.h"
#include "core/vcd/disc/vcd_con.h"
#include "core/vcd/pbc/pbc.h"
#include "doubles/nav_engine_calls.h"
#include "drive/drive_control.h"
#include "engine/engine_scenario.h"
#include "runtime/wait_until.h"
#include "sys/sys_mount.h"
#include "util/timing_profiling.h"

namespace pbcscen {

namespace fs = std::filesystem;

using scenario::Event;
using scenario::Fixture;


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

class PbcScenario : public scenario::EngineScenario {
protected:
    static constexpr u32 kUndecided = 0xFF;

    // A fresh player has not decided playback control yet; the navigator
    // keeps the decision from one disc to the next.
    void BeforeUp() override { vcd::g_pbc_on = kUndecided; }
    void AfterUp() override {
        navcalls::Watch();
        cdplays::Clear();
    }
    void BeforeDown() override {
        navcalls::PassThrough();
        if (bound_) {
            EXPECT_EQ(SysUmount(DRIVE_MOUNT_POINT), 0);
        }
        bound_ = false;
        vcd::com_random_set_test_seed(nullptr);
    }
    void AfterCheck() override { vcd::g_pbc_on = kUndecided; }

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
        return Navigate(format);
    }
    ::testing::AssertionResult InsertAndStart(const std::string& cue, u32 format) {
        auto inserted = Insert(cue, format);
        if (!inserted) return inserted;
        return Start(format);
    }

    static i64 Msec(u64 from, u64 to) { return (static_cast<i64>(to) - static_cast<i64>(from)) / 1000; }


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

    bool bound_ = false;
};

}  // namespace pbcscen
