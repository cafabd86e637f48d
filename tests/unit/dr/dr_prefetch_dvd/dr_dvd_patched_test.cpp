// NAV packs that dvd.iso does not have, made by patching the DSI of a copy of
// one of its cells (four VOBUs) on a directory disc: angle jumps by the
// angle's own entry, an angle address that wraps around 32 bits, the BAD_SRI
// repair with a full pool buffer; and the buffering level of a VOBU whose
// data rate does not fit 32 bits.
#include <gtest/gtest.h>

#include "dr/dr_prefetch_dvd/dr_prefetch_dvd.h"
#include "oracles/dr_dvd_nav_oracle.h"
#include "dr_dvd_test_support.h"

namespace {

using dvdtest::DvdIso;
using dvdtest::Image;
using dvdtest::JoinedData;
using dvdtest::Message;
using dvdtest::PlayedCell;

constexpr u32 kFirst = DRIVE_TREE_FIRST_SECTOR;
constexpr u32 kDsi = 1031;  // the DSI's data in a NAV pack

// The cell of dvd.iso with four VOBUs.
PlayedCell FourVobus() {
    for (const PlayedCell& p : dvdtest::TitleCells(DvdIso()))
        if (p.vobuStarts.size() == 4) return p;
    ADD_FAILURE() << "dvd.iso has a cell of four VOBUs";
    return {};
}

void PutBe(std::vector<u8>& bytes, size_t at, u32 value, u32 width = 4) {
    for (u32 i = 0; i < width; ++i) bytes[at + i] = static_cast<u8>(value >> (8 * (width - 1 - i)));
}

// The cell's copy as a disc of one file; NAV pack n of the cell is patched
// before the disc goes in.
class PatchedCell : public dvdtest::DvdReaderTest {
protected:
    std::string Disc() override {
        cell_ = FourVobus();
        bytes_ = Image(DvdIso()).sectors(cell_.cell.first, cell_.cell.last);
        Patch();
        TempRoot::Write(Beside("disc/CELL.VOB"), bytes_);
        return Beside("disc");
    }
    virtual void Patch() {}
    // Where NAV pack n lies on the disc, and its DSI field at `offset`.
    u32 Nav(u32 n) const { return kFirst + cell_.vobuStarts[n] - cell_.cell.first; }
    size_t Field(u32 n, u32 offset) const {
        return static_cast<size_t>(Nav(n) - kFirst) * kDvdSectorBytes + kDsi + offset;
    }
    void SetSearch(u32 n, u32 index, u32 value) { PutBe(bytes_, Field(n, 234 + 4 * index), value); }
    void SetAngle(u32 n, u32 angle, u32 address) { PutBe(bytes_, Field(n, 180 + 6 * (angle - 1)), address); }
    void SetNextInterleavedUnit(u32 n, u32 start) { PutBe(bytes_, Field(n, 38), start); }
    u32 Search(u32 n, u32 index) const {
        const size_t at = Field(n, 234 + 4 * index);
        return (static_cast<u32>(bytes_[at]) << 24 | bytes_[at + 1] << 16 | bytes_[at + 2] << 8 |
                bytes_[at + 3]) &
               0x3FFFFFFF;
    }
    u32 Last() const { return kFirst + cell_.cell.last - cell_.cell.first; }
    // The disc's sectors from .. to.
    std::vector<u8> Sectors(u32 from, u32 to) const {
        return std::vector<u8>(bytes_.begin() + static_cast<long>(from - kFirst) * kDvdSectorBytes,
                               bytes_.begin() + static_cast<long>(to - kFirst + 1) * kDvdSectorBytes);
    }
    std::vector<u8> Join(std::initializer_list<std::pair<u32, u32>> ranges) const {
        std::vector<u8> out;
        for (auto [from, to] : ranges) {
            const std::vector<u8> part = Sectors(from, to);
            out.insert(out.end(), part.begin(), part.end());
        }
        return out;
    }
    std::vector<Message> PlayCell() { return PlayToEnd({kFirst, Last(), Nav(3)}); }

    PlayedCell cell_{};
    std::vector<u8> bytes_;
};

// The second VOBU ends its interleaved unit; the requested angle's entry
// names the fourth VOBU, every other angle's the third.
class AngleEntry : public PatchedCell, public ::testing::WithParamInterface<u32> {
protected:
    void Patch() override {
        SetNextInterleavedUnit(1, Search(1, 20));
        for (u32 angle = 1; angle <= 9; ++angle)
            SetAngle(1, angle, (angle == GetParam() ? Nav(3) : Nav(2)) - Nav(1));
    }
};

TEST_P(AngleEntry, TheJumpTakesTheRequestedAnglesOwnEntry) {
    // The target cell holds the fourth VOBU but not the third.
    ASSERT_EQ(DRSetDVDAngle(h_, GetParam(), Nav(3), Last()), 0);
    const std::vector<Message> all = PlayCell();
    EXPECT_EQ(JoinedData(all), Join({{kFirst, Nav(2) - 1}, {Nav(3), Last()}}));
    EXPECT_TRUE(dvdtest::ReadsOutside(kFirst, Last()).empty());
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.back().m.endOfStream, 1u);
}

INSTANTIATE_TEST_SUITE_P(Angles, AngleEntry, ::testing::Values(1u, 5u, 9u));

// An angle address whose sum with the NAV pack's sector wraps around to a
// sector of the target cell is no jump: the command goes on in its own cell.
class WrappingAngle : public PatchedCell {
protected:
    void Patch() override {
        SetNextInterleavedUnit(1, Search(1, 20));
        SetAngle(1, 1, 0u - (Nav(1) - kFirst));  // Nav(1) + address wraps to the cell's first sector
    }
};

TEST_F(WrappingAngle, IsNoJump) {
    ASSERT_EQ(DRSetDVDAngle(h_, 1, kFirst, Nav(1) - 1), 0);
    const std::vector<Message> all = PlayCell();
    EXPECT_EQ(JoinedData(all), Sectors(kFirst, Last()));
    EXPECT_TRUE(dvdtest::ReadsOutside(kFirst, Last()).empty());
}

// BAD_SRI: the first VOBU names no next VOBU, fills the pool buffer exactly,
// and the NAV pack after it names it as its predecessor: the repair reads
// that sector aside and reading goes on two sectors after the region end.
class MissingNext : public PatchedCell {
protected:
    MissingNext() {
        bufferBytes_ = (FourVobus().vobuStarts[1] - FourVobus().vobuStarts[0]) * kDvdSectorBytes;
    }
    void Patch() override { SetSearch(0, 20, 0x3FFFFFFF); }
};

TEST_F(MissingNext, IsRepairedFromTheNextNavPack) {
    const std::vector<Message> all = PlayCell();
    EXPECT_TRUE(log_.contains("\nBAD_SRI: running algorithm!\n"));
    EXPECT_TRUE(log_.contains("\nBAD_SRI: ulNextSector rewrite!\n"));
    EXPECT_EQ(JoinedData(all), Join({{kFirst, Nav(1) - 1}, {Nav(1) + 1, Last()}}));
    EXPECT_TRUE(dvdtest::ReadsOutside(kFirst, Last()).empty());
}

// The repair's read is optional: when it fails the command ends at the region
// end as a plain end of stream, with no error event and no error flag then or
// on the next command.
TEST_F(MissingNext, AFailedRepairReadEndsTheCellWithoutAnError) {
    ASSERT_EQ(DriveFailSectors(Nav(1), 1), DRIVE_OK);
    std::vector<Message> all = PlayCell();
    EXPECT_TRUE(log_.contains("\nBAD_SRI: running algorithm!\n"));
    EXPECT_FALSE(log_.contains("\nBAD_SRI: ulNextSector rewrite!\n"));
    EXPECT_EQ(JoinedData(all), Sectors(kFirst, Nav(1) - 1));
    EXPECT_TRUE(events_.of(DR_EVENT_ERROR).empty());
    std::vector<Message> data = dvdtest::DataOf(all);
    ASSERT_FALSE(data.empty());
    EXPECT_EQ(data.back().m.endOfStream, 1u);
    for (const Message& m : data) EXPECT_EQ(m.m.errorFlag, 0u);

    DriveClearFaults();
    data = dvdtest::DataOf(PlayCell());
    ASSERT_FALSE(data.empty());
    EXPECT_EQ(data[0].m.errorFlag, 0u) << "the failed repair read is no error of the next command";
}

// The prefetcher that the reader builds, kept at hand.
class ProbeDvd : public DRPrefetch_DVD {
public:
    ProbeDvd() { last = this; }
    ~ProbeDvd() override {
        if (last == this) last = nullptr;
    }
    static DRPrefetch* Make() { return new ProbeDvd; }
    static inline ProbeDvd* last = nullptr;
};

// A VOBU whose PCI ends before it starts: the line, and a duration of 0.4 s
// for the data rate.
class BadPtm : public PatchedCell {
protected:
    void Patch() override {
        const size_t pci = static_cast<size_t>(Nav(3) - kFirst) * kDvdSectorBytes + 45;
        PutBe(bytes_, pci + 12, 9000);  // start
        PutBe(bytes_, pci + 16, 4000);  // end
        // A VOBU end past the cell, for a buffering level above 0; reading
        // still stops at the last sector.
        PutBe(bytes_, Field(3, 8), 1000);
    }
    drtest::MakerOverride probe_{kPrefetchClassDVD, &ProbeDvd::Make};
};

TEST_F(BadPtm, UsesTheDefaultDuration) {
    const std::vector<Message> all = PlayCell();
    EXPECT_TRUE(log_.contains("INVALID start or end ptm!: 4500 -- 2000\n")) << log_.text();
    EXPECT_EQ(JoinedData(all), Sectors(kFirst, Last()));
    ASSERT_NE(ProbeDvd::last, nullptr);
    EXPECT_EQ(ProbeDvd::last->GetBufferingLevel(), 1000 * 92160000ull / 18000 * 31 / 100 / 49152);
}

class BufferingLevel : public dvdtest::DvdReaderTest {
protected:
    std::optional<drtest::MakerOverride> probe_{std::in_place, kPrefetchClassDVD, &ProbeDvd::Make};
};

// 0.31 s of the last VOBU's data rate in 49,152-byte buffers: VOBUs of 47
// sectors and more overflow the rate in 32 bits.
TEST_F(BufferingLevel, FollowsTheLastVobusDataRateInSixtyFourBits) {
    ASSERT_NE(ProbeDvd::last, nullptr);
    EXPECT_EQ(ProbeDvd::last->GetBufferingLevel(), 0u) << "no VOBU yet";
    Image image(DvdIso());
    bool wide = false;
    for (const PlayedCell& p : dvdtest::TitleCells(DvdIso())) {
        (void)PlayToEnd({p.cell.first, p.cell.last, p.cell.lastVobuStart});
        const dvdtest::NavOracle nav = dvdtest::ReadNav(image.sector(p.vobuStarts.back()));
        const u64 duration = (nav.pci.pci_gi.vobu_e_ptm / 2) - (nav.pci.pci_gi.vobu_s_ptm / 2);
        ASSERT_GT(duration, 0u);
        ASSERT_LE(duration, 54100u);
        const u64 rate = nav.dsi.dsi_gi.vobu_ea * 92160000ull / duration;
        wide |= rate * duration > 0xFFFFFFFFull;
        EXPECT_EQ(ProbeDvd::last->GetBufferingLevel(), rate * 31 / 100 / 49152) << p.cell.first;
    }
    EXPECT_TRUE(wide) << "some last VOBU's rate overflows 32 bits";
}

}  // namespace
