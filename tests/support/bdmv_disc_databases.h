// The generated BD-ROM discs' files as bytes, and their index and playlist
// databases loaded from those bytes (no platform root needed), deleted again
// when the object goes.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/bdrom/indexdb/indexdb.h"
#include "core/bdrom/mvplaylistdb/mvplaylistdb.h"

// BDMV/<file> of the generated disc `disc`; empty (and a failure) when the
// fixtures target has not made it.
inline std::vector<u8> BdmvDiscFile(const std::string& disc, const std::string& file) {
    const std::string path = std::string(METANAV_FIXTURES_DIR) + "/bdmv/" + disc + "/BDMV/" + file;
    std::ifstream in(path, std::ios::binary);
    std::vector<u8> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_FALSE(bytes.empty()) << path << " (made by the fixtures target)";
    return bytes;
}

class BdmvDiscDatabases {
public:
    BdmvDiscDatabases() = default;
    ~BdmvDiscDatabases() {
        if (indexLoaded_) {
            EXPECT_EQ(IndexDelete(), 0);
        }
        if (playlistLoaded_) {
            EXPECT_EQ(MPLSDelete(), 0);
        }
    }
    BdmvDiscDatabases(const BdmvDiscDatabases&) = delete;
    BdmvDiscDatabases& operator=(const BdmvDiscDatabases&) = delete;

    void LoadIndex(const std::string& disc) {
        const std::vector<u8> bytes = BdmvDiscFile(disc, "index.bdmv");
        ASSERT_EQ(IndexCreate(), 0);
        indexLoaded_ = true;
        ASSERT_EQ(IndexLoadFromBytes(std::span<const u8>(bytes), std::nullopt), 0) << disc;
    }
    void UnloadIndex() {
        ASSERT_TRUE(indexLoaded_);
        indexLoaded_ = false;
        ASSERT_EQ(IndexDelete(), 0);
    }
    void LoadPlaylist(const std::string& disc, unsigned long playlist) {
        char name[16];
        std::snprintf(name, sizeof name, "%05lu.mpls", playlist);
        const std::vector<u8> bytes = BdmvDiscFile(disc, std::string("PLAYLIST/") + name);
        ASSERT_EQ(MPLSCreate(), 0);
        playlistLoaded_ = true;
        ASSERT_EQ(MPLSLoadFromBytes(playlist, std::span<const u8>(bytes), {}), 0) << disc << " " << name;
    }

private:
    bool indexLoaded_ = false;
    bool playlistLoaded_ = false;
};
