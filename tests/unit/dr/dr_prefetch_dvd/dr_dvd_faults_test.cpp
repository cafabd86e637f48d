// The DVD prefetcher when the disc or the command is not what normal play
// expects: a cell that does not start on a NAV pack, a trick sector past the
// cell, failed reads in raw and NAV-driven reading, a pack without its start
// code, and pool buffers smaller than a VOBU.
#include <gtest/gtest.h>

#include "dr_dvd_test_support.h"

namespace {

using dvdtest::Cell;
using dvdtest::DataOf;
using dvdtest::DvdIso;
using dvdtest::Image;
using dvdtest::InfoOf;
using dvdtest::JoinedData;
using dvdtest::Message;
using dvdtest::PlayedCell;

// The cell of dvd.iso with the most VOBUs, whose first VOBU is longer than a
// pool buffer.
PlayedCell LongCell() {
    PlayedCell best{};
    for (const PlayedCell& p : dvdtest::TitleCells(DvdIso()))
        if (p.vobuStarts.size() >= 3 && p.vobuStarts[1] - p.vobuStarts[0] > 48) best = p;
    EXPECT_NE(best.cell.last, 0u) << "dvd.iso has a cell of three VOBUs, the first longer than 48 sectors";
    return best;
}

class DvdFaults : public dvdtest::DvdReaderTest {
protected:
    std::vector<intptr_t> Errors() const { return events_.of(DR_EVENT_ERROR); }
};

TEST_F(DvdFaults, ACellThatDoesNotStartOnANavPackDropsTheLeadingSectors) {
    const PlayedCell p = LongCell();
    Image image(DvdIso());
    const u32 first = p.vobuStarts[0] + 3;
    const std::vector<Message> all = PlayToEnd({first, p.cell.last, p.cell.lastVobuStart});
    EXPECT_TRUE(log_.contains("\n\nDR Read does not start on VOBU boundary.  Dropping data!!\n\n"));
    EXPECT_EQ(JoinedData(all), image.sectors(p.vobuStarts[1], p.cell.last));
    EXPECT_EQ(InfoOf(all, kInfoVobuInformation).size(), p.vobuStarts.size() - 1);
    EXPECT_TRUE(dvdtest::ReadsOutside(first, p.cell.last).empty());
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.back().m.endOfStream, 1u);
}

TEST_F(DvdFaults, ARangeWithoutANavPackIsDroppedWholeAndEnds) {
    const PlayedCell p = LongCell();
    const u32 first = p.vobuStarts[0] + 1;
    const u32 last = p.vobuStarts[1] - 1;
    const std::vector<Message> all = PlayToEnd({first, last, first});
    EXPECT_TRUE(log_.contains("Dropping data!!"));
    const std::vector<Message> data = DataOf(all);
    ASSERT_EQ(data.size(), 1u);
    EXPECT_TRUE(data[0].bytes.empty());
    EXPECT_EQ(data[0].m.endOfStream, 1u);
    EXPECT_TRUE(InfoOf(all, kInfoTimingInformation).empty());
}

// Mode 2 resumes at the trick sector; one past the last sector is an error
// and the cell is read from its first sector.
TEST_F(DvdFaults, ResumeAtTheTrickSectorOrFromTheFirstWhenItLiesPastTheCell) {
    const PlayedCell p = LongCell();
    Image image(DvdIso());
    std::vector<Message> all = PlayToEnd({p.cell.first, p.cell.last, p.vobuStarts[1], 2, 2});
    EXPECT_EQ(JoinedData(all), image.sectors(p.vobuStarts[1], p.cell.last));

    all = PlayToEnd({p.cell.first, p.cell.last, p.cell.last + 1, 2, 2});
    char line[96];
    std::snprintf(line, sizeof line, " - **** ERROR: ulBegin (0x%08x) > ulEnd (0x%08x)\n", p.cell.last + 1,
                  p.cell.last);
    EXPECT_TRUE(log_.contains(line)) << log_.text();
    EXPECT_EQ(JoinedData(all), image.sectors(p.cell.first, p.cell.last));
}

// Raw reading skips a chunk that fails and goes on; a command whose last chunk
// failed marks the next command's first data message.
TEST_F(DvdFaults, RawReadingSkipsAFailedChunk) {
    const PlayedCell p = LongCell();
    Image image(DvdIso());
    const u32 chunk = 49152 / kDvdSectorBytes;  // raw reading reads a whole buffer at once
    const u32 failed = p.cell.first + chunk;
    ASSERT_EQ(DriveFailSectors(failed + 5, 1), DRIVE_OK);
    std::vector<Message> all = PlayToEnd({p.cell.first, p.cell.last, 0, 1});
    std::vector<u8> want = image.sectors(p.cell.first, failed - 1);
    const std::vector<u8> after = image.sectors(failed + chunk, p.cell.last);
    want.insert(want.end(), after.begin(), after.end());
    EXPECT_EQ(JoinedData(all), want);
    EXPECT_EQ(Errors(), (std::vector<intptr_t>{0}));
    char line[64];
    std::snprintf(line, sizeof line, "\nLoaderSectorReadAV Error, sector = %x\n\n", failed);
    EXPECT_TRUE(log_.contains(line)) << log_.text();
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.back().m.endOfStream, 1u);

    all = PlayToEnd({p.cell.first, p.cell.last, 0, 1});
    for (const Message& m : DataOf(all)) EXPECT_EQ(m.m.errorFlag, 0u) << "the failed chunk was not the last";

    DriveClearFaults();
    ASSERT_EQ(DriveFailSectors(p.cell.last, 1), DRIVE_OK);
    (void)PlayToEnd({p.cell.first, p.cell.last, 0, 1});
    DriveClearFaults();
    all = PlayToEnd({p.cell.first, p.cell.last, 0, 1});
    const std::vector<Message> data = DataOf(all);
    ASSERT_GE(data.size(), 2u);
    EXPECT_EQ(data[0].m.errorFlag, 1u);
    EXPECT_EQ(data[1].m.errorFlag, 0u);
}

// In NAV-driven reading a failed read ends the command after sending what it
// holds; the error event goes out with data 0 and the next data message
// carries the error flag.
TEST_F(DvdFaults, AFailedReadEndsTheCommandAndFlagsTheNextDataMessage) {
    const PlayedCell p = LongCell();
    Image image(DvdIso());
    ASSERT_EQ(DriveFailSectors(p.vobuStarts[1] + 2, 1), DRIVE_OK);
    std::vector<Message> all = PlayToEnd({p.cell.first, p.cell.last, p.cell.lastVobuStart});
    EXPECT_EQ(Errors(), (std::vector<intptr_t>{0}));
    const std::vector<u8> got = JoinedData(all);
    EXPECT_EQ(got, image.sectors(p.cell.first, p.vobuStarts[1] - 1));
    for (const Message& m : DataOf(all)) EXPECT_EQ(m.m.endOfStream, 0u) << "the cell was not read to its end";
    EXPECT_TRUE(dvdtest::ReadsOutside(p.cell.first, p.cell.last).empty());

    DriveClearFaults();
    all = PlayToEnd({p.cell.first, p.cell.last, p.cell.lastVobuStart});
    const std::vector<Message> data = DataOf(all);
    ASSERT_GE(data.size(), 2u);
    EXPECT_EQ(data[0].m.errorFlag, 1u);
    EXPECT_EQ(data[1].m.errorFlag, 0u);
    EXPECT_EQ(JoinedData(all), image.sectors(p.cell.first, p.cell.last));
}

// A pool buffer filled in the middle of a VOBU goes out without end of stream
// and the next one goes on at the following sector.
class SmallBuffers : public dvdtest::DvdReaderTest {
protected:
    SmallBuffers() { bufferBytes_ = 5 * kDvdSectorBytes; }
};

TEST_F(SmallBuffers, AFullBufferInTheMiddleOfAVobuIsSentAndReadingGoesOn) {
    const PlayedCell p = LongCell();
    Image image(DvdIso());
    const std::vector<Message> all = PlayToEnd({p.cell.first, p.cell.last, p.cell.lastVobuStart});
    const std::vector<Message> data = DataOf(all);
    const u32 sectors = p.cell.last - p.cell.first + 1;
    ASSERT_EQ(data.size(), (sectors + 4) / 5);
    for (size_t i = 0; i < data.size(); ++i) {
        SCOPED_TRACE(i);
        const u32 from = p.cell.first + static_cast<u32>(i) * 5;
        EXPECT_EQ(data[i].bytes, image.sectors(from, std::min(from + 4, p.cell.last)));
        EXPECT_EQ(data[i].m.endOfStream, i + 1 == data.size() ? 1u : 0u);
    }
}

// A disc of one file: a cell's sectors with the pack start code of its second
// NAV pack overwritten.
class BrokenPack : public dvdtest::DvdReaderTest {
protected:
    std::string Disc() override {
        const PlayedCell p = LongCell();
        cell_ = p;
        std::vector<u8> bytes = Image(DvdIso()).sectors(p.cell.first, p.cell.last);
        broken_ = p.vobuStarts[1] - p.cell.first;
        bytes[static_cast<size_t>(broken_) * kDvdSectorBytes + 3] = 0;
        TempRoot::Write(Beside("disc/CELL.VOB"), bytes);
        return Beside("disc");
    }
    PlayedCell cell_{};
    u32 broken_ = 0;
};

TEST_F(BrokenPack, APackWithoutItsStartCodeIsAReadError) {
    const u32 first = DRIVE_TREE_FIRST_SECTOR;
    const u32 last = first + cell_.cell.last - cell_.cell.first;
    std::vector<u8> want = Image(DvdIso()).sectors(cell_.cell.first, cell_.vobuStarts[1] - 1);
    const std::vector<Message> all = PlayToEnd({first, last, first});
    EXPECT_TRUE(log_.contains("LoaderFileRead: bad data read from disk."));
    char line[64];
    std::snprintf(line, sizeof line, "\nLoaderSectorReadAV Error, sector = %x\n\n", first + broken_);
    EXPECT_TRUE(log_.contains(line)) << log_.text();
    EXPECT_EQ(events_.of(DR_EVENT_ERROR), (std::vector<intptr_t>{0}));
    EXPECT_EQ(JoinedData(all), want);
}

}  // namespace
