// What the stream-configuration tests share: a playback-control handle with
// the recording doubles in place of stream control, a playlist database
// loaded from playlist bytes, and the playback-control and host status
// events raised.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

#include "config_doubles.h"
#include "core/bdrom/mvplaylistdb/mvplaylistdb.h"
#include "core/bdrom/playctrl/playlist/pbc_plcontrol.h"
#include "core/bdrom/playctrl/registers/pbc_registers.h"
#include "recorders/log_capture.h"
#include "recorders/os_leak_check.h"
#include "rigs/playctrl_handle_fixture.h"
#include "fixtures/mpls_fixture.h"
#include "usrapi/usrapi.h"

namespace cfgfix {

using mplsfix::onSubPath;
using mplsfix::Stream;

// Raised playback-control events: the code and the word the data points to.
struct Event {
    u32 code;
    u32 value;
    bool operator==(const Event&) const = default;
};

// The playlist extension that holds the stereoscopic STN table.
inline mplsfix::ExtEntry StereoTables(const std::vector<mplsfix::SsTable>& tables) {
    return {2, 1, mplsfix::stnTablesSS(tables)};
}

// One play item with two PG streams and one IG stream. In the stereoscopic
// table the first PG stream (PID 0x1200, offset 3, flag b set) has a pair
// (0x1210 left, 0x1211 right, offset 4) and both alternative subtitle
// streams (top 0x1220 offset 5, bottom 0x1230 offset 6); the second (0x1201,
// offset 7) has none; the IG stream (0x1400, offset 8, B-B direction 0 and
// value 9) has a pair (0x1410, 0x1411, offset 10).
inline mplsfix::File StereoGraphicsFile(bool fixedOffsetDuringPopUp, u8 appFlags = 0) {
    using mplsfix::graphics;
    mplsfix::SsTable ss;
    ss.fixedOffset = fixedOffsetDuringPopUp;
    ss.video = {{mplsfix::video(0x1012, 6, 1), 1}};
    mplsfix::SsPg first{.offsetRef = 3, .flag = 1};
    first.ss = std::pair{graphics(0x1210, 0x90, "eng"), graphics(0x1211, 0x90, "eng")};
    first.ssRef = 4;
    first.top = graphics(0x1220, 0x90, "eng");
    first.topRef = 5;
    first.bottom = graphics(0x1230, 0x90, "eng");
    first.bottomRef = 6;
    ss.pg = {first, mplsfix::SsPg{.offsetRef = 7}};
    mplsfix::SsIg ig{.offsetRef = 8, .direction = 0, .value = 9};
    ig.ss = std::pair{graphics(0x1410, 0x91, "eng"), graphics(0x1411, 0x91, "eng")};
    ig.ssRef = 10;
    ss.ig = {ig};
    mplsfix::File f;
    f.app.flags = appFlags;
    f.items[0].stn.pv = {mplsfix::video(0x1011, 6, 1)};
    f.items[0].stn.pg = {graphics(0x1200, 0x90, "eng"), graphics(0x1201, 0x90, "fra")};
    f.items[0].stn.ig = {graphics(0x1400, 0x91, "eng")};
    f.ext = std::vector<mplsfix::ExtEntry>{StereoTables({ss})};
    return f;
}

inline constexpr u32 kPsrSubtitle = 2;
inline constexpr u32 kSubtitleOn = 1u << 31;
inline constexpr u32 kPsrStereoStatus = 22;
inline constexpr u32 kPsrDisplayCapability = 23;
inline constexpr u32 kPsrStereoCapability = 24;
inline constexpr u32 kStereoOutput = 1;

class ConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(MPLSCreate(), 0);
        ASSERT_EQ(UsrInitialize(), 0);
        ASSERT_EQ(UsrRegisterCallback(KeepStatus, &status_), 0);
        handle_.emplace();
        h()->peHandle = &pe_;
        h()->eventCallback = KeepEvent;
        h()->eventContext = &events_;
        h()->fullScreenMode = 1;
        cfgdoubles::Reset();
    }
    void TearDown() override {
        handle_.reset();
        (void)UsrRemoveCallback(KeepStatus);
        (void)UsrUninitialize();
        EXPECT_EQ(MPLSDelete(), 0);
        leaks_.expectNothingLeft();
    }

    tagPBC_HANDLE* h() { return &**handle_; }

    // Loads a playlist of these play items (and file settings).
    static void Load(mplsfix::File f) { ASSERT_EQ(MPLSLoadFromBytes(1, mplsfix::mplsFile(f), {}), 0); }
    static void LoadItems(std::vector<mplsfix::PlayItem> items, std::vector<mplsfix::SubPath> paths = {},
                          std::optional<std::vector<mplsfix::ExtEntry>> ext = std::nullopt) {
        mplsfix::File f;
        f.items = std::move(items);
        f.paths = std::move(paths);
        f.ext = std::move(ext);
        Load(f);
    }
    // One play item with this STN table.
    static void LoadStn(const mplsfix::Stn& stn, std::vector<mplsfix::SubPath> paths = {},
                        std::optional<std::vector<mplsfix::ExtEntry>> ext = std::nullopt) {
        mplsfix::PlayItem item;
        item.stn = stn;
        LoadItems({item}, std::move(paths), std::move(ext));
    }

    static void SetPsr(u32 n, u32 value) { ASSERT_EQ(PbcRegSetPSR(n, value), 0); }

    static std::vector<cfgdoubles::Call> Calls() { return cfgdoubles::Calls(); }
    static std::vector<cfgdoubles::Call> CallsOf(const char* name) { return cfgdoubles::CallsOf(name); }
    static std::vector<std::string> Names() { return cfgdoubles::Names(); }
    static cfgdoubles::Script& Script() { return cfgdoubles::Current(); }

    std::vector<Event> events_;
    std::vector<ZEBU_STATUS_EVENT> status_;
    LogCapture log_;

private:
    static void KeepEvent(void* self, u32 event, void* data) {
        static_cast<std::vector<Event>*>(self)->push_back(
            {event, data ? *static_cast<u32*>(data) : 0xFFFFFFFF});
    }
    static i32 KeepStatus(ZEBU_STATUS_EVENT* e, void* self) {
        static_cast<std::vector<ZEBU_STATUS_EVENT>*>(self)->push_back(*e);
        return 0;
    }

    OsLeakCheck leaks_;
    std::optional<PlayCtrlHandle> handle_;
    int pe_ = 0;
};

}  // namespace cfgfix
