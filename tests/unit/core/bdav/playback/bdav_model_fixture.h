// What the clip-model tests share: the clip-information and playlist
// databases over a root of their own, a media manager that only carries the
// engine's and the reader's handles, a model host whose state the test sets,
// and writers of the clip-information and playlist files.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "bdav_clpi_file.h"
#include "bdav_engine_calls.h"
#include "bdav_playlist_file.h"
#include "core/bdav/database/bdav_clpinfodb.h"
#include "core/bdav/database/bdav_playlistdb.h"
#include "core/bdav/playback/bdav_clip.h"
#include "core/bdav/playback/bdav_model_host.h"
#include "core/media/media_manager.h"
#include "fixtures/db_fixture.h"
#include "recorders/log_capture.h"
#include "recorders/os_leak_check.h"

namespace bdavtest {

inline void* const kEngine = reinterpret_cast<void*>(0xE0);
inline void* const kReader = reinterpret_cast<void*>(0xD0);

class HandlesOnlyManager : public MediaManager {
public:
    HandlesOnlyManager() : MediaManager(kEngine, kReader, nullptr) {}
    ~HandlesOnlyManager() override = default;
};

class TestHost : public BDAVModelHost {
public:
    BDAVClipManager* GetClipManager() override { return clipManager; }
    std::optional<BDAVSelectionState> GetSelectionState() override { return state; }
    void ResetPositionTracking() override { ++resets; }

    BDAVClipManager* clipManager = nullptr;
    std::optional<BDAVSelectionState> state = BDAVSelectionState{false, false};
    int resets = 0;
};

// One program sequence of the given streams from packet `spn` on.
inline bdavclpi::Program ProgramOf(u32 spn, std::vector<bdavclpi::Stream> streams) {
    return bdavclpi::Program{spn, 0x100, std::move(streams), {}};
}

// A clip of one STC sequence [start, end] with its EP map's entries.
inline bdavclpi::Clip ClipOf(u32 start, u32 end, std::vector<bdavclpi::Program> programs,
                             std::vector<bdavclpi::EpStream> ep, u32 packets) {
    bdavclpi::Clip c;
    c.packets = packets;
    c.atcs = {bdavclpi::Atc{0, 0, {bdavclpi::Stc{0x1001, 0, start, end}}}};
    c.programs = std::move(programs);
    c.epStreams = std::move(ep);
    return c;
}

// A step of the EP maps below: a multiple of 256 ticks, as entry times are.
inline constexpr u32 kStep = 45056;
inline constexpr u32 kPackets = 100;  // per step

inline bdavclpi::Stream Video(u16 pid) { return {pid, 0x02, {0x31, 0x00}}; }
inline bdavclpi::Stream Audio(u16 pid) { return {pid, 0x81, {0x31, 0x00}}; }

// One EP-map stream of the video PID over entries [first, last).
inline bdavclpi::EpStream EntriesOf(u16 pid, unsigned first, unsigned last) {
    std::vector<bdavclpi::Entry> entries;
    for (unsigned i = first; i < last; ++i) entries.push_back({i * kStep, i * kPackets, 1});
    return {pid, 1, bdavclpi::Grouped(entries)};
}

// A clip of 200 steps whose programs begin at the given steps, each with a
// video PID of its own (0x1011, 0x1012, ...) and its own EP-map stream.
inline bdavclpi::Clip ProgramsClip(std::vector<unsigned> starts) {
    std::vector<bdavclpi::Program> programs;
    std::vector<bdavclpi::EpStream> ep;
    for (std::size_t i = 0; i < starts.size(); ++i) {
        const u16 pid = static_cast<u16>(0x1011 + i);
        programs.push_back(ProgramOf(starts[i] * kPackets, {Video(pid), Audio(0x1100)}));
        ep.push_back(EntriesOf(pid, starts[i], i + 1 < starts.size() ? starts[i + 1] : 200));
    }
    return ClipOf(0, 200 * kStep, programs, ep, 200 * kPackets);
}

// A recording whose second program comes with a clock of its own: the clip
// of ProgramsClip({0, 100}) with two STC sequences in its ATC sequence, the
// second (and its program) beginning at packet 9997, its first entry point
// at packet 10000 and at a time 168 ticks before its presentation start, the
// first running on past that time, as a recorder's are.
inline constexpr u32 kSecondClockPacket = 100 * kPackets - 3;
inline bdavclpi::Clip TwoClocksClip() {
    bdavclpi::Clip c = ClipOf(0, 200 * kStep,
                              {ProgramOf(0, {Video(0x1011), Audio(0x1100)}),
                               ProgramOf(kSecondClockPacket, {Video(0x1012), Audio(0x1100)})},
                              {EntriesOf(0x1011, 0, 100), EntriesOf(0x1012, 100, 200)}, 200 * kPackets);
    c.atcs = {bdavclpi::Atc{0, 0,
                            {bdavclpi::Stc{0x1011, 0, 0, 100 * kStep + 1000},
                             bdavclpi::Stc{0x1012, kSecondClockPacket, 100 * kStep + 168, 200 * kStep}}}};
    return c;
}

inline std::string DirectoryPath(unsigned directory) {
    return directory == 0 ? "/mnt/cdrom/BDAV" : "/mnt/cdrom/BDAV" + std::to_string(directory);
}

inline std::string ClipName(unsigned number) {
    char name[6];
    std::snprintf(name, sizeof name, "%05u", number);
    return name;
}

class ModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        bdavcalls::Clear();
        ASSERT_EQ(BDAVClpiDBManagerCreate(), 0);
        ASSERT_EQ(BDAVPlaylistDBInitialize(), 0);
        BDAVModelHost::Register(&host_);
    }
    void TearDown() override {
        BDAVModelHost::Register(nullptr);
        EXPECT_EQ(BDAVPlaylistDBUninitialize(), 0);
        EXPECT_EQ(BDAVClpiDBManagerDelete(), 0);
        leaks_.expectNothingLeft();
    }

    void WriteClip(unsigned directory, unsigned number, const bdavclpi::Clip& clip) {
        root_.write(DirectoryPath(directory) + "/CLIPINF/" + ClipName(number) + ".clpi",
                    bdavclpi::File(clip));
    }
    void* LoadPlaylist(unsigned directory, const std::string& name, bdavpls::Playlist p,
                       const std::vector<bdavpls::SubPlayItem>& subs = {}) {
        p.isVirtual = p.isVirtual || !subs.empty();
        p.subs = subs;
        root_.write(DirectoryPath(directory) + "/PLAYLIST/" + name, bdavpls::File(p));
        void* handle = nullptr;
        EXPECT_EQ(BDAVPlaylistDBLoad(static_cast<u8>(directory), name.c_str(), &handle), 0) << name;
        return handle;
    }

    OsLeakCheck leaks_;
    LogCapture log_;
    dbfix::DiscRoot root_;
    HandlesOnlyManager manager_;
    TestHost host_;
};

}  // namespace bdavtest
