// Normal play through DRPlay on dvd.iso, checked against libdvdread's reading
// of the disc: for every cell of every title, what reaches the stream is the
// cell's sectors as the image holds them, with one VOBU-information message per
// NAV pack of the VOBU address map and one timing message, and the drive
// reads nothing outside the cell.
#include <gtest/gtest.h>

#include <algorithm>

#include "oracles/dr_dvd_nav_oracle.h"
#include "dr_dvd_test_support.h"
#include "util/env.h"

namespace {

using dvdtest::Cell;
using dvdtest::DataOf;
using dvdtest::DvdIso;
using dvdtest::Image;
using dvdtest::InfoOf;
using dvdtest::Message;
using dvdtest::PlayedCell;

class CellWalk : public dvdtest::DvdReaderTest {};

// The timing information the first NAV pack of a command gives.
tagDR_TIMING_INFO ExpectedTiming(Image& image, u32 navPack, bool lastCell, u8 secondCode) {
    const dvdtest::NavOracle nav = dvdtest::ReadNav(image.sector(navPack));
    tagDR_TIMING_INFO t{};
    t.type = 2;
    t.firstCode = 1;
    t.secondCode = secondCode;
    t.start = std::min(nav.dsi.dsi_gi.nv_pck_scr / 2, nav.pci.pci_gi.vobu_s_ptm / 2);
    const u32 videoEnd = nav.dsi.sml_pbi.vob_v_e_e_ptm / 2;
    t.end = lastCell && videoEnd >= t.start ? videoEnd : 0xFFFFFFFF;
    return t;
}

void ExpectTiming(const tagDR_TIMING_INFO& got, const tagDR_TIMING_INFO& want) {
    EXPECT_EQ(got.type, want.type);
    EXPECT_EQ(got.firstCode, want.firstCode);
    EXPECT_EQ(got.secondCode, want.secondCode);
    EXPECT_EQ(got.start, want.start);
    EXPECT_EQ(got.end, want.end);
}

TEST_F(CellWalk, EveryCellOfEveryTitleIsReadVobuByVobuFromTheAddressMap) {
    Image image(DvdIso());
    const std::vector<PlayedCell> cells = dvdtest::TitleCells(DvdIso());
    ASSERT_GE(cells.size(), 4u);
    bool sawVideoEnd = false;
    for (size_t index = 0; index < cells.size(); ++index) {
        const PlayedCell& p = cells[index];
        SCOPED_TRACE(::testing::Message() << "cell " << p.cell.first << ".." << p.cell.last);
        ASSERT_FALSE(p.vobuStarts.empty());
        ASSERT_EQ(p.vobuStarts.front(), p.cell.first) << "a cell starts with its first VOBU";
        const u32 cellFlag = index % 2 ? 0x40 : 0;
        DriveClearReadLog();
        const std::vector<Message> all = PlayToEnd(
            {p.cell.first, p.cell.last, p.cell.lastVobuStart, 2, 0, cellFlag, p.lastOfPgc ? 1u : 0u});

        EXPECT_EQ(dvdtest::JoinedData(all), image.sectors(p.cell.first, p.cell.last));
        // The data are the cell's sectors, so its NAV packs are those of the image.
        EXPECT_EQ(image.navPacks(p.cell.first, p.cell.last), p.vobuStarts);
        EXPECT_TRUE(dvdtest::ReadsOutside(p.cell.first, p.cell.last).empty());

        const std::vector<Message> vobus = InfoOf(all, kInfoVobuInformation);
        ASSERT_EQ(vobus.size(), p.vobuStarts.size());
        const u32 firstNumber = vobus[0].vobu().vobuNumber;
        for (u32 i = 0; i < vobus.size(); ++i) {
            const tagDR_VOBU_INFO v = vobus[i].vobu();
            EXPECT_EQ(v.kind, 3u);
            EXPECT_EQ(v.vobuNumber, firstNumber + i);
            EXPECT_EQ(v.cellFlag, cellFlag);
            EXPECT_EQ(vobus[i].m.vobuNumber, firstNumber + i + 1) << "the counter after the NAV pack";
            EXPECT_EQ(vobus[i].m.context, drtest::AsContext(0x5A)) << "the command's context";
        }

        const std::vector<Message> timings = InfoOf(all, kInfoTimingInformation);
        ASSERT_EQ(timings.size(), 1u);
        EXPECT_EQ(timings[0].m.context, nullptr);
        const tagDR_TIMING_INFO want = ExpectedTiming(image, p.cell.first, p.lastOfPgc, 1);
        ExpectTiming(timings[0].timing(), want);
        sawVideoEnd |= want.end != 0xFFFFFFFF;
        ASSERT_FALSE(all.empty());
        EXPECT_EQ(all[0].infoKind(), kInfoTimingInformation) << "timing before everything else";

        const std::vector<Message> data = DataOf(all);
        ASSERT_FALSE(data.empty());
        for (size_t i = 0; i < data.size(); ++i) {
            const cPEStreamMessage& m = data[i].m;
            EXPECT_EQ(m.beginOfStream, i == 0 ? 1u : 0u);
            EXPECT_EQ(m.flushFlag, i == 0 ? 1u : 0u);
            EXPECT_EQ(m.endOfStream, i + 1 == data.size() ? 1u : 0u);
            EXPECT_EQ(m.trickFlag, 0u);
            EXPECT_EQ(m.errorFlag, 0u);
            EXPECT_EQ(m.context, drtest::AsContext(0x5A));
            EXPECT_EQ(m.cellFlag, cellFlag);
        }
    }
    EXPECT_TRUE(sawVideoEnd) << "some last cell carries its VOB's video end";
}

// A seamless continuation (mode 1) is no flush point: the timing says 5 and
// no data message carries the flush flag; raw reading (kind 1) sends the
// range as it is, without NAV-pack messages.
TEST_F(CellWalk, SeamlessAndRawCommands) {
    Image image(DvdIso());
    const PlayedCell p = dvdtest::TitleCells(DvdIso()).front();
    std::vector<Message> all = PlayToEnd({p.cell.first, p.cell.last, p.cell.lastVobuStart, 2, 1});
    const std::vector<Message> timings = InfoOf(all, kInfoTimingInformation);
    ASSERT_EQ(timings.size(), 1u);
    EXPECT_EQ(timings[0].timing().secondCode, 5);
    for (const Message& m : DataOf(all)) EXPECT_EQ(m.m.flushFlag, 0u);
    EXPECT_EQ(dvdtest::JoinedData(all), image.sectors(p.cell.first, p.cell.last));

    // From the middle of a VOBU, so that NAV-pack handling would drop sectors.
    const u32 first = p.cell.first + 3;
    all = PlayToEnd({first, p.cell.last, 0, 1});
    EXPECT_TRUE(InfoOf(all, kInfoVobuInformation).empty());
    EXPECT_TRUE(InfoOf(all, kInfoTimingInformation).empty());
    EXPECT_EQ(dvdtest::JoinedData(all), image.sectors(first, p.cell.last));
    EXPECT_FALSE(log_.contains("Dropping data"));
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.back().m.endOfStream, 1u);
}

// The status queries report the last NAV pack's cell and the play rate set.
TEST_F(CellWalk, CellPositionAndPlayRate) {
    const PlayedCell p = dvdtest::TitleCells(DvdIso()).back();
    (void)PlayToEnd({p.cell.first, p.cell.last, p.cell.lastVobuStart});
    uintptr_t position = 0;
    ASSERT_EQ(DRGetStatus(h_, DR_STREAM_0, DR_STAT_CELL_POSITION, &position), 0);
    EXPECT_EQ(position, static_cast<uintptr_t>(p.cell.vobId) << 16 | p.cell.cellId);

    uintptr_t rate = 0;
    ASSERT_EQ(DRGetStatus(h_, DR_STREAM_0, DR_STAT_PLAY_RATE, &rate), 0);
    EXPECT_EQ(rate, 20u);
    ASSERT_EQ(DRSetDVDSpeed(h_, 23, 2), 0);
    ASSERT_EQ(DRGetStatus(h_, DR_STREAM_0, DR_STAT_PLAY_RATE, &rate), 0);
    EXPECT_EQ(rate, 2u << 16 | 23u);
    ASSERT_EQ(DRStop(h_), 0);  // resets the parameters
    ASSERT_EQ(DRGetStatus(h_, DR_STREAM_0, DR_STAT_PLAY_RATE, &rate), 0);
    EXPECT_EQ(rate, 20u);
    ASSERT_EQ(DRGetStatus(h_, DR_STREAM_0, DR_STAT_CELL_POSITION, &position), 0);
    EXPECT_EQ(position, 0u);
}

// "ZEBU_DR_PRINTCLIPS" prints each command's range.
TEST_F(CellWalk, PrintClipsShowsTheCommand) {
    const PlayedCell p = dvdtest::TitleCells(DvdIso()).front();
    ASSERT_EQ(EnvSet("ZEBU_DR_PRINTCLIPS", "1"), 0);
    (void)PlayToEnd({p.cell.first, p.cell.last, p.cell.lastVobuStart});
    ASSERT_EQ(EnvUnset("ZEBU_DR_PRINTCLIPS"), 0);
    char range[160];
    std::snprintf(range, sizeof range, " FirstLBN:          0x%x\n", p.cell.first);
    EXPECT_TRUE(log_.contains(range)) << log_.text();
    std::snprintf(range, sizeof range, " LastLBN:           0x%x\n", p.cell.last);
    EXPECT_TRUE(log_.contains(range));
    std::snprintf(range, sizeof range, " trickLBN:          0x%x\n", p.cell.lastVobuStart);
    EXPECT_TRUE(log_.contains(range));
    std::snprintf(range, sizeof range, " NavPckLBN          0x%x\n", p.cell.first);
    EXPECT_TRUE(log_.contains(range));
    std::snprintf(range, sizeof range, " Read Size (packs): %u\n", p.cell.last - p.cell.lastVobuStart);
    EXPECT_TRUE(log_.contains(range));

    // Raw reading, even from the middle of a VOBU, has no NAV pack sector.
    log_.clear();
    ASSERT_EQ(EnvSet("ZEBU_DR_PRINTCLIPS", "1"), 0);
    (void)PlayToEnd({p.cell.first + 3, p.cell.last, 0, 1});
    ASSERT_EQ(EnvUnset("ZEBU_DR_PRINTCLIPS"), 0);
    EXPECT_TRUE(log_.contains(" NavPckLBN          0x0\n")) << log_.text();

    log_.clear();
    (void)PlayToEnd({p.cell.first, p.cell.last, p.cell.lastVobuStart});
    EXPECT_FALSE(log_.contains("FirstLBN"));
}

}  // namespace
