// The Video CD consumer's table of video time stamps and the sectors that
// carried them: packs walked packet by packet in MPEG-1 (Video CD) and
// MPEG-2 (Super Video CD) syntax, the picture shown found among pictures fed
// in decoding order, and the 33-bit wrap of the time stamps.
#include <gtest/gtest.h>

#include <vector>

#include "pe/pe_consumer_vcd/vcd_presented_sectors.h"

namespace {

constexpr u32 kSector = VcdPresentedSectors::kSectorBytes;

void Pts(std::vector<u8>& out, u8 prefix, u64 pts) {
    out.push_back(u8(prefix << 4 | (pts >> 29 & 0x0E) | 1));
    out.push_back(u8(pts >> 22));
    out.push_back(u8((pts >> 14 & 0xFE) | 1));
    out.push_back(u8(pts >> 7));
    out.push_back(u8((pts << 1 & 0xFE) | 1));
}

// One sector: a pack header, then a packet of `id` with `pts` (none: no
// time stamp) whose data fill the sector; `data` is written at its start.
std::vector<u8> Sector(bool mpeg2, u8 id, std::optional<u64> pts, std::vector<u8> data = {}) {
    std::vector<u8> s = {0, 0, 1, 0xBA};
    if (mpeg2) {
        s.insert(s.end(), {0x44, 0, 4, 0, 4, 1, 1, 0x89, 0xC3, 0xF8});  // no stuffing
    } else {
        s.insert(s.end(), {0x21, 0, 1, 0, 1, 0x80, 0x1B, 0x91});
    }
    const size_t header = s.size();
    s.insert(s.end(), {0, 0, 1, id, 0, 0});
    if (mpeg2) {
        s.insert(s.end(), {0x81, u8(pts ? 0x80 : 0), u8(pts ? 5 : 0)});
        if (pts) Pts(s, 2, *pts);
    } else {
        s.insert(s.end(), {0xFF, 0xFF, 0x60, 0x2E});  // stuffing and the STD buffer
        if (pts)
            Pts(s, 2, *pts);
        else
            s.push_back(0x0F);
    }
    s.insert(s.end(), data.begin(), data.end());
    s.resize(kSector, 0xA5);
    const size_t length = kSector - header - 6;
    s[header + 4] = u8(length >> 8);
    s[header + 5] = u8(length);
    return s;
}

std::vector<u8> Join(const std::vector<std::vector<u8>>& sectors) {
    std::vector<u8> all;
    for (const auto& s : sectors) all.insert(all.end(), s.begin(), s.end());
    return all;
}

struct LookCase {
    u64 presented;
    std::optional<u32> sector;
};

TEST(VcdPresentedSectors, NamesTheSectorOfThePictureShownInEitherSyntax) {
    for (bool mpeg2 : {false, true}) {
        SCOPED_TRACE(mpeg2 ? "MPEG-2" : "MPEG-1");
        // Decoding order: I (shown third), two B pictures, then P; an audio
        // packet whose bytes look like a video packet's start; a packet
        // without a time stamp.
        const std::vector<u8> fake = {0, 0, 1, 0xE0, 0, 8, 0x21, 0, 1, 0, 1};
        VcdPresentedSectors t;
        t.Note(Join({Sector(mpeg2, 0xE0, 9000), Sector(mpeg2, 0xC0, 1, fake), Sector(mpeg2, 0xE0, 3000),
                     Sector(mpeg2, 0xE0, 6000)}),
               500);
        t.Note(Join({Sector(mpeg2, 0xE0, std::nullopt), Sector(mpeg2, 0xE0, 18000)}), 504);
        const std::vector<LookCase> cases = {
            {2999, std::nullopt}, {3000, 502}, {4500, 502}, {6000, 503},
            {9000, 500},          {17999, 500}, {18000, 505}, {90000, 505},
        };
        for (const LookCase& c : cases) {
            EXPECT_EQ(t.SectorAt(c.presented), c.sector) << c.presented;
        }
        t.Clear();
        EXPECT_TRUE(t.Empty());
        EXPECT_EQ(t.SectorAt(9000), std::nullopt);
    }
}

TEST(VcdPresentedSectors, TimeStampsWrapAt33Bits) {
    constexpr u64 kWrap = 1ull << 33;
    VcdPresentedSectors t;
    t.Note(Join({Sector(false, 0xE0, kWrap - 3000), Sector(false, 0xE0, 3000)}), 10);
    EXPECT_EQ(t.SectorAt(kWrap - 1), 10u);
    EXPECT_EQ(t.SectorAt(0), 10u);
    EXPECT_EQ(t.SectorAt(3000), 11u);
    EXPECT_EQ(t.SectorAt(kWrap - 3001), std::nullopt);
}

TEST(VcdPresentedSectors, APackCutShortOrGarbageNotesNothingAndStaysInside) {
    VcdPresentedSectors t;
    std::vector<u8> cut = Sector(false, 0xE0, 9000);
    cut.resize(20);  // the packet's header breaks off before its time stamp
    t.Note(cut, 0);
    t.Note(std::vector<u8>(3 * kSector, 0), 0);
    t.Note({}, 0);
    EXPECT_TRUE(t.Empty());
}

}  // namespace
