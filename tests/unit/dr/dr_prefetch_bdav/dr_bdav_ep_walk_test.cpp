// The EP-map walk of BDAV trick play on small made-up maps: the reads it
// asks for across records, the entries it cannot bound, the two pieces of a
// clip whose information starts with 2, and the reverse target that stays
// rather than go below 0.
#include "dr/dr_prefetch_bdav/dr_bdav_ep_walk.h"

#include <gtest/gtest.h>

#include <vector>

#include "recorders/log_capture.h"

namespace {

constexpr u64 kPacket = 192;

struct Point {
    u32 time;  // 45 kHz, low 8 bits clear
    u32 spn;
    u32 iEnd = 0;
};

// One EP-map record: coarse entries, each with its fine entries.
class Record {
public:
    explicit Record(const std::vector<std::vector<Point>>& groups) {
        for (const auto& group : groups) {
            const Point& head = group.front();
            coarse_.push_back({(static_cast<u32>(fine_.size()) << 14) | ((head.time >> 18) & 0x3FFEu),
                               head.spn & 0xFFFE0000u});
            for (const Point& p : group)
                fine_.push_back({(p.iEnd << 28) | (((p.time >> 8) & 0x7FFu) << 17) | (p.spn & 0x1FFFFu)});
        }
    }
    tagBDAV_CLPI_EP_MAP_STREAM Stream() {
        return {
            0x1011,        1, static_cast<u16>(coarse_.size()), static_cast<u32>(fine_.size()), fine_.data(),
            coarse_.data()};
    }
    std::vector<tagBDAV_CLPI_EP_COARSE> coarse_;
    std::vector<tagBDAV_CLPI_EP_FINE> fine_;
};

struct Walked {
    i32 result;
    std::vector<BdavTrickRead> reads;
    std::vector<u32> entered;
};
Walked Walk(const BdavTrickPlay& play) {
    Walked w{};
    w.result = BdavWalkEntryPoints(
        play,
        [&](const BdavTrickRead& r) {
            w.reads.push_back(r);
            return true;
        },
        [&](u32 time) { w.entered.push_back(time); });
    return w;
}
std::vector<u64> Starts(const Walked& w) {
    std::vector<u64> out;
    for (const BdavTrickRead& r : w.reads) out.push_back(r.start / kPacket);
    return out;
}

// Two records of four entries 0.5 s apart, 100 packets each.
class TwoRecords : public ::testing::Test {
protected:
    Record first_{{{{25600, 0, 1}, {48128, 100, 1}}, {{70656, 200, 1}, {93184, 300, 1}}}};
    Record second_{{{{115712, 400, 1}, {138240, 500, 1}, {160768, 600, 1}, {183296, 700, 1}}}};
    std::vector<tagBDAV_CLPI_EP_MAP_STREAM> records_{first_.Stream(), second_.Stream()};
    BdavTrickPlay Play(bool reverse, u8 speed) {
        BdavTrickPlay p;
        p.records = records_.data();
        p.recordCount = 2;
        p.first = {0, 0, 0};
        p.last = {1, 0, 3};
        p.firstByte = 0;
        p.lastByte = 800 * kPacket;
        p.reverse = reverse;
        p.speed = speed;
        return p;
    }
    LogCapture log_;
};

TEST_F(TwoRecords, TheWalkCrossesRecordsAndReportsWhereItEntersOne) {
    struct Case {
        bool reverse;
        u8 speed;
        std::vector<u64> starts;
        std::vector<u32> entered;
    };
    for (const Case& c :
         {Case{false, 0, {0, 100, 200, 300, 400, 500, 600, 700}, {115712}},
          Case{false, 2, {0, 200, 400, 600}, {115712}}, Case{true, 2, {700, 500, 300, 100}, {93184}}}) {
        SCOPED_TRACE(testing::Message() << c.reverse << " speed " << int{c.speed});
        const Walked w = Walk(Play(c.reverse, c.speed));
        EXPECT_EQ(w.result, 0);
        EXPECT_EQ(Starts(w), c.starts);
        EXPECT_EQ(w.entered, c.entered);
        for (const BdavTrickRead& r : w.reads) {
            EXPECT_TRUE(r.flush && r.pictureMark);
            // Each up to the next entry, the last one up to the last byte.
            EXPECT_EQ(r.end, std::min<u64>(r.start + 100 * kPacket, 800 * kPacket));
        }
    }
}

TEST_F(TwoRecords, AtSpeedTheReadEndsAtTheIEndLimit) {
    // I-end code 1 is 683 packets: beyond the next entry, so the next entry
    // ends the read; an entry 2000 packets long is cut at 683.
    Record longOne{{{{25600, 0, 1}, {48128, 2000, 1}}}};
    records_ = {longOne.Stream()};
    BdavTrickPlay p = Play(false, 1);
    p.recordCount = 1;
    p.last = {0, 0, 1};
    p.lastByte = 4000 * kPacket;
    const Walked w = Walk(p);
    ASSERT_EQ(w.reads.size(), 2u);
    EXPECT_EQ(w.reads[0].end, 683 * kPacket);
    EXPECT_EQ(w.reads[1].end, (2000 + 683) * kPacket);
}

TEST_F(TwoRecords, EntriesOutsideTheTablesAreNeverRead) {
    // A last fine index past its coarse entry is brought back into it.
    BdavTrickPlay p = Play(false, 0);
    p.last = {1, 0, 40};
    Walked w = Walk(p);
    EXPECT_EQ(w.result, 0);
    EXPECT_EQ(Starts(w).back(), 700u);
    EXPECT_TRUE(log_.contains("Trickplay end out of bounds: fiTrickEnd=40, lower limit=0 upper limit=3"));

    // A coarse entry whose fine range runs backwards (3 to 2) is skipped.
    first_.coarse_[0].word0 = (first_.coarse_[0].word0 & 0x3FFFu) | (3u << 14);
    w = Walk(Play(false, 0));
    EXPECT_EQ(w.result, 0);
    EXPECT_EQ(Starts(w), (std::vector<u64>{200, 300, 400, 500, 600, 700}));
    EXPECT_TRUE(log_.contains("has no fine range in the table, skipped"));

    // A record or coarse entry outside the map: nothing to walk.
    p = Play(false, 0);
    p.last = {2, 0, 0};
    EXPECT_EQ(Walk(p).result, -1);
    p = Play(false, 0);
    p.first = {0, 5, 0};
    EXPECT_EQ(Walk(p).result, -1);
}

TEST_F(TwoRecords, WholeEntriesAtNormalSpeedComeInTwoPieces) {
    Record longOne{{{{25600, 10, 1}, {48128, 2000, 0}}}};
    records_ = {longOne.Stream()};
    BdavTrickPlay p = Play(false, 0);
    p.recordCount = 1;
    p.last = {0, 0, 1};
    p.lastByte = 2500 * kPacket;
    p.wholeEntries = true;
    const Walked w = Walk(p);
    ASSERT_EQ(w.reads.size(), 3u);
    // The first entry from the first byte, up to its picture's end, then on
    // to the next entry; the last entry (no I-end code) in one.
    EXPECT_EQ(w.reads[0].start, 0u);
    EXPECT_EQ(w.reads[0].end, 683 * kPacket);
    EXPECT_TRUE(w.reads[0].pictureMark && w.reads[0].flush);
    EXPECT_EQ(w.reads[1].start, 683 * kPacket);
    EXPECT_EQ(w.reads[1].end, 2000 * kPacket);
    EXPECT_FALSE(w.reads[1].pictureMark || w.reads[1].flush);
    EXPECT_EQ(w.reads[2].start, 2000 * kPacket);
    EXPECT_EQ(w.reads[2].end, 2500 * kPacket);
}

TEST_F(TwoRecords, EntriesBeforeTheInTimeAreNotRead) {
    BdavTrickPlay p = Play(false, 0);
    p.inTime = 70656;
    const Walked w = Walk(p);
    EXPECT_EQ(Starts(w), (std::vector<u64>{200, 300, 400, 500, 600, 700}));
    EXPECT_TRUE(log_.contains("Attempt to read off of or at the edge of trick boundaries"));
}

}  // namespace
