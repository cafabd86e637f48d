// What the interactive-graphics control tests share: a playback-control
// handle with the recording doubles in place of stream control, a loaded
// playlist, and the host status events.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

#include "core/bdrom/mvplaylistdb/mvplaylistdb.h"
#include "core/bdrom/playctrl/registers/pbc_registers.h"
#include "igctl_doubles.h"
#include "recorders/log_capture.h"
#include "recorders/os_leak_check.h"
#include "rigs/playctrl_handle_fixture.h"
#include "fixtures/mpls_fixture.h"
#include "usrapi/usrapi.h"

namespace igfix {

inline constexpr u32 kPsrSubtitle = 2;
inline constexpr u32 kPsrPlayItem = 7;
inline constexpr u32 kPsrButton = 10;
inline constexpr u32 kPsrPage = 11;
inline constexpr u32 kPsrStereoStatus = 22;
inline constexpr u32 kPsrStereoCapability = 24;
inline constexpr u32 kStereoOutput = 1;
inline constexpr u32 kStereoPgCapability = 1u << 2;

// One play item with two PG streams: in the stereoscopic table the first
// (0x1200) has a stereoscopic pair (0x1210, 0x1211), the second (0x1201)
// only an offset sequence. fixedOffset: the item asks for a fixed offset
// while a pop-up menu is shown.
inline mplsfix::File StereoPopupFile(bool fixedOffset) {
    using mplsfix::graphics;
    mplsfix::SsTable ss;
    ss.fixedOffset = fixedOffset;
    ss.video = {{mplsfix::video(0x1012, 6, 1), 1}};
    mplsfix::SsPg paired{.offsetRef = 1};
    paired.ss = std::pair{graphics(0x1210, 0x90, "eng"), graphics(0x1211, 0x90, "eng")};
    paired.ssRef = 2;
    ss.pg = {paired, mplsfix::SsPg{.offsetRef = 3}};
    ss.ig = {mplsfix::SsIg{.offsetRef = 4}};
    mplsfix::File f;
    f.items[0].stn.pv = {mplsfix::video(0x1011, 6, 1)};
    f.items[0].stn.pg = {graphics(0x1200, 0x90, "eng"), graphics(0x1201, 0x90, "fra")};
    f.items[0].stn.ig = {graphics(0x1400, 0x91, "eng")};
    f.ext = std::vector<mplsfix::ExtEntry>{{2, 1, mplsfix::stnTablesSS({ss})}};
    return f;
}

class IgCtlTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(MPLSCreate(), 0);
        ASSERT_EQ(UsrInitialize(), 0);
        ASSERT_EQ(UsrRegisterCallback(KeepStatus, &status_), 0);
        handle_.emplace();
        h()->peHandle = &pe_;
        h()->engineState = PBC_STATE_PLAYING;
        igdoubles::Reset();
    }
    void TearDown() override {
        handle_.reset();
        (void)UsrRemoveCallback(KeepStatus);
        (void)UsrUninitialize();
        EXPECT_EQ(MPLSDelete(), 0);
        leaks_.expectNothingLeft();
    }

    tagPBC_HANDLE* h() { return &**handle_; }
    static void Load(const mplsfix::File& f) { ASSERT_EQ(MPLSLoadFromBytes(1, mplsfix::mplsFile(f), {}), 0); }
    static void SetPsr(u32 n, u32 value) { ASSERT_EQ(PbcRegSetPSR(n, value), 0); }

    // The host's prohibited-operation events seen, each checked for its
    // parameters (both 0).
    size_t Prohibited() const {
        size_t n = 0;
        for (const ZEBU_STATUS_EVENT& e : status_) {
            if (e.type != USR_EVENT_PROHIBITED) continue;
            EXPECT_EQ(e.p1, 0u);
            EXPECT_EQ(e.p2, 0u);
            ++n;
        }
        return n;
    }

    std::vector<ZEBU_STATUS_EVENT> status_;
    LogCapture log_;

private:
    static i32 KeepStatus(ZEBU_STATUS_EVENT* e, void* self) {
        static_cast<std::vector<ZEBU_STATUS_EVENT>*>(self)->push_back(*e);
        return 0;
    }

    OsLeakCheck leaks_;
    std::optional<PlayCtrlHandle> handle_;
    int pe_ = 0;
};

}  // namespace igfix
