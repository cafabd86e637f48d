// The DVD-VR prefetcher's straight reading on the fixture discs: movie
// ranges of VR_MOVIE.VRO, stills and their audio parts of VR_STILL.VRO and
// additional audio of VR_AUDIO.VRO arrive as `dd` cuts them from the disc's
// tree, framed by begin of stream, timing information and end of stream;
// play types a stream does not have are refused.
#include <gtest/gtest.h>

#include "dr_vrm_test_support.h"

namespace {

using vrmtest::DataOf;
using vrmtest::InfoOf;
using vrmtest::JoinedData;
using vrmtest::Message;
using vrmtest::Request;
using vrmtest::Shape;
using vrmtest::Squeezed;

constexpr u32 kBufferSectors = 49152 / kVrmSectorBytes;

void ExpectContext(const std::vector<Message>& all, uintptr_t context) {
    for (const Message& m : all) EXPECT_EQ(m.m.context, drtest::AsContext(context));
}

class VrmPlay : public vrmtest::VrmReaderTest {};

TEST_F(VrmPlay, MovieRangesArriveAsTheVroHoldsThemLastSectorIncluded) {
    const auto& vob1 = layout_.vobs.at(0);
    const auto& vob2 = layout_.vobs.at(1);
    const u32 fileSectors = static_cast<u32>(layout_.files.at("VR_MOVIE.VRO") / kVrmSectorBytes);
    struct Row {
        const char* what;
        u32 first, last;
    };
    const Row rows[] = {
        {"VOB 1 whole", vob1.first, vob1.first + vob1.sectors - 1},
        {"one sector", 29, 29},
        // A buffer's budget ends one sector before the last one.
        {"a buffer and one sector", 100, 100 + kBufferSectors},
        {"two buffers exactly", 200, 200 + 2 * kBufferSectors - 1},
        {"VOB 2 to the file's end", vob2.first, fileSectors - 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const std::vector<Message> all = PlayToEnd(
            {.first = r.first, .extent = r.last, .startTime = vob1.startPtm, .endTime = vob1.endPtm});
        EXPECT_EQ(JoinedData(all), MovieBytes(r.first, r.last));
        const u32 sectors = r.last - r.first + 1;
        EXPECT_EQ(DataOf(all).size(), (sectors + kBufferSectors - 1) / kBufferSectors);
        EXPECT_EQ(Squeezed(Shape(all)), "BTDZ");
        ASSERT_EQ(InfoOf(all, kInfoTimingInformation).size(), 1u);
        const tagDR_TIMING_INFO t = InfoOf(all, kInfoTimingInformation)[0].timing();
        EXPECT_EQ(t.firstCode, 1u);
        EXPECT_EQ(t.secondCode, 1u) << "a new movie is a flush point";
        EXPECT_EQ(t.start, vob1.startPtm / 2);
        EXPECT_EQ(t.end, vob1.endPtm / 2);
        EXPECT_EQ(all.back().m.flushFlag, 1u);
        EXPECT_EQ(all.front().m.flushFlag, 0u);
        for (const Message& m : DataOf(all)) EXPECT_EQ(m.m.errorFlag, 0u);
        ExpectContext(all, 0x5A);
        EXPECT_TRUE(Errors().empty());
    }
}

// A movie that joins the previous one seamlessly is no flush point; the
// times are signed halves of the 64-bit PTMs, their low 32 bits kept.
TEST_F(VrmPlay, ASeamlessMovieIsNoFlushPointAndTimesAreSignedHalves) {
    struct Row {
        u32 gap;
        u64 start, end;
        u8 secondCode;
        u32 flush;
        u32 start45, end45;
    };
    const Row rows[] = {
        {0, 48003, 2300253, 1, 1, 24001, 1150126},
        {1, 48003, 2300253, 5, 0, 24001, 1150126},
        {1, 0x100000003ull, 0xFFFFFFFFFFFFFFFEull, 5, 0, 0x80000001u, 0xFFFFFFFFu},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.start);
        const std::vector<Message> all = PlayToEnd(
            {.first = 0, .extent = 28, .startTime = r.start, .endTime = r.end, .seamlessGap = r.gap}, 0x77);
        ASSERT_EQ(InfoOf(all, kInfoTimingInformation).size(), 1u);
        const tagDR_TIMING_INFO t = InfoOf(all, kInfoTimingInformation)[0].timing();
        EXPECT_EQ(t.secondCode, r.secondCode);
        EXPECT_EQ(t.start, r.start45);
        EXPECT_EQ(t.end, r.end45);
        EXPECT_EQ(all.back().m.endOfStream, 1u);
        EXPECT_EQ(all.back().m.flushFlag, r.flush);
        EXPECT_EQ(JoinedData(all), MovieBytes(0, 28));
        ExpectContext(all, 0x77);
    }
}

// A play type the stream does not have: one line, nothing sent.
TEST_F(VrmPlay, PlayTypesAStreamDoesNotHaveAreRefused) {
    struct Row {
        u32 stream, playType;
        const char* line;
    };
    const Row rows[] = {
        {0, 4, "*** ERROR: dataRetrieve() - Invalid main stream play type (4)!\n"},
        {1, 4, "*** ERROR: dataRetrieve() - Invalid secondary stream play type (4)!\n"},
        {1, 0, "*** ERROR: dataRetrieve() - Invalid secondary stream play type (0)!\n"},
        {1, 1, "*** ERROR: dataRetrieve() - Invalid secondary stream play type (1)!\n"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.line);
        const std::vector<Message> all =
            PlayToEnd({.stream = r.stream, .playType = r.playType, .extent = 10});
        EXPECT_TRUE(all.empty());
        EXPECT_TRUE(log_.contains(r.line)) << log_.text();
    }
    EXPECT_TRUE(Errors().empty());
}

// The pal disc: stills with their own audio and additional audio.
class VrmPlayPal : public vrmtest::VrmReaderTest {
protected:
    std::string DiscName() override { return "pal"; }
};

TEST_F(VrmPlayPal, StillsAndAudioPartsArriveWithTheirTiming) {
    const auto& s1 = layout_.stills.at(0);
    const auto& s2 = layout_.stills.at(1);
    const auto& s4 = layout_.stills.at(3);
    const auto& unit1 = layout_.units.at(0);
    struct Row {
        const char* what;
        u32 stream, playType;
        const char* file;
        u32 first, count;
        u32 start45, end45;  // the main stream's are fixed
    };
    const Row rows[] = {
        {"still 1's picture", 0, 1, "VR_STILL.VRO", s1.videoSector, s1.videoSectors, 0, 0xFFFFFFFF},
        {"still 4's picture", 0, 3, "VR_STILL.VRO", s4.videoSector, s4.videoSectors, 0, 0xFFFFFFFF},
        {"still 2's own audio", 1, 2, "VR_STILL.VRO", s2.videoSector + s2.videoSectors, s2.audioSectors, 450,
         90450},
        {"additional audio unit 1", 1, 3, "VR_AUDIO.VRO", unit1.sector, unit1.sectors, 450, 90450},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const std::vector<Message> all = PlayToEnd({.stream = r.stream,
                                                    .playType = r.playType,
                                                    .first = r.first,
                                                    .extent = r.count,
                                                    .startTime = 900,
                                                    .endTime = 180900});
        EXPECT_EQ(JoinedData(all), dvdvr_layout::Dd(Vro(r.file), r.first, r.first + r.count - 1));
        EXPECT_EQ(Squeezed(Shape(all)), "BTDZ");
        ASSERT_EQ(InfoOf(all, kInfoTimingInformation).size(), 1u);
        const tagDR_TIMING_INFO t = InfoOf(all, kInfoTimingInformation)[0].timing();
        EXPECT_EQ(t.firstCode, 2u);
        EXPECT_EQ(t.secondCode, 1u);
        EXPECT_EQ(t.start, r.start45);
        EXPECT_EQ(t.end, r.end45);
    }
    EXPECT_TRUE(Errors().empty());
}

// A count of 0 names no sector (first + count - 1 would be the one before).
TEST_F(VrmPlayPal, ACountOfZeroReadsNothing) {
    for (u32 stream : {0u, 1u}) {
        SCOPED_TRACE(stream);
        const std::vector<Message> all =
            PlayToEnd({.stream = stream, .playType = 2, .first = 0, .extent = 0});
        EXPECT_EQ(Shape(all), "BTZ");
    }
    EXPECT_TRUE(Errors().empty());
}

}  // namespace
