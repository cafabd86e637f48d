// Angle changes at a NAV pack of title 1, its three cells made one angle
// block (three cells, so a third angle's cell exists) of a title of two angles: the change that waits for a
// pack starts in the reader only for an angle the title and the pack have, and a change under way ends when
// the target angle's cell plays.
#include "navpack_rig.h"

namespace navpack_test {
namespace {

// Interleaved angle-block cells: first, middle, last; with seamless angle change.
constexpr u8 kSeamlessFirst = 0x55, kSeamlessMiddle = 0x95, kSeamlessLast = 0xD5;
constexpr u8 kFirst = 0x54, kMiddle = 0x94, kLast = 0xD4;
constexpr u32 kNoDestination = 0x7FFFFFFF;

class NavPackAngles : public NavPackTest {
protected:
    void SetUp() override {
        NavPackTest::SetUp();
        PlayTitle1();
        packs_ = TitlePacks();
        ASSERT_GT(packs_.size(), 3u);
        ASSERT_EQ(packs_[0].fields.cellId, 1);
        tt_srp[0].number_of_angles = 2;
        sprm[4] = 1;
        sprm[3] = 1;
        next_cell = 1;
        next_pgn = 1;
        angle_cell_start = 1;
        fAngleReady = 1;
    }
    void TearDown() override {
        tt_srp[0].number_of_angles = 1;
        NavPackTest::TearDown();
    }
    void Block(u8 first, u8 middle, u8 last) {
        c_pbi[0].category[0] = first;
        c_pbi[1].category[0] = middle;
        c_pbi[2].category[0] = last;
    }
    // Pack `i` parsed, changed by `edit`, then processed.
    template <class Edit>
    int Process(std::size_t i, Edit edit) {
        Parse(packs_[i].sector);
        edit(nvpck);
        return proc_nvpck();
    }
    std::vector<dvdifo::NavPack> packs_;
};

TEST_F(NavPackAngles, AChangeWaitingForAPackStartsOnlyForAnAngleTheTitleAndThePackHave) {
    struct Case {
        const char* what;
        u8 first, middle, last;
        u16 angle;
        u8 gotoAngle;
        u32 destination;         // of angle 2 (seamless address or non-seamless distance); angle 3 has 0x100
        const char* readerCall;  // nullptr: the reader is not asked
        u8 angleChange;          // afterwards, bit 0 aside
    };
    const Case cases[] = {
        {"seamless to angle 2", kSeamlessFirst, kSeamlessMiddle, kSeamlessLast, 2, 0, 0x100, "DRSetDVDAngle",
         0},
        {"seamless, angle 2 without destination", kSeamlessFirst, kSeamlessMiddle, kSeamlessLast, 2, 0,
         kNoDestination, nullptr, 2},
        {"seamless to angle 3 of a two-angle title", kSeamlessFirst, kSeamlessMiddle, kSeamlessLast, 3, 0,
         0x100, nullptr, 2},
        {"seamless, goto angle 3 of a two-angle title", kSeamlessFirst, kSeamlessMiddle, kSeamlessLast, 2, 3,
         0x100, nullptr, 2},
        {"non-seamless to angle 2", kFirst, kMiddle, kLast, 2, 0, 0x20, "DRPlay", 0},
        {"non-seamless, angle 2 without destination", kFirst, kMiddle, kLast, 2, 0, kNoDestination, nullptr,
         0},
        {"non-seamless to angle 3 of a two-angle title", kFirst, kMiddle, kLast, 3, 0, 0x100, nullptr, 0},
        {"outside an angle block", 0, 0, 0, 2, 0, 0x100, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Block(c.first, c.middle, c.last);
        angle_change = 2;
        angle_num_tt = static_cast<u16>(0x80 | c.angle);
        goto_angle = c.gotoAngle;
        navcalls::Record();
        navcalls::AnswerReaderPosition(static_cast<uintptr_t>(c_posi[0].vob_id) << 16 | c_posi[0].cell_id);
        ASSERT_EQ(Process(0,
                          [&](NVPCK& p) {
                              p.dsi.sml_agli[1] = {c.destination, 8};
                              p.dsi.sml_agli[2] = {0x100, 8};
                              p.pci.nsml_agli[1] = c.destination;
                              p.pci.nsml_agli[2] = 0x100;
                          }),
                  0);
        const bool angled = !navcalls::Named("DRSetDVDAngle").empty();
        const bool played = !navcalls::Named("DRPlay").empty();
        EXPECT_EQ(angled, c.readerCall && std::string(c.readerCall) == "DRSetDVDAngle");
        EXPECT_EQ(played, c.readerCall && std::string(c.readerCall) == "DRPlay");
        if (c.readerCall) {
            EXPECT_EQ(angle_change & 1, 1) << "under way";
            EXPECT_EQ(fAngleReady, 0u);
            EXPECT_EQ(angle_num_tt & 0x7F, 2);
        } else {
            EXPECT_EQ(angle_change, c.angleChange);
        }
        angle_change = 0;
        fAngleReady = 1;
        nav_state = NAV_STATE_PLAY;
        player_state = PLAYER_STATE_NORMAL;
    }
}

TEST_F(NavPackAngles, AChangeUnderWayEndsWhenTheTargetAnglesCellPlays) {
    Block(kSeamlessFirst, kSeamlessMiddle, kSeamlessLast);
    const std::size_t inCell2 = 3;
    ASSERT_EQ(packs_[inCell2].fields.cellId, 2);
    // The pack at which the change was sent is cell 2's own, so nothing is pending.
    last_vobu_c_idn = packs_[inCell2].fields.cellId;
    last_vobu_vob_idn = packs_[inCell2].fields.vobId;
    next_cell = 2;
    struct Case {
        const char* what;
        u16 angle;
        u16 blockStart;
        u16 sprm3;
    };
    const Case cases[] = {
        {"angle 2 of the block at cell 1", 2, 1, 2},
        {"angle 3 of a two-angle title", 3, 0, 1},  // cell 2 = 0 - 1 + 3
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sprm[3] = 1;
        angle_change = 1;
        fAngleReady = 0;
        angle_num_tt = c.angle;
        angle_cell_start = c.blockStart;
        ASSERT_EQ(Process(inCell2, [](NVPCK&) {}), 0);
        EXPECT_EQ(sprm[3], c.sprm3);
        EXPECT_EQ(fAngleReady, c.sprm3 == c.angle ? 1u : 0u);
    }
}

}  // namespace
}  // namespace navpack_test
