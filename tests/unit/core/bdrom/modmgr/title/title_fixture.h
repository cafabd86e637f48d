// What the title tests stand on: the index and movie objects of the
// generated disc hdmv_mini (First Playback and the Top Menu HDMV, titles 1
// and 2 HDMV movie and interactive, titles 3 and 4 BD-J "00005" movie and
// "00006" interactive), the real register file, a published module-manager
// handle, the recording stand-ins of title_doubles.h with the host's status
// events among their calls, and the engine's log.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/bdrom/indexdb/indexdb.h"
#include "core/bdrom/modmgr/manager/modmgr_internal.h"
#include "core/bdrom/movieobjdb/movieobjdb.h"
#include "core/bdrom/playctrl/registers/pbc_registers.h"
#include "recorders/log_capture.h"
#include "rigs/modmgr_handle_fixture.h"
#include "rigs/playctrl_handle_fixture.h"
#include "runtime/temp_root.h"
#include "title_doubles.h"
#include "usrapi/usrapi.h"
#include "util/env.h"

namespace titletest {

inline constexpr u32 kFirstPlaybackObject = 0;
inline constexpr u32 kTopMenuObject = 1;  // menu-call mask set
inline constexpr u32 kTitle1Object = 2;   // resume intention set
inline constexpr u32 kTitle2Object = 3;   // interactive
inline constexpr u32 kBDJTitle = 3;       // object "00005"
inline constexpr u32 kMovieObjectCount = 5;
inline constexpr u32 kTitleCount = 4;
inline constexpr const char* kBDJPath = "/mnt/cdrom/BDMV/BDJO/00005.bdjo";

// UOP mask with user operation k prohibited.
inline u64 Prohibit(u32 k) { return u64{1} << (63 - k); }

class TitleTest : public ::testing::Test {
protected:
    void SetUp() override {
        Reset();
        ASSERT_EQ(UsrInitialize(), 0);
        ASSERT_EQ(UsrRegisterCallback(&TitleTest::OnStatus, nullptr), 0);
        const std::string tree = std::string(METANAV_FIXTURES_DIR) + "/bdmv/hdmv_mini/BDMV/";
        const auto index = TempRoot::Read(tree + "index.bdmv");
        const auto objects = TempRoot::Read(tree + "MovieObject.bdmv");
        ASSERT_FALSE(index.empty()) << "hdmv_mini/ is not built (tools/fixtures/bdmv)";
        ASSERT_EQ(IndexCreate(), 0);
        ASSERT_EQ(IndexLoadFromBytes(std::span<const u8>(index), std::nullopt), 0);
        ASSERT_EQ(*IndexGetNumberOfTitles(), kTitleCount);
        ASSERT_EQ(MvObjCreate(), 0);
        ASSERT_EQ(MvObjLoadFromBytes(std::span<const u8>(objects), std::nullopt), 0);
        ASSERT_EQ(*MvObjGetNumberOfMvObjs(), kMovieObjectCount);
        ASSERT_EQ(PbcRegSetPSR(2, 0), 0);
    }
    void TearDown() override {
        EXPECT_EQ(MvObjDelete(), 0);
        EXPECT_EQ(IndexDelete(), 0);
        (void)UsrRemoveCallback(&TitleTest::OnStatus);
        (void)UsrUninitialize();
        (void)EnvUnset("MISAUTHORED");
        (void)EnvUnset("MemoryMode256MB");
        Reset();
    }

public:
    // The handle as a running title leaves it (current record filled).
    void Running(u32 title, u32 titleType, u32 objectRef) {
        mm->state = MODMGR_STATE_TITLE_ACTIVE;
        mm->titleType = titleType;
        mm->current = {.valid = 1,
                       .titleNumber = title,
                       .titleType = titleType,
                       .objectRef = {objectRef, 0},
                       .navCmdId = 0};
        ASSERT_EQ(PbcRegSetPSR(4, title), 0);
    }
    // An HDMV title suspended by a call.
    void Suspended(u32 title, u32 titleType, u32 objectRef, u32 info) {
        mm->suspended = {.valid = 1,
                         .titleNumber = title,
                         .titleType = titleType,
                         .objectRef = objectRef,
                         .suspendInfo = info};
    }
    void BDJOpen() {
        mm->bdjEnabled = 1;
        bdjModuleOpen = 1;
        bdj_handle = 1;
    }

protected:
    static i32 OnStatus(ZEBU_STATUS_EVENT* event, void*) {
        NoteStatus(event->type, static_cast<u32>(event->p1), static_cast<u32>(event->p2));
        return 0;
    }

    LogCapture log;
    PlayCtrlHandle pbc;
    ModMgrHandle mm{MODMGR_TITLE_NONE, MODMGR_STATE_CREATED, reinterpret_cast<void*>(0x1000)};
};

}  // namespace titletest
