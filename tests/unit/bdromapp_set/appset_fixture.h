// What the settings-and-queries tests share: the application's initialised
// flag set for the test (clear again afterwards), the stand-ins back to
// forwarding, the engine's log, playback control's handle with its
// registers, and the generated discs' index and playlist
// databases loaded from their files' bytes.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "appset_doubles.h"
#include "core/bdrom/bdromapp/bdromapp.h"
#include "core/bdrom/bdromapp/bdromapp_internal.h"
#include "core/bdrom/indexdb/indexdb.h"
#include "core/bdrom/mvplaylistdb/mvplaylistdb.h"
#include "log_capture.h"
#include "playctrl_handle_fixture.h"

namespace appsettest {

// Reads index and playlist files from the fixtures directory and hands their bytes to the database
// loaders, with one flag for each database so that TearDown deletes just those that were created.
// Playback control's handle is made on first use, by Engine directly or through SetPsr, and is
// dropped before the databases are deleted. A missing or empty disc file is only a non-fatal
// failure here: the empty bytes still go on to the loader, whose own result is then checked.
inline std::vector<u8> DiscFile(const std::string& disc, const std::string& file) {
    const std::string path = std::string(METANAV_FIXTURES_DIR) + "/bdmv/" + disc + "/BDMV/" + file;
    std::ifstream in(path, std::ios::binary);
    std::vector<u8> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_FALSE(bytes.empty()) << path << " (made by the fixtures target)";
    return bytes;
}

class AppSet : public ::testing::Test {
protected:
    void SetUp() override {
        Reset();
        Initialised(true);
    }
    void TearDown() override {
        Initialised(false);
        playctrl_.reset();
        if (indexLoaded_) {
            EXPECT_EQ(IndexDelete(), 0);
        }
        if (playlistLoaded_) {
            EXPECT_EQ(MPLSDelete(), 0);
        }
        Reset();
    }

    static void Initialised(bool on) { __atomic_store_n(&bdromAppInitialized, on ? 1u : 0u, __ATOMIC_RELAXED); }

    void LoadIndex(const std::string& disc) {
        const std::vector<u8> bytes = DiscFile(disc, "index.bdmv");
        ASSERT_EQ(IndexCreate(), 0);
        // Set after the create and before the load, so that a load that fails still leaves
        // TearDown to delete the database.
        indexLoaded_ = true;
        ASSERT_EQ(IndexLoadFromBytes(std::span<const u8>(bytes), std::nullopt), 0) << disc;
    }
    void UnloadIndex() {
        ASSERT_TRUE(indexLoaded_);
        // Cleared before the delete, so that TearDown does not delete a second time even when this
        // one fails.
        indexLoaded_ = false;
        ASSERT_EQ(IndexDelete(), 0);
    }
    void LoadPlaylist(const std::string& disc, unsigned long playlist) {
        char name[16];
        // Padded with zeros to five digits: playlist 1 is read from PLAYLIST/00001.mpls.
        std::snprintf(name, sizeof name, "%05lu.mpls", playlist);
        const std::vector<u8> bytes = DiscFile(disc, std::string("PLAYLIST/") + name);
        ASSERT_EQ(MPLSCreate(), 0);
        playlistLoaded_ = true;
        ASSERT_EQ(MPLSLoadFromBytes(playlist, std::span<const u8>(bytes), {}), 0) << disc << " " << name;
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
    std::optional<PlayCtrlHandle> playctrl_;
    bool indexLoaded_ = false;
    bool playlistLoaded_ = false;
};

}  // namespace appsettest
