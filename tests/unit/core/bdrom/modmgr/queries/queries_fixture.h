// What the module manager query tests share: a published module-manager
// handle over a playback-control handle with its register file, the
// generated discs' databases loaded from their files' bytes, and the
// scripted doubles back to forwarding after each test.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "fixtures/bdmv_disc_databases.h"
#include "core/bdrom/indexdb/indexdb.h"
#include "core/bdrom/modmgr/manager/modmgr.h"
#include "core/bdrom/mvplaylistdb/mvplaylistdb.h"
#include "core/bdrom/playctrl/registers/pbc_registers.h"
#include "recorders/log_capture.h"
#include "rigs/modmgr_handle_fixture.h"
#include "rigs/playctrl_handle_fixture.h"
#include "queries_doubles.h"

namespace queriestest {

class Queries : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override {
        modmgr_.reset();
        playctrl_.reset();
        databases_.reset();
        Reset();
    }

    // The module manager with a title of `titleType` in `state`; its
    // engine handle is `peHandle`.
    tagMODMGR_HANDLE& Manager(u32 titleType = MODMGR_TITLE_NONE, u32 state = MODMGR_STATE_TITLE_ACTIVE,
                              void* peHandle = nullptr) {
        modmgr_.emplace(titleType, state, peHandle);
        return **modmgr_;
    }
    void NoManager() { modmgr_.reset(); }

    // Playback control's handle and registers (stopped until a test says
    // otherwise).
    tagPBC_HANDLE& Engine() {
        if (!playctrl_) playctrl_.emplace();
        return **playctrl_;
    }
    // Playback control playing: its stream counts answer only then.
    void Playing() { Engine().engineState = PBC_STATE_PLAYING; }

public:
    void SetPsr(u32 n, u32 value) {
        (void)Engine();
        ASSERT_EQ(PbcRegSetPSR(n, value), 0) << "PSR " << n;
    }

protected:
    void LoadIndex(const std::string& disc) { Databases().LoadIndex(disc); }
    void LoadPlaylist(const std::string& disc, unsigned long playlist) {
        Databases().LoadPlaylist(disc, playlist);
    }

    LogCapture log_;

private:
    std::optional<ModMgrHandle> modmgr_;
    std::optional<PlayCtrlHandle> playctrl_;
    BdmvDiscDatabases& Databases() {
        if (!databases_) databases_.emplace();
        return *databases_;
    }
    std::optional<BdmvDiscDatabases> databases_;
};

}  // namespace queriestest
