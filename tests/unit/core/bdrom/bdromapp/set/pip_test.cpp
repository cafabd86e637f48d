// The picture-in-picture subtitle queries: the selectable streams counted up
// to the count or to the current stream, and the language of the n-th PiP
// subtitle stream that the current secondary video (PSR 14 bits 8-15) lists
// in the current play item (PSR 7).
#include <gtest/gtest.h>

#include <set>

#include "appset_fixture.h"

namespace appsettest {
namespace {

class PipTest : public AppSet {
protected:
    // Streams 1, 3 and 4 of five can be selected.
    static void Selectable() {
        Script("ModMgrIsPipPGTextSTSelectable", [](u32 k) {
            return std::set<u32>{1, 3, 4}.count(k) ? 1 : 0;
        });
    }
};

TEST_F(PipTest, CountsOnlySelectableStreams) {
    struct Row {
        u32 streams;
        u32 count;
    };
    for (const Row& row : {Row{0, 0}, Row{1, 1}, Row{2, 1}, Row{5, 3}}) {
        Reset();
        Selectable();
        Script("ModMgrGetNumberOfPipPGTextST", row.streams);
        EXPECT_EQ(BDROMAppGetNumberOfPipSubtitles(), row.count) << row.streams << " streams";
        EXPECT_EQ(CallsOf("ModMgrIsPipPGTextSTSelectable").size(), row.streams) << "each stream asked once";
    }
}

TEST_F(PipTest, CurrentStreamIsItsPositionAmongTheSelectableOnes) {
    struct Row {
        u32 current;
        u32 position;
    };
    for (const Row& row : {Row{0, 0}, Row{1, 1}, Row{3, 2}, Row{4, 3}}) {
        Reset();
        Selectable();
        Script("ModMgrGetCurrentPipPGTextST", row.current);
        EXPECT_EQ(BDROMAppGetCurrentPipSubtitleStream(), row.position) << "current " << row.current;
    }
}

class PipLanguageTest : public AppSet {
protected:
    void SetUp() override {
        AppSet::SetUp();
        // Two secondary video entries: the first lists PiP subtitle streams
        // 2 and 5, the second stream 7.
        entries_[0].number_of_PiP_PG_textST_ref_entries = 2;
        entries_[0].PiP_PG_textST_stream_id_ref[0] = 2;
        entries_[0].PiP_PG_textST_stream_id_ref[1] = 5;
        entries_[1].number_of_PiP_PG_textST_ref_entries = 1;
        entries_[1].PiP_PG_textST_stream_id_ref[0] = 7;
        item_.STN_table.number_of_secondary_video_stream_entries = 2;
        item_.STN_table.secondary_video = entries_;
        ScriptPlayItem(&item_);
        Script("ModMgrGetPGTextSTLanguageCode", [](u32 stream) { return 0x616100 + stream; });
        SetPsr(7, 0x10003);  // play item 3
    }
    tagSEC_VIDEO_ENTRY_db entries_[2]{};
    tagPLAYITEM_db item_{};
};

TEST_F(PipLanguageTest, LanguageOfTheNthStreamTheCurrentSecondaryVideoLists) {
    struct Row {
        u32 psr14;
        u32 n;
        u32 language;  // 0: none
    };
    const Row rows[] = {
        {0x0100, 0, 0x616102},
        {0x0100, 1, 0x616105},
        {0x0100, 2, 0},  // past entry 1's list
        {0x0200, 0, 0x616107},
        {0x0200, 1, 0},                 // entry 2's list holds one
        {0x0000, 0, 0},                 // no secondary video
        {0x0300, 0, 0},                 // past the entries
        {0xFF0201, 0x10000, 0x616107},  // only bits 8-15; n's low 16 bits
    };
    for (const Row& row : rows) {
        SetPsr(14, row.psr14);
        Reset();
        ScriptPlayItem(&item_);
        Script("ModMgrGetPGTextSTLanguageCode", [](u32 stream) { return 0x616100 + stream; });
        EXPECT_EQ(BDROMAppGetPipSubtitleLanguage(row.n), row.language)
            << std::hex << "PSR 14 " << row.psr14 << " n " << row.n;
        EXPECT_EQ(CallsOf("MPLSGetPlayItem"), std::vector<std::string>{"MPLSGetPlayItem(0x3)"});
        EXPECT_EQ(CallsOf("ModMgrGetPGTextSTLanguageCode").size(), row.language ? 1u : 0u);
    }
}

TEST_F(PipLanguageTest, APlayItemThatCannotBeFetchedGivesZeroWithItsLine) {
    SetPsr(14, 0x0100);
    ScriptPlayItem(nullptr);
    EXPECT_EQ(BDROMAppGetPipSubtitleLanguage(0), 0u);
    EXPECT_TRUE(log_.contains("BDROMAppGetPipSubtitleLanguage: failed to get playitem info!"));
    EXPECT_TRUE(CallsOf("ModMgrGetPGTextSTLanguageCode").empty());
}

}  // namespace
}  // namespace appsettest
