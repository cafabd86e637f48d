// The highlight deadlines a NAV pack arms on the 25 ms command timer, on the
// menu's real pack with its times set around the pack's clock reference.
#include "navpack_rig.h"

namespace navpack_test {
namespace {

constexpr u32 kSecond = 90000;  // presentation time

class Highlight : public NavPackTest {
protected:
    void SetUp() override {
        NavPackTest::SetUp();
        PlayMenu();
        menu_ = MenuPack();
    }
    // The menu pack parsed, then changed by `edit`, then processed.
    template <class Edit>
    int Process(Edit edit) {
        Parse(menu_);
        edit(nvpck);
        return proc_nvpck();
    }
    Sector menu_;
};

TEST_F(Highlight, DeadlinesAreArmedInTicksFromThePacksClockAndAroundTheCountersWrap) {
    struct Case {
        const char* what;
        u32 counter;
        i64 start, end;  // from the pack's SCR
        u32 highlight;
    };
    const Case cases[] = {
        {"start one second on: 40 ticks", 100, kSecond, 10 * kSecond, 140},
        {"start before the pack: next tick", 100, -kSecond, 10 * kSecond, 101},
        {"end before start: next tick", 100, 2 * kSecond, kSecond, 101},
        {"start at the pack: next tick", 100, 0, kSecond, 101},
        {"one tick before the wrap", 0xFFFFFFFE, 2250, 10 * kSecond, 1},
        {"forty ticks across the wrap", 0xFFFFFFF0, kSecond, 10 * kSecond, 0xFFFFFFF0u + 40 + 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        hli_count = num_of_times = vobu_button_hl = 0;
        nav_timer_counter = c.counter;
        EXPECT_EQ(Process([&](NVPCK& p) {
                      p.pci.hli_s_ptm = static_cast<u32>(p.dsi.nv_pck_scr + c.start);
                      p.pci.hli_e_ptm = static_cast<u32>(p.dsi.nv_pck_scr + c.end);
                      p.pci.foac_btnn = 0;
                  }),
                  0);
        EXPECT_EQ(highlight_expire, c.highlight);
        EXPECT_NE(highlight_expire, kDeadlineDisarmed);
        EXPECT_EQ(wait_for_button_hl, 1);
        EXPECT_EQ(hli_count, 1);
    }
}

TEST_F(Highlight, APackWithoutAValidHighlightDisarmsBoth) {
    // Two button groups allow 18 buttons each; 19 makes the highlight invalid.
    Sector bad = menu_;
    const size_t hli = kPciPacketStart + 7 + 0x6E;
    bad[hli] = static_cast<u8>((bad[hli] & 0xCF) | 0x20);
    bad[kPciPacketStart + 7 + 0x71] = 19;
    highlight_expire = 5;
    button_sl_expire = 6;
    ASSERT_EQ(Feed(bad), 0);
    EXPECT_EQ(nvpck.pci.hli_ss, 0);
    EXPECT_EQ(highlight_expire, kDeadlineDisarmed);
    EXPECT_EQ(button_sl_expire, kDeadlineDisarmed);
}

TEST_F(Highlight, TheSameHighlightIsNotArmedAgainNorOneWithoutButtons) {
    hli_count = 1;
    highlight_expire = kDeadlineDisarmed;
    (void)Process([](NVPCK& p) { p.pci.hli_ss = 2; });
    EXPECT_EQ(highlight_expire, kDeadlineDisarmed);
    hli_count = 0;
    (void)Process([](NVPCK& p) { p.pci.btn_ns = 0; });
    EXPECT_EQ(highlight_expire, kDeadlineDisarmed);
    player_state = PLAYER_STATE_FORWARD_TRICK;
    (void)Process([](NVPCK& p) { p.pci.hli_ss = 2; });
    EXPECT_NE(highlight_expire, kDeadlineDisarmed) << "outside normal play every highlight is armed";
}

TEST_F(Highlight, TheButtonSelectionEndArmsOrActivatesInTheCellsLastVobu) {
    nav_timer_counter = 1000;
    (void)Process([](NVPCK& p) {
        p.pci.foac_btnn = 2;
        p.pci.btn_sl_e_ptm = p.dsi.nv_pck_scr + 2 * kSecond;
        p.dsi.vobu_srch[20] = 0x100;  // not the last VOBU
    });
    EXPECT_EQ(button_sl_expire, 1080u);
    EXPECT_TRUE(navcalls::Named("PEiStreamCtrlSendDVDButtonCmd").empty());

    // Ending inside the cell's last VOBU there is no later pack to wait for.
    button_sl_expire = kDeadlineDisarmed;
    num_of_times = vobu_button_hl = 0;
    (void)Process([](NVPCK& p) {
        p.pci.foac_btnn = 2;
        p.pci.btn_sl_e_ptm = p.pci.vobu_s_ptm + 1;
        p.pci.vobu_e_ptm = p.pci.vobu_s_ptm + 2;
        p.dsi.vobu_srch[20] = 0x3FFFFFFF;
    });
    EXPECT_EQ(button_sl_expire, kDeadlineDisarmed);
    EXPECT_EQ(button_num, 1);
    const auto drawn = navcalls::Named("PEiStreamCtrlSendDVDButtonCmd");
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[1].args[0], 0u) << "the highlight goes after the action colours";

    // A forced button past the count is no forced activation.
    navcalls::Record();
    num_of_times = vobu_button_hl = 0;
    (void)Process([](NVPCK& p) {
        p.pci.foac_btnn = 9;
        p.pci.btn_sl_e_ptm = p.dsi.nv_pck_scr + 2 * kSecond;
    });
    EXPECT_EQ(button_sl_expire, kDeadlineDisarmed);
}

}  // namespace
}  // namespace navpack_test
