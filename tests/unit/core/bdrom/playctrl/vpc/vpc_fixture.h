// What the video-positioning tests share: a playback-control handle without
// the engine task, playing unless a test stops it, with the recording doubles
// in place of the output configuration and playlist control, and a playlist
// database to load playlists into.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/bdrom/mvplaylistdb/mvplaylistdb.h"
#include "core/bdrom/playctrl/registers/pbc_registers.h"
#include "core/bdrom/playctrl/videopos/playctrl_vpc.h"
#include "recorders/log_capture.h"
#include "recorders/os_leak_check.h"
#include "rigs/playctrl_handle_fixture.h"
#include "fixtures/mpls_fixture.h"
#include "vpc_doubles.h"

namespace vpcfix {

using vpcdoubles::Call;

inline constexpr u32 kPsrSubtitle = 2;
inline constexpr u32 kSubtitleOn = 1u << 31;
inline constexpr u32 kPsrSecondaryStreams = 14;

// A playlist of two play items, the second with a secondary video entry when
// asked.
inline mplsfix::File TwoItems(bool secondaryVideo) {
    mplsfix::File f;
    f.items = {mplsfix::PlayItem{}, mplsfix::PlayItem{}};
    for (mplsfix::PlayItem& item : f.items) item.stn.pv = {mplsfix::video(0x1011, 6, 1)};
    if (secondaryVideo) f.items[1].stn.sv = {{mplsfix::video(0x1B00, 5, 1), {}, {}}};
    return f;
}

class VpcTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(MPLSCreate(), 0);
        handle_.emplace();
        h()->peHandle = &pe_;
        h()->fullScreenMode = 1;
        h()->engineState = PBC_STATE_PLAYING;
        vpcdoubles::Reset();
    }
    void TearDown() override {
        handle_.reset();
        EXPECT_EQ(MPLSDelete(), 0);
        leaks_.expectNothingLeft();
    }

    tagPBC_HANDLE* h() { return &**handle_; }
    void DropEngine() { handle_.reset(); }

    static void Load(const mplsfix::File& f) { ASSERT_EQ(MPLSLoadFromBytes(1, mplsfix::mplsFile(f), {}), 0); }
    static void SetPsr(u32 n, u32 value) { ASSERT_EQ(PbcRegSetPSR(n, value), 0); }

    static std::vector<Call> Calls() { return vpcdoubles::Calls(); }
    static std::vector<std::string> Names() { return vpcdoubles::Names(); }
    static vpcdoubles::Script& Script() { return vpcdoubles::Current(); }

    LogCapture log_;

private:
    OsLeakCheck leaks_;
    std::optional<PlayCtrlHandle> handle_;
    int pe_ = 0;
};

}  // namespace vpcfix
