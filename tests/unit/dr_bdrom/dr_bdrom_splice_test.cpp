// Every playlist of the generated discs played item by item on stream 0
// delivers the source packets that libbluray's bd_splice writes for the same
// playlist: for each item, its packets less the first and last aligned unit
// (where the two readers may choose their first and last unit differently)
// stand in bd_splice's output in order, with nothing else between them but
// edge units.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/bdrom/mvplaylistdb/mvplaylistdb.h"
#include "support/bdrom_reader_rig.h"
#include "support/outside_programs.h"
#include "support/temp_root.h"

namespace {

using bdromtest::Command;
using bdromtest::JoinedData;

// The trees of the fixtures that carry no AACS folder, with a stream file
// for every clip their playlists name (big/'s three-hour clip has none).
const char* const kTrees[] = {"hdmv", "v0100", "v0240", "damaged", "bdj", "angle", "stereo", "textst"};

class SpliceOfPlaylists : public bdromtest::BdromReaderTest, public ::testing::WithParamInterface<const char*> {
protected:
    std::string Tree() const override { return bdromtest::TreePath(GetParam()); }

    std::vector<u32> Playlists() const {
        std::vector<u32> out;
        for (const auto& e : std::filesystem::directory_iterator(Tree() + "/BDMV/PLAYLIST")) {
            const std::string name = e.path().filename().string();
            if (name.size() == 10 && name.substr(5) == ".mpls") out.push_back(std::stoul(name.substr(0, 5)));
        }
        std::sort(out.begin(), out.end());
        return out;
    }
    // The play items of a playlist as commands.
    std::vector<Command> Items(u32 playlist) {
        std::vector<Command> out;
        EXPECT_EQ(MPLSCreate(), 0);
        EXPECT_EQ(MPLSLoad(playlist, "/mnt/cdrom/BDMV/PLAYLIST/", "/mnt/cdrom/BDMV/BACKUP/PLAYLIST/"), 0) << playlist;
        u16 count = 0;
        EXPECT_EQ(MPLSGetNumberOfPlayItems(&count), 0);
        for (u16 i = 0; i < count; ++i) {
            tagPLAYITEM_db* item = nullptr;
            if (MPLSGetPlayItem(i, &item) != 0 || !item) {
                ADD_FAILURE() << "play item " << i;
                break;
            }
            const std::string clip(item->Clip_Information_file_name, 5);
            out.push_back({.clip = static_cast<u32>(std::stoul(clip)),
                           .in = item->IN_time,
                           .out = item->OUT_time,
                           .connection = i == 0 ? 1u : item->connection_condition,
                           .stcId = item->ref_to_STC_id});
        }
        EXPECT_EQ(MPLSDelete(), 0);
        return out;
    }
};

TEST_P(SpliceOfPlaylists, StreamZeroCarriesThePacketsOfBdSplice) {
    ASSERT_EQ(outside::Missing("bd_splice"), "");
    for (u32 playlist : Playlists()) {
        SCOPED_TRACE("playlist " + std::to_string(playlist));
        const std::string out = root_.dir() + "/" + std::to_string(playlist) + ".m2ts";
        int status = -1;
        outside::Run("bd_splice -p " + std::to_string(playlist) + " '" + Tree() + "' '" + out + "' 2>&1", &status);
        ASSERT_EQ(status, 0);
        const std::vector<u8> splice = TempRoot::Read(out);
        ASSERT_FALSE(splice.empty());

        size_t cursor = 0;
        for (const Command& item : Items(playlist)) {
            SCOPED_TRACE("clip " + std::to_string(item.clip));
            const std::vector<u8> read = JoinedData(PlayToEnd(item));
            ASSERT_EQ(read.size() % kSourcePacketBytes, 0u);
            if (read.size() <= 2 * kAlignedUnitBytes) continue;
            const auto inner = std::vector<u8>(read.begin() + kAlignedUnitBytes, read.end() - kAlignedUnitBytes);
            const auto at = std::search(splice.begin() + static_cast<std::ptrdiff_t>(cursor), splice.end(),
                                        std::boyer_moore_searcher(inner.begin(), inner.end()));
            ASSERT_NE(at, splice.end()) << "the item's packets are not in bd_splice's output";
            const size_t pos = static_cast<size_t>(at - splice.begin());
            EXPECT_EQ(pos % kSourcePacketBytes, 0u);
            EXPECT_LE(pos - cursor, 2u * kAlignedUnitBytes) << "only edge units lie between two items";
            cursor = pos + inner.size();
        }
        EXPECT_LE(splice.size() - cursor, u64{kAlignedUnitBytes}) << "bd_splice wrote more than an edge unit past the last item";
    }
}

INSTANTIATE_TEST_SUITE_P(Discs, SpliceOfPlaylists, ::testing::ValuesIn(kTrees));

}  // namespace
