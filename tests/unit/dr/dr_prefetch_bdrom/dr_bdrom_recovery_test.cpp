// Recovery from read errors: the reader jumps ahead along the clip's entry
// points (1, 2, 4 ... 32 entries, back to 1 after a long good read) and ends
// with end of stream at the last entry or where no entry can be found. The
// disc is a small tree of the test's own: one synthetic clip with an entry
// point every pool buffer, so that every jump lands on a known byte.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "rigs/bdrom_reader_rig.h"
#include "fixtures/clpi_writer.h"
#include "util/env.h"

namespace {

using bdromtest::Command;
using bdromtest::Folded;
using bdromtest::JoinedData;
using bdromtest::Message;
using bdromtest::Shape;

constexpr u32 kClip = 50;
constexpr u32 kEntries = 100;
constexpr u32 kPacketsPerEntry = kBdromChunkBytes / kSourcePacketBytes;  // one pool buffer
constexpr u32 kPackets = kEntries * kPacketsPerEntry;
constexpr u32 kEntryPts = 0x1000;  // 45 kHz between entries

// Source packets numbered in their header, each with the sync byte.
std::vector<u8> SourcePackets(u32 count) {
    std::vector<u8> bytes(static_cast<size_t>(count) * kSourcePacketBytes, 0xFF);
    for (u32 i = 0; i < count; ++i) {
        u8* p = bytes.data() + static_cast<size_t>(i) * kSourcePacketBytes;
        p[0] = static_cast<u8>(i >> 24);
        p[1] = static_cast<u8>(i >> 16);
        p[2] = static_cast<u8>(i >> 8);
        p[3] = static_cast<u8>(i);
        p[4] = 0x47;
    }
    return bytes;
}

// The clip information: an entry point at the start of every pool buffer;
// with `secondStcAt` a second STC sequence starts at that entry, with
// `groupAt` a new coarse group (both with the second STC sequence).
clpi_writer::ClipSpec SyntheticClip(u32 secondStcAt = 0, u32 groupAt = 0) {
    if (!groupAt) groupAt = secondStcAt;
    clpi_writer::ClipSpec s;
    s.packets = kPackets;
    clpi_writer::EpMapSpec map;
    for (u32 i = 0; i < kEntries; ++i)
        map.points.emplace_back(0x10000 + i * kEntryPts, i * kPacketsPerEntry, false, 0,
                                groupAt && i == groupAt);
    s.epMaps = {map};
    const u32 end = 0x10000 + kEntries * kEntryPts;
    if (secondStcAt) {
        const u32 split = 0x10000 + secondStcAt * kEntryPts;
        s.atcs = {
            clpi_writer::AtcSpec{0,
                                 0,
                                 {clpi_writer::StcSpec{0x1011, 0, 0x10000, split},
                                  clpi_writer::StcSpec{0x1011, secondStcAt * kPacketsPerEntry, split, end}}}};
    } else {
        s.atcs = {clpi_writer::AtcSpec{0, 0, {clpi_writer::StcSpec{0x1011, 0, 0x10000, end}}}};
    }
    return s;
}

// The jumps the reader logged, in order.
std::vector<u32> Jumps(const std::string& log) {
    std::vector<u32> out;
    static const std::string kLead = "Jumping ";
    for (size_t at = log.find(kLead); at != std::string::npos; at = log.find(kLead, at + 1))
        out.push_back(static_cast<u32>(std::stoul(log.substr(at + kLead.size()))));
    return out;
}

class SyntheticReader : public bdromtest::BdromReaderTest {
protected:
    SyntheticReader() {
        std::string pattern = "/tmp/metanav_bdsynth_XXXXXX";
        if (mkdtemp(pattern.data())) dir_ = pattern;
        tree_ = dir_ + "/SYNTH";
        std::filesystem::create_directories(tree_ + "/BDMV/STREAM");
        packets_ = SourcePackets(kPackets);
        std::ofstream(tree_ + "/BDMV/STREAM/" + bdromtest::ClipName(kClip) + ".m2ts", std::ios::binary)
            .write(reinterpret_cast<const char*>(packets_.data()),
                   static_cast<std::streamsize>(packets_.size()));
    }
    ~SyntheticReader() override {
        std::error_code ignored;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
    }
    std::string Tree() const override { return tree_; }

    void Load(const clpi_writer::ClipSpec& layout, u32 clip = kClip) {
        const std::vector<u8> bytes = clpi_writer::Build(layout);
        ASSERT_EQ(ClpInfoMgrLoadFromBytes(clip, std::span<const u8>(bytes), std::nullopt), 0);
    }
    // Every read of the clip file that touches entry `entry` (its first
    // `entries` entries) fails.
    void FailEntries(u32 entry, u32 entries = 1) {
        constexpr u32 kSectorsPerEntry = kBdromChunkBytes / kDriveSectorBytes;
        FailSectorsOf("/mnt/cdrom/BDMV/STREAM/" + bdromtest::ClipName(kClip) + ".m2ts",
                      entry * kSectorsPerEntry, entries * kSectorsPerEntry);
    }
    // The bytes of entries [from, to).
    std::vector<u8> Entries(u32 from, u32 to) const {
        return {packets_.begin() + static_cast<std::ptrdiff_t>(from) * kBdromChunkBytes,
                packets_.begin() + static_cast<std::ptrdiff_t>(to) * kBdromChunkBytes};
    }
    static std::vector<u8> Joined(std::initializer_list<std::vector<u8>> parts) {
        std::vector<u8> out;
        for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
        return out;
    }
    std::vector<intptr_t> ErrorEvents(u32 failures) const {
        std::vector<intptr_t> out;
        for (u32 i = 0; i < failures; ++i) out.insert(out.end(), {0, -8});
        return out;
    }

    std::string dir_;
    std::string tree_;
    std::vector<u8> packets_;
};

TEST_F(SyntheticReader, JumpsGrowToThirtyTwoEntriesAndTheLastEntryEndsTheCommand) {
    Load(SyntheticClip());
    FailEntries(2, kEntries - 2);
    const std::vector<Message> all = PlayToEnd({.clip = kClip, .connection = 1});

    // Entries reached: 2 (failed read), then 3, 5, 9, 17, 33, 65, 97 and 99, the last.
    EXPECT_EQ(Jumps(log_.text()), (std::vector<u32>{1, 2, 4, 8, 16, 32, 32, 32, 32}));
    EXPECT_TRUE(log_.contains("new position at: (0 , 3) = 0x300"));
    EXPECT_TRUE(log_.contains("Last bit of the clip reached, stop reading file 99 99"));
    EXPECT_EQ(Folded(Shape(all)), "BTdDRRRRRRRRRE");
    EXPECT_EQ(JoinedData(all), Entries(0, 2));
    EXPECT_EQ(events_.of(DR_EVENT_ERROR), ErrorEvents(9)) << "the reader's 0, then -8, for each failed read";
    for (const Message& m : all)
        if (m.m.errorFlag) {
            EXPECT_EQ(m.m.flushFlag, 1u);
        }
    EXPECT_EQ(events_.of(DR_EVENT_COMMAND_ERROR), std::vector<intptr_t>{})
        << "read errors do not fail the command";
}

struct SecondFault {
    u32 entry;  // the first read fails at entry 2, the one after it at this entry
    u32 jump;   // the jump after the second failure
};

class GoodRunBetweenFaults : public SyntheticReader, public ::testing::WithParamInterface<SecondFault> {};

TEST_P(GoodRunBetweenFaults, MoreThanTwentyBuffersBeforeAFailureStartTheJumpsAgainAtOne) {
    const SecondFault f = GetParam();
    Load(SyntheticClip());
    FailEntries(2);
    FailEntries(f.entry);
    const std::vector<Message> all = PlayToEnd({.clip = kClip, .connection = 5});
    // Entries 3 .. f.entry - 1 went out between the two failures.
    EXPECT_EQ(Jumps(log_.text()), (std::vector<u32>{1, f.jump}));
    EXPECT_EQ(JoinedData(all),
              Joined({Entries(0, 2), Entries(3, f.entry), Entries(f.entry + f.jump, kEntries)}));
    EXPECT_EQ(Folded(Shape(all)), "BTD+RD+RD+E");
    EXPECT_EQ(events_.of(DR_EVENT_ERROR), ErrorEvents(2));
}

INSTANTIATE_TEST_SUITE_P(Runs, GoodRunBetweenFaults,
                         ::testing::Values(SecondFault{10, 2}, SecondFault{23, 2}, SecondFault{24, 1},
                                           SecondFault{40, 1}));

struct NoEntryAfter {
    const char* name;
    u32 secondStcAt;
    u32 groupAt;
    u32 outEntry;  // 0: to the end of the sequence
    const char* logged;
};

class NoEntryToGoOnFrom : public SyntheticReader, public ::testing::WithParamInterface<NoEntryAfter> {};

TEST_P(NoEntryToGoOnFrom, EndsTheCommandWithEndOfStream) {
    // The item holds entries 0 .. 49; the jump from 48 to 52 leaves it.
    const NoEntryAfter& c = GetParam();
    Load(SyntheticClip(c.secondStcAt, c.groupAt));
    FailEntries(45, 5);
    const u32 out = c.outEntry ? 0x10000 + c.outEntry * kEntryPts : 0xFFFFFFFF;
    const std::vector<Message> all = PlayToEnd({.clip = kClip, .out = out, .connection = 1, .stcId = 0});
    EXPECT_EQ(Jumps(log_.text()), (std::vector<u32>{1, 2, 4}));
    EXPECT_TRUE(log_.contains(c.logged)) << log_.text();
    EXPECT_EQ(JoinedData(all), Entries(0, 45)) << "nothing read past the item";
    EXPECT_EQ(Folded(Shape(all)), "BTdD+RRRE");
    EXPECT_EQ(events_.of(DR_EVENT_ERROR), ErrorEvents(3));
}

INSTANTIATE_TEST_SUITE_P(Items, NoEntryToGoOnFrom,
                         ::testing::Values(
                             // Entry 52 lies in the next STC sequence, past the item's last SPN.
                             NoEntryAfter{"past_the_item", 50, 50, 0,
                                          "Last bit of the clip reached, stop reading file 52 99"},
                             // An item that ends inside the sequence: entry 52 lies past its out point.
                             NoEntryAfter{"past_the_out_point", 0, 0, 50,
                                          "Last bit of the clip reached, stop reading file 52 99"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SyntheticReader, AClipWithoutEntryPointsIsNotRecovered) {
    clpi_writer::ClipSpec layout = SyntheticClip();
    layout.cpi = false;
    Load(layout);
    FailEntries(3);
    const std::vector<Message> all = PlayToEnd({.clip = kClip, .connection = 1});
    EXPECT_EQ(Jumps(log_.text()), std::vector<u32>{});
    EXPECT_EQ(JoinedData(all), Entries(0, 3));
    EXPECT_EQ(Folded(Shape(all)), "BTdD+RE");
    EXPECT_EQ(events_.of(DR_EVENT_ERROR), ErrorEvents(1));
}

// An item whose in and out points fall on one entry point has nothing to
// read: it is framed like any other item, and no read error is reported.
TEST_F(SyntheticReader, AnItemWithNothingInItEndsWithoutAReadError) {
    Load(SyntheticClip());
    const u32 at = 0x10000 + 5 * kEntryPts;
    const std::vector<Message> all = PlayToEnd({.clip = kClip, .in = at, .out = at, .connection = 1});
    EXPECT_EQ(JoinedData(all), std::vector<u8>{});
    EXPECT_EQ(Folded(Shape(all)), "BTE");
    EXPECT_EQ(events_.of(DR_EVENT_ERROR), std::vector<intptr_t>{});
    EXPECT_EQ(events_.of(DR_EVENT_COMMAND_ERROR), std::vector<intptr_t>{});
}

TEST_F(SyntheticReader, AClipWithoutItsStreamFileFailsTheCommand) {
    Load(SyntheticClip(), 51);
    const std::vector<Message> all = PlayToEnd({.clip = 51, .connection = 1});
    EXPECT_EQ(Folded(Shape(all)), "BTE");
    EXPECT_TRUE(log_.contains("dataRetrieve() -- Error Opening File: /mnt/cdrom/BDMV/STREAM/00051.m2ts"));
    EXPECT_EQ(events_.of(DR_EVENT_COMMAND_ERROR), std::vector<intptr_t>{DR_PLAY_BDROM});
}

}  // namespace

namespace {

TEST_F(SyntheticReader, ATextSubtitleClipOnStreamThreeSendsItsFontListFirst) {
    clpi_writer::ClipSpec layout = SyntheticClip();
    layout.appType = 6;
    layout.fonts = {"00000", "00001"};
    Load(layout);
    const std::vector<Message> all = PlayToEnd({.clip = kClip, .connection = 1, .stream = 3});
    EXPECT_EQ(bdromtest::Folded(Shape(all)), "BFTdD+E");
    const std::vector<Message> fonts = bdromtest::InfoOf(all, kInfoSubtitleFontList);
    ASSERT_EQ(fonts.size(), 1u);
    const std::vector<u8>& b = fonts[0].bytes;
    ASSERT_EQ(b.size(), 13u + 10u);
    auto word = [&](size_t at) {
        return static_cast<u32>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | b[at + 3] << 24);
    };
    EXPECT_EQ(word(0), 1u);
    EXPECT_EQ(word(4), 11u) << "1 + 5 x n";
    EXPECT_EQ(b[12], 2u);
    EXPECT_EQ(std::string(b.begin() + 13, b.end()), "0000000001");
    EXPECT_EQ(bdromtest::InfoOf(all, kInfoTimingInformation).at(0).timing().firstCode, 6u);
    EXPECT_EQ(JoinedData(all), Entries(0, kEntries));
}

TEST_F(SyntheticReader, TheDebugDumpDescribesTheCommandsFiles) {
    ASSERT_EQ(EnvSet("ZEBU_DR_PRINTCLIPS", "1"), 0);
    Load(SyntheticClip());
    (void)PlayToEnd({.clip = kClip, .connection = 6});
    EXPECT_EQ(EnvUnset("ZEBU_DR_PRINTCLIPS"), 0);
    for (const std::string line :
         {"*Normal Play - dr_id: ", "MAIN FILE:", "\tfilename:  /mnt/cdrom/BDMV/STREAM/00050.m2ts",
          "\tlength (from file size):  4915200", "\tboFirst:   0", "\tboLast:    4915200",
          "\toutput file size: 4915200", "\tconnection condition: 6", "\tapplication type: 1",
          "\tTS_recording_rate: 6000000"})
        EXPECT_TRUE(log_.contains(line)) << line;
    EXPECT_FALSE(log_.contains("WILL ATTEMPT TO PLAY PAST THE END"));
}

}  // namespace
