// Every playlist of the generated discs played item by item on stream 0
// delivers the source packets that libbluray's bd_splice writes for the same
// playlist: for each item, its packets less the first and last aligned unit
// (where the two readers may choose their first and last unit differently)
// stand in bd_splice's output in order, with nothing else between them but
// edge units; libbluray's blanking of packets past an item's end aside.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/bdrom/mvplaylistdb/mvplaylistdb.h"
#include "rigs/bdrom_reader_rig.h"
#include "oracles/outside_programs.h"
#include "runtime/temp_root.h"

namespace {

using bdromtest::Command;
using bdromtest::JoinedData;

// The trees of the fixtures that carry no AACS folder, with a stream file
// for every clip their playlists name (big/'s three-hour clip has none).
const char* const kTrees[] = {"hdmv",  "v0100",  "v0240",  "damaged",   "bdj",
                              "angle", "stereo", "textst", "bdrom_play"};

constexpr size_t kUnitPackets = kAlignedUnitBytes / kSourcePacketBytes;

// One source packet of the reader's against bd_splice's: the same, or
// blanked by libbluray, which turns the packets of an elementary stream that
// lie past the item's OUT time into null packets (PID 0x1FFF).
bool SamePacket(const u8* read, const u8* splice) {
    if (std::memcmp(read, splice, kSourcePacketBytes) == 0) return true;
    const bool blanked = (splice[5] & 0x1F) == 0x1F && splice[6] == 0xFF;
    return blanked && std::memcmp(read, splice, 5) == 0 &&
           std::memcmp(read + 7, splice + 7, kSourcePacketBytes - 7) == 0;
}

class SpliceOfPlaylists : public bdromtest::BdromReaderTest,
                          public ::testing::WithParamInterface<const char*> {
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
        EXPECT_EQ(MPLSLoad(playlist, "/mnt/cdrom/BDMV/PLAYLIST/", "/mnt/cdrom/BDMV/BACKUP/PLAYLIST/"), 0)
            << playlist;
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
        const std::string said = outside::Run(
            "bd_splice -p " + std::to_string(playlist) + " '" + Tree() + "' '" + out + "' 2>&1", &status);
        // bd_splice splices chapters: a playlist without any it cannot splice.
        if (said.find("> chapter count 0") != std::string::npos) continue;
        ASSERT_EQ(status, 0) << said;
        const std::vector<u8> splice = TempRoot::Read(out);
        ASSERT_FALSE(splice.empty());

        const size_t splicePackets = splice.size() / kSourcePacketBytes;
        size_t cursor = 0;  // in packets of bd_splice's output
        for (const Command& item : Items(playlist)) {
            SCOPED_TRACE("clip " + std::to_string(item.clip));
            const std::vector<u8> read = JoinedData(PlayToEnd(item));
            ASSERT_EQ(read.size() % kSourcePacketBytes, 0u);
            const size_t packets = read.size() / kSourcePacketBytes;
            if (packets <= 2 * kUnitPackets) continue;
            const size_t inner = packets - 2 * kUnitPackets;
            // The item's packets less its edge units, where they stand in
            // bd_splice's output: at most two edge units after the cursor.
            size_t found = splicePackets;
            for (size_t at = cursor; at <= cursor + 2 * kUnitPackets && at + inner <= splicePackets; ++at) {
                bool same = true;
                for (size_t i = 0; i < inner && same; ++i)
                    same = SamePacket(&read[(kUnitPackets + i) * kSourcePacketBytes],
                                      &splice[(at + i) * kSourcePacketBytes]);
                if (same) {
                    found = at;
                    break;
                }
            }
            ASSERT_NE(found, splicePackets) << "the item's packets do not follow in bd_splice's output";
            cursor = found + inner;
        }
        EXPECT_LE(splicePackets - cursor, size_t{kUnitPackets})
            << "bd_splice wrote more than an edge unit past the last item";
    }
}

INSTANTIATE_TEST_SUITE_P(Discs, SpliceOfPlaylists, ::testing::ValuesIn(kTrees));

}  // namespace
