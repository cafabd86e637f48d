// The DVD-VR prefetcher when the disc fails it: sectors of VR_MOVIE.VRO that
// the drive cannot read, a tree disc whose VRO file was cut short, and a
// sector without its pack start code. Each failed read raises the error
// event with 0, each failed range with -8 and an error message; what was read
// before goes out, and the next data message carries the error flag.
#include <gtest/gtest.h>

#include "dr_vrm_test_support.h"
#include "runtime/temp_root.h"

namespace {

using vrmtest::DataOf;
using vrmtest::JoinedData;
using vrmtest::Message;
using vrmtest::Shape;
using vrmtest::TrickTable;

constexpr u32 kBufferSectors = 49152 / kVrmSectorBytes;
const std::vector<intptr_t> kOneFailedRange = {0, kVrmRangeFailed};

class VrmFaults : public vrmtest::VrmReaderTest {};

// The second buffer of the range fails: the first goes out, the range ends
// with its error message, and the end of stream no longer flushes.
TEST_F(VrmFaults, FailedSectorsEndTheRangeAndFlagTheNextData) {
    const u32 file = FirstSectorOf(kVrmMovieFile);
    ASSERT_EQ(DriveFailSectors(file + 100 + kBufferSectors + 6, 1), DRIVE_OK);
    std::vector<Message> all = PlayToEnd({.first = 100, .extent = 199});
    EXPECT_EQ(Shape(all), "BTDEZ");
    EXPECT_EQ(JoinedData(all), MovieBytes(100, 100 + kBufferSectors - 1));
    EXPECT_EQ(Errors(), kOneFailedRange);
    EXPECT_TRUE(log_.contains("Loader file read error - likely due to damaged content.")) << log_.text();
    EXPECT_TRUE(log_.contains("src/dr/dr_prefetch_vrm/dr_prefetch_vrm:")) << log_.text();
    EXPECT_EQ(all.back().m.flushFlag, 0u);

    DriveClearFaults();
    events_.clear();
    all = PlayToEnd({.first = 0, .extent = 2 * kBufferSectors - 1});
    const std::vector<Message> data = DataOf(all);
    ASSERT_EQ(data.size(), 2u);
    EXPECT_EQ(data[0].m.errorFlag, 1u) << "the previous range ended with a failed read";
    EXPECT_EQ(data[1].m.errorFlag, 0u);
    EXPECT_EQ(JoinedData(all), MovieBytes(0, 2 * kBufferSectors - 1));
    EXPECT_TRUE(Errors().empty());
}

// In a walk only the entry whose sectors fail is lost.
TEST_F(VrmFaults, AWalkGoesOnPastAFailedEntry) {
    TrickTable table(layout_.vobusOf(1));
    const VRM_TRICK_ENTRY bad = table.entries.at(2);
    ASSERT_EQ(DriveFailSectors(FirstSectorOf(kVrmMovieFile) + bad.ulAddr + 1, 1), DRIVE_OK);
    table.table.usCount = 5;
    const std::vector<Message> all =
        PlayToEnd({.first = 0, .extent = 0, .table = &table.table, .trickRead = 1});
    EXPECT_EQ(Shape(all), "BTDDEDDZ");
    const std::vector<Message> data = DataOf(all);
    ASSERT_EQ(data.size(), 4u);
    const u32 read[] = {0, 1, 3, 4};
    for (size_t i = 0; i < 4; ++i) {
        const VRM_TRICK_ENTRY& e = table.entries.at(read[i]);
        EXPECT_EQ(data[i].bytes, MovieBytes(e.ulAddr, e.ulAddr + e.ucFirstRef)) << read[i];
        EXPECT_EQ(data[i].m.errorFlag, read[i] == 3 ? 1u : 0u) << read[i];
    }
    EXPECT_EQ(Errors(), kOneFailedRange);
}

// A tree disc of the ntsc recording whose VR_MOVIE.VRO ends `cut` bytes in;
// with `broken`, that sector's pack start code is overwritten.
class VrmDamagedTree : public vrmtest::VrmReaderTest {
protected:
    static constexpr u32 kCutSector = 1000;
    static constexpr u32 kBrokenSector = 500;
    std::string Disc() override {
        std::vector<u8> movie =
            dvdvr_layout::Dd(dvdvr_layout::File("ntsc", "VR_MOVIE.VRO"), 0, kCutSector - 1);
        movie[static_cast<size_t>(kBrokenSector) * kVrmSectorBytes + 3] = 0xBB;
        for (const char* name : {"VR_MANGR.IFO", "VR_MANGR.BUP"})
            TempRoot::Write(root_.dir() + "/disc/DVD_RTAV/" + name,
                            dvdvr_layout::Dd(dvdvr_layout::File("ntsc", name), 0, 100));
        TempRoot::Write(root_.dir() + "/disc/DVD_RTAV/VR_MOVIE.VRO", movie);
        return root_.dir() + "/disc";
    }
    std::vector<u8> Cut(u32 first, u32 last) {
        return dvdvr_layout::Dd(root_.dir() + "/disc/DVD_RTAV/VR_MOVIE.VRO", first, last);
    }
};

TEST_F(VrmDamagedTree, AnEarlyEndSendsWhatTheFileHolds) {
    const std::vector<Message> all = PlayToEnd({.first = kCutSector - 10, .extent = kCutSector + 20});
    EXPECT_EQ(Shape(all), "BTDEZ");
    EXPECT_EQ(JoinedData(all), Cut(kCutSector - 10, kCutSector - 1));
    EXPECT_EQ(Errors(), kOneFailedRange);
    EXPECT_TRUE(log_.contains("EOF reached unexpectedly")) << log_.text();
}

// The read that holds the broken sector is not sent, and ends the range.
TEST_F(VrmDamagedTree, ASectorWithoutAPackStartIsNotSent) {
    const u32 first = kBrokenSector - kBufferSectors - 3;
    const std::vector<Message> all = PlayToEnd({.first = first, .extent = kBrokenSector + 40});
    EXPECT_EQ(Shape(all), "BTDEZ");
    EXPECT_EQ(JoinedData(all), Cut(first, first + kBufferSectors - 1));
    EXPECT_EQ(Errors(), kOneFailedRange);
    EXPECT_FALSE(log_.contains("EOF reached unexpectedly"));
}

}  // namespace
