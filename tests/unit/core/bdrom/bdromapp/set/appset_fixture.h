// What the settings-and-queries tests share: the application's initialised
// flag set for the test (clear again afterwards), the stand-ins back to
// forwarding, the engine's log, playback control's handle with its
// registers, and the generated discs' index and playlist databases.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "appset_doubles.h"
#include "fixtures/bdmv_disc_databases.h"
#include "core/bdrom/bdromapp/bdromapp.h"
#include "core/bdrom/bdromapp/bdromapp_internal.h"
#include "recorders/log_capture.h"
#include "rigs/playctrl_handle_fixture.h"

namespace appsettest {

class AppSet : public ::testing::Test {
protected:
    void SetUp() override {
        Reset();
        Initialised(true);
    }
    void TearDown() override {
        Initialised(false);
        playctrl_.reset();
        databases_.reset();
        Reset();
    }

    static void Initialised(bool on) {
        __atomic_store_n(&bdromAppInitialized, on ? 1u : 0u, __ATOMIC_RELAXED);
    }

    void LoadIndex(const std::string& disc) { Databases().LoadIndex(disc); }
    void UnloadIndex() { Databases().UnloadIndex(); }
    void LoadPlaylist(const std::string& disc, unsigned long playlist) {
        Databases().LoadPlaylist(disc, playlist);
    }

    // Playback control's handle (stopped) and its registers.
    tagPBC_HANDLE& Engine() {
        if (!playctrl_) playctrl_.emplace();
        return **playctrl_;
    }
    void SetPsr(u32 n, u32 value) {
        (void)Engine();
        ASSERT_EQ(PbcRegSetPSR(n, value), 0) << "PSR " << n;
    }

    LogCapture log_;

private:
    BdmvDiscDatabases& Databases() {
        if (!databases_) databases_.emplace();
        return *databases_;
    }
    std::optional<PlayCtrlHandle> playctrl_;
    std::optional<BdmvDiscDatabases> databases_;
};

}  // namespace appsettest
