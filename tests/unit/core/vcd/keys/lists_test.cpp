// Keys on the PSD's lists: numeric selection, jump timing, next and previous
// within a play list and through the links.
#include "key_rig.h"

namespace vcd_keys_test {
namespace {

// List offsets (times the multiplier 8 give the PSD byte).
constexpr u16 kMenu = 0;    // selection list, list ID 1
// Byte 32; the menu's 26 bytes end before it.
constexpr u16 kFirst = 4;   // play list of three segments, list ID 2
// The first play list fills bytes 32 to 51, and the next multiple of 8 is 56, which is offset 7.
constexpr u16 kSecond = 7;  // play list of one segment, list ID 3 (after the first's 20 bytes)

// The fixture links a menu and two play lists: both play lists name the menu as previous and
// return list and have no next list (0xFFFF). Tests choose the list and item with Current and the
// mode with In, then press a key and look at where g_current_psd and g_list_item ended up.
class ListKeyTest : public KeyTest {
protected:
    void SetUp() override {
        // This has to run first: it allocates the PSD buffer that Psd writes to and clears
        // g_info_vcd, which would wipe the entries set below.
        KeyTest::SetUp();
        MakeMenu(0x01, 0x00, 0x04);
        Psd(kFirst * 8, {0x10, 3,    0x00, 0x02, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00,
                         0x00, 0x00, 0,    0,    0x03, 0xE8, 0x03, 0xE8, 0x03, 0xE8});
        Psd(kSecond * 8,
            {0x10, 1, 0x00, 0x03, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0, 0, 0x03, 0xE8});
        // One motion-video segment at 00:04:00 for every item.
        const u16 maxSegment = 1;
        // Copied in host byte order, like the PSD size in the rig, whereas the list offsets inside
        // the PSD are written high byte first.
        std::memcpy(&vcd::g_info_vcd[vcd::INFO_MAX_SEGMENT], &maxSegment, 2);
        vcd::g_info_vcd[vcd::INFO_FIRST_SEGMENT] = 0x00;
        vcd::g_info_vcd[vcd::INFO_FIRST_SEGMENT + 1] = 0x04;
        vcd::g_info_vcd[vcd::INFO_FIRST_SEGMENT + 2] = 0x00;
        vcd::g_info_vcd[vcd::INFO_SEGMENT_CONTENT] = 0x0D;
        vcd::info_set_version(0x0200);
        vcd::g_pbc_on = 1;
    }
    // The selection list: selections 1 to 3 of which 3 has no list.
    void MakeMenu(u8 loop, u8 defHigh, u8 defLow) {
        // The default list and the loop byte vary between tests. The top bit of the loop byte is
        // the jump timing: 0x01 jumps at once, 0x81 waits for the item's end. Calling this again
        // overwrites the menu in place and leaves the play lists alone.
        Psd(kMenu * 8, {0x18,   0x00, 3,    1, 0x00, 0x01, 0xFF, 0xFF, 0x00,   kFirst, 0xFF,    0xFF, defHigh,
                        defLow, 0xFF, 0xFF, 0, loop, 0x03, 0xE8, 0x00, kFirst, 0x00,   kSecond, 0xFF, 0xFF});
    }
    // Places the navigator on a list without playing it; the offset is turned into a PSD byte by
    // the multiplier 8.
    static void Current(u16 offset, u8 item = 0) {
        vcd::g_current_psd = PsdAt(offset * 8u);
        vcd::g_list_item = item;
    }
};

struct SelectionCase {
    uintptr_t number;
    const char* log;  // null: plays
    u16 plays;
};

// The menu starts at selection 1 and has three, so 1 to 3 are legal. 257 is there because it would
// become 1 if cut to a byte; the number must be compared whole. Selection 3 is in range but its
// offset is 0xFFFF, which gives a different message.
TEST_F(ListKeyTest, NumbersSelectFromTheBaseToTheLastSelection) {
    const SelectionCase cases[] = {
        {0, "pbc_make_selection - illegal selection value: 0", 0},
        {4, "pbc_make_selection - illegal selection value: 4", 0},
        {257, "pbc_make_selection - illegal selection value: 257", 0},
        {3, "pbc_make_selection - offset doesn't exist", 0},
        {1, nullptr, kFirst},
        {2, nullptr, kSecond},
    };
    for (u8 mode : {vcd::MODE_PLAYING, vcd::MODE_LIST_END, vcd::MODE_HALTED}) {
        for (const SelectionCase& c : cases) {
            SCOPED_TRACE(std::to_string(mode) + " " + std::to_string(c.number));
            In(mode, mode == vcd::MODE_HALTED ? vcd::KIND_HALTED : vcd::KIND_NORMAL, 1);
            // An accepted number moves the current list, so every round goes back to the menu.
            Current(kMenu);
            LogCapture log;
            Key(vcd::KEY_NUMBER, c.number);
            if (c.log) {
                EXPECT_TRUE(log.contains(c.log));
                EXPECT_EQ(vcd::g_current_psd, PsdAt(kMenu));
            } else {
                EXPECT_EQ(vcd::g_current_psd, PsdAt(c.plays * 8u));
            }
            // With immediate jump timing nothing may be left waiting, whether the number was taken
            // or refused.
            EXPECT_EQ(vcd::g_pending_key, 0);
        }
    }
}

TEST_F(ListKeyTest, ADefaultChosenByEntryPointRefusesNumbers) {
    MakeMenu(0x01, 0xFF, 0xFD);
    In(vcd::MODE_PLAYING, vcd::KIND_NORMAL, 1);
    Current(kMenu);
    LogCapture log;
    // Number 1 is legal in this menu, but a default of 0xFFFD turns it down. The return value is 1
    // for a refusal and 0 for a selection taken or put off.
    EXPECT_EQ(vcd::pbc_make_selection(1), 1);
    EXPECT_TRUE(log.contains("pbc_make_selection - def_list_off is 0xfffd"));
}

TEST_F(ListKeyTest, UnderDelayedJumpTimingKeysWaitForTheItemsEnd) {
    MakeMenu(0x81, 0x00, kFirst);
    In(vcd::MODE_PLAYING, vcd::KIND_NORMAL, 1);
    Current(kMenu);
    EXPECT_EQ(vcd::pbc_make_selection(2), 0);
    EXPECT_EQ(vcd::g_pending_key, vcd::KEY_NUMBER);
    // The list is remembered as its offset, 7, and not as the PSD byte 56. The current list stays
    // the menu until the item ends.
    EXPECT_EQ(vcd::g_pending_list, kSecond);
    EXPECT_EQ(vcd::g_current_psd, PsdAt(kMenu));

    // Next, previous and return are put off in the same way: the key is noted and no event, engine
    // or reader call is made yet.
    for (u32 key : {vcd::KEY_NEXT, vcd::KEY_PREVIOUS, vcd::KEY_RETURN}) {
        SCOPED_TRACE(key);
        vcd::g_pending_key = 0;
        navcd::Clear();
        Key(key, 1);
        EXPECT_EQ(vcd::g_pending_key, key);
        EXPECT_EQ(navcd::Lines(), Lines{});
    }

    // At the list's end the item is over: the selection plays at once.
    vcd::g_pending_key = 0;
    // The delayed menu is still the current list, since none of the keys above has moved it, so
    // the mode is the deciding difference.
    In(vcd::MODE_LIST_END, vcd::KIND_NORMAL, 1);
    Key(vcd::KEY_NUMBER, 2);
    EXPECT_EQ(vcd::g_current_psd, PsdAt(kSecond * 8u));
    EXPECT_EQ(vcd::g_pending_key, 0);
}

// Event 10 carries the direction in its second word: 0 for next, 1 for previous. The last event is
// checked because starting an item may record others before it.
TEST_F(ListKeyTest, NextAndPreviousMoveWithinAPlayListThenFollowTheLinks) {
    In(vcd::MODE_PLAYING, vcd::KIND_NORMAL, 1);
    Current(kFirst, 0);
    Key(vcd::KEY_NEXT);
    EXPECT_EQ(vcd::g_list_item, 1);
    EXPECT_EQ(Events().back(), "event 10 0 0");

    navcd::Clear();
    Key(vcd::KEY_PREVIOUS, 1);
    EXPECT_EQ(vcd::g_list_item, 0);
    EXPECT_EQ(Events().back(), "event 10 1 0");

    // Item 0's previous is the list's previous link: the menu.
    navcd::Clear();
    Key(vcd::KEY_PREVIOUS, 1);
    EXPECT_EQ(vcd::g_current_psd, PsdAt(kMenu));
    EXPECT_EQ(Events().back(), "event 10 1 0");
}

TEST_F(ListKeyTest, NextOnTheLastItemWithoutANextLinkIsRefused) {
    In(vcd::MODE_PLAYING, vcd::KIND_NORMAL, 1);
    // Item 2 is the last of three and the list's next link is 0xFFFF, so there is nowhere to go
    // and the item must stay.
    Current(kFirst, 2);
    Key(vcd::KEY_NEXT);
    EXPECT_EQ(Events(), Lines{"event 0 0 0"});
    EXPECT_EQ(vcd::g_list_item, 2);
}

TEST_F(ListKeyTest, ListEndPreviousAtItemOneTakesThePreviousLink) {
    In(vcd::MODE_LIST_END, vcd::KIND_NORMAL, 1);
    Current(kFirst, 2);
    Key(vcd::KEY_PREVIOUS, 1);
    EXPECT_EQ(vcd::g_list_item, 1);
    EXPECT_EQ(Events(), Lines{});

    // In does not touch g_list_item, so this press starts from item 1. At the list end item 1
    // already leaves for the menu, while during play it goes back to item 0.
    In(vcd::MODE_LIST_END, vcd::KIND_NORMAL, 1);
    navcd::Clear();
    Key(vcd::KEY_PREVIOUS, 1);
    EXPECT_EQ(vcd::g_current_psd, PsdAt(kMenu));
    EXPECT_EQ(Events().back(), "event 10 1 0");
}

TEST_F(ListKeyTest, ListEndNextPlaysTheNextItemWithoutAnEvent) {
    In(vcd::MODE_LIST_END, vcd::KIND_NORMAL, 1);
    vcd::g_repeat_mode = vcd::REPEAT_TRACK;
    Current(kFirst, 0);
    Key(vcd::KEY_NEXT);
    EXPECT_EQ(vcd::g_list_item, 1);
    // The one event reports the track repeat being switched off; event 10, sent for the same key
    // during play, is absent.
    EXPECT_EQ(Events(), Lines{"event 12 0 0"});
}

TEST_F(ListKeyTest, ReturnFollowsTheReturnLink) {
    for (u8 mode : {vcd::MODE_PLAYING, vcd::MODE_LIST_END, vcd::MODE_HALTED}) {
        SCOPED_TRACE(int(mode));
        // Playing starts from the paused kind here, and return then announces play first; from
        // list end and halt the first event is 59.
        In(mode, mode == vcd::MODE_PLAYING ? vcd::KIND_PAUSED : vcd::KIND_NORMAL, 1);
        Current(kSecond);
        navcd::Clear();
        Key(vcd::KEY_RETURN);
        EXPECT_EQ(vcd::g_current_psd, PsdAt(kMenu));
        const Lines events = Events();
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events.front(), mode == vcd::MODE_PLAYING ? "event 2 0 0" : "event 59 0 0");
    }
}

TEST_F(ListKeyTest, PlayWhilePlayingAListTakesTheDefault) {
    In(vcd::MODE_PLAYING, vcd::KIND_NORMAL, 1);
    Current(kMenu);
    Key(vcd::KEY_PLAY);
    EXPECT_EQ(Events().front(), "event 2 0 0");
    // The menu's default list is offset 4, so play on a menu acts like choosing it.
    EXPECT_EQ(vcd::g_current_psd, PsdAt(kFirst * 8u));
}

TEST_F(ListKeyTest, ALocationInASegmentRestartsItsList) {
    std::vector<u8> lot(vcd::kLotBytes, 0xFF);
    const u16 lids = 3;
    std::memcpy(&vcd::g_info_vcd[vcd::INFO_MAX_LIST_ID], &lids, 2);
    // Entry 0 is the disc's reserved word; list ID n is entry n.
    const u16 offsets[] = {0, kMenu, kFirst, kSecond};
    // Scene 3 leads to entry 3, which holds offset 7 and so PSD byte 56. Unlike the PSD, the table
    // holds its offsets in host byte order.
    std::memcpy(lot.data(), offsets, sizeof offsets);
    vcd::g_lot_addr = lot.data();
    In(vcd::MODE_PLAYING, vcd::KIND_NORMAL, 1);
    vcd::tagNAV_VCD_LOCATION record{};
    record.size = 16;
    record.mode = vcd::MODE_PLAYING;
    record.pbcOn = 1;
    record.track = 1;
    record.scene = 3;
    vcd::play_location(&record);
    // The table is a local vector, so the global pointer is dropped before any check can leave the
    // test.
    vcd::g_lot_addr = nullptr;
    EXPECT_EQ(vcd::g_current_psd, PsdAt(kSecond * 8u));
    EXPECT_EQ(vcd::g_scene.load(), 3);
    EXPECT_EQ(vcd::g_pbc_on.load(), 1);
    // The play in progress is fully stopped, as by a second stop press, before the list starts.
    EXPECT_EQ(Events().front(), "event 3 1 0");
}

}  // namespace
}  // namespace vcd_keys_test
