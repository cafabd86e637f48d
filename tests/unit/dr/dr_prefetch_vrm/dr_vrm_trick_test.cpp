// The DVD-VR prefetcher's VOBU-by-VOBU reading from the navigator's trick
// table on the ntsc disc: walks forward and backward with skip counts 0 to 2
// read exactly [VOBU start, start + first-reference byte] of their entries,
// a walk with no entry to start from sends no data and no end of stream, and
// entries past the file's end take the end-of-file path.
#include <gtest/gtest.h>

#include "dr_vrm_test_support.h"

namespace {

using vrmtest::DataOf;
using vrmtest::JoinedData;
using vrmtest::Message;
using vrmtest::Request;
using vrmtest::Shape;
using vrmtest::TrickTable;

class VrmTrick : public vrmtest::VrmReaderTest {
protected:
    // The entries a walk reads, each one data message.
    void ExpectEntries(const std::vector<Message>& all, const TrickTable& table,
                       const std::vector<u32>& want) {
        const std::vector<Message> data = DataOf(all);
        ASSERT_EQ(data.size(), want.size());
        for (size_t i = 0; i < want.size(); ++i) {
            SCOPED_TRACE(want[i]);
            const VRM_TRICK_ENTRY& e = table.entries.at(want[i]);
            EXPECT_EQ(data[i].bytes, MovieBytes(e.ulAddr, e.ulAddr + e.ucFirstRef));
        }
        EXPECT_EQ(Shape(all), "BT" + std::string(want.size(), 'D') + "Z");
    }
};

TEST_F(VrmTrick, WalksReadTheFirstReferenceOfEveryStepthEntry) {
    const std::vector<dvdvr_layout::Vobu> vobus = layout_.vobusOf(1);
    ASSERT_GE(vobus.size(), 30u);
    TrickTable table(vobus);
    const u32 n = static_cast<u32>(vobus.size());
    const auto every = [&](u32 from, i32 step) {
        std::vector<u32> out;
        for (i64 i = from; i >= 0 && i < n; i += step) out.push_back(static_cast<u32>(i));
        return out;
    };
    struct Row {
        const char* what;
        u32 backward, skip, first, last;
        std::vector<u32> entries;
    };
    const Row rows[] = {
        {"forward from the first", 0, 0, vobus[0].sector, vobus[n - 1].sector, every(0, 1)},
        {"forward, skip 1, from between two entries", 0, 1, vobus[3].sector + 1, 0, every(4, 2)},
        {"forward, skip 2", 0, 2, vobus[10].sector, 0, every(10, 3)},
        {"backward from the last", 1, 0, 0, vobus[n - 1].sector + 5, every(n - 1, -1)},
        {"backward, skip 2, from between two entries", 1, 2, 0, vobus[21].sector - 1, every(20, -3)},
        {"backward, skip 1, from the first entry", 1, 1, 0, vobus[0].sector, {0}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const std::vector<Message> all = PlayToEnd({.first = r.first,
                                                    .extent = r.last,
                                                    .table = &table.table,
                                                    .trickRead = 1,
                                                    .backward = r.backward,
                                                    .skip = r.skip});
        ExpectEntries(all, table, r.entries);
    }
    EXPECT_TRUE(Errors().empty());
}

// No entry at or past the first sector (forward), or at or before the last
// (backward), and no table at all: nothing is read and no end of stream goes
// out, so the navigator moves on.
TEST_F(VrmTrick, AWalkWithNoEntryToStartFromSendsNothing) {
    TrickTable vob2(layout_.vobusOf(2));
    VRM_TRICK_TABLE noEntries{5, nullptr};
    struct Row {
        const char* what;
        VRM_TRICK_TABLE* table;
        u32 backward, first, last;
    };
    const Row rows[] = {
        {"forward past the last entry", &vob2.table, 0, layout_.vobs.at(2).first, 0},
        {"backward before the first entry", &vob2.table, 1, 0, layout_.vobs.at(1).first - 1},
        {"no table", nullptr, 0, 0, 100},
        {"a count without entries", &noEntries, 0, 0, 100},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const std::vector<Message> all = PlayToEnd(
            {.first = r.first, .extent = r.last, .table = r.table, .trickRead = 1, .backward = r.backward});
        EXPECT_EQ(Shape(all), "BT");
    }
    EXPECT_TRUE(Errors().empty());
}

// An entry past the file's end reads nothing: its range fails (read error,
// range error, an error message with the flush point) and the walk goes on;
// an entry across the end sends what the file holds. The next data message
// carries the error flag, and the end of stream no longer flushes.
TEST_F(VrmTrick, EntriesPastTheFileEndTakeTheEndOfFilePath) {
    const u32 fileSectors = static_cast<u32>(layout_.files.at("VR_MOVIE.VRO") / kVrmSectorBytes);
    std::vector<VRM_TRICK_ENTRY> entries = {{5, 100}, {5, fileSectors + 10}, {12, fileSectors - 4}, {3, 300}};
    VRM_TRICK_TABLE table{static_cast<u16>(entries.size()), entries.data()};
    const std::vector<Message> all = PlayToEnd({.first = 0, .extent = 0, .table = &table, .trickRead = 1});
    EXPECT_EQ(Shape(all), "BTDEDEDZ");
    const std::vector<Message> data = DataOf(all);
    ASSERT_EQ(data.size(), 3u);
    EXPECT_EQ(data[0].bytes, MovieBytes(100, 105));
    EXPECT_EQ(data[1].bytes, MovieBytes(fileSectors - 4, fileSectors - 1));
    EXPECT_EQ(data[2].bytes, MovieBytes(300, 303));
    EXPECT_EQ(data[0].m.errorFlag, 0u);
    EXPECT_EQ(data[1].m.errorFlag, 1u);
    EXPECT_EQ(data[2].m.errorFlag, 1u);
    EXPECT_EQ(Errors(), (std::vector<intptr_t>{0, kVrmRangeFailed, 0, kVrmRangeFailed}));
    for (const Message& m : all) {
        if (m.m.errorFlag && !m.payloadSent()) {
            EXPECT_EQ(m.m.flushFlag, 1u);
        }
    }
    EXPECT_EQ(all.back().m.flushFlag, 0u);
    EXPECT_TRUE(log_.contains("EOF reached unexpectedly"));
}

}  // namespace
