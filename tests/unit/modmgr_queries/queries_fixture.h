// What the module manager query tests share: a published module-manager
// handle over a playback-control handle with its register file, the
// generated discs' databases loaded from their files' bytes, and the
// scripted doubles back to forwarding after each test.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/bdrom/indexdb/indexdb.h"
#include "core/bdrom/modmgr/modmgr.h"
#include "core/bdrom/mvplaylistdb/mvplaylistdb.h"
#include "core/bdrom/playctrl/pbc_registers.h"
#include "log_capture.h"
#include "modmgr_handle_fixture.h"
#include "playctrl_handle_fixture.h"
#include "queries_doubles.h"

namespace queriestest {

inline std::vector<u8> DiscFile(const std::string& disc, const std::string& file) {
    const std::string path = std::string(METANAV_FIXTURES_DIR) + "/bdmv/" + disc + "/BDMV/" + file;
    std::ifstream in(path, std::ios::binary);
    std::vector<u8> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_FALSE(bytes.empty()) << path << " (made by the fixtures target)";
    return bytes;
}

class Queries : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override {
        modmgr_.reset();
        playctrl_.reset();
        if (indexLoaded_) {
            EXPECT_EQ(IndexDelete(), 0);
        }
        if (playlistLoaded_) {
            EXPECT_EQ(MPLSDelete(), 0);
        }
        indexLoaded_ = playlistLoaded_ = false;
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
    void LoadIndex(const std::string& disc) {
        const std::vector<u8> bytes = DiscFile(disc, "index.bdmv");
        ASSERT_EQ(IndexCreate(), 0);
        indexLoaded_ = true;
        ASSERT_EQ(IndexLoadFromBytes(std::span<const u8>(bytes), std::nullopt), 0) << disc;
    }
    void LoadPlaylist(const std::string& disc, unsigned long playlist) {
        char name[16];
        std::snprintf(name, sizeof name, "%05lu.mpls", playlist);
        const std::vector<u8> bytes = DiscFile(disc, std::string("PLAYLIST/") + name);
        ASSERT_EQ(MPLSCreate(), 0);
        playlistLoaded_ = true;
        ASSERT_EQ(MPLSLoadFromBytes(playlist, std::span<const u8>(bytes), {}), 0) << disc << " " << name;
    }

    LogCapture log_;

private:
    std::optional<ModMgrHandle> modmgr_;
    std::optional<PlayCtrlHandle> playctrl_;
    bool indexLoaded_ = false;
    bool playlistLoaded_ = false;
};

}  // namespace queriestest
