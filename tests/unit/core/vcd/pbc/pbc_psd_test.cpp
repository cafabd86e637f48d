// The PSD's lists as the parsers and the link checks read them, and what
// happens when a descriptor lies partly or wholly outside the PSD as read.
#include "pbc_rig.h"

namespace vcd_pbc_test {
namespace {

using namespace vcd;

TEST_F(PbcTest, APlayListIsReadBigEndianAndItsTableEndsWithThePsd) {
    // The count says 200 but only two items are written, so the PSD as read ends at byte 32 + 14 +
    // 2 * 2 = 50.
    Put(4, PlayListDesc{.lid = 0x1234,
                        .prev = 0x0102,
                        .next = 0x0304,
                        .ret = 0x0506,
                        .playingTime = 30,
                        .wait = 61,
                        .autoWait = 3,
                        .items = {1000, 0x0203},
                        .noi = 200});
    PLAY_LIST list{};
    ASSERT_EQ(pbcParsePlayList(&list, At(4)), 0);
    EXPECT_EQ(list.type, kPlayListType);
    EXPECT_EQ(list.noi, kPlayListItems);  // 200 counted as the 128 the table holds
    EXPECT_EQ(list.lid, 0x1234);
    EXPECT_EQ(list.prev, 0x0102);
    EXPECT_EQ(list.next, 0x0304);
    EXPECT_EQ(list.ret, 0x0506);
    EXPECT_EQ(list.playingTime, 30);
    EXPECT_EQ(list.wait, 61);
    EXPECT_EQ(list.autoWait, 3);
    EXPECT_EQ(list.items[0], 1000);
    EXPECT_EQ(list.items[1], 0x0203);
    // The buffer beyond the PSD as read holds old bytes: none of them is read.
    g_psd_addr[g_psd_read] = 0x12;
    // The changed byte, at 50, is the high byte of items[2]. Start-up fills the buffer with 0xFF,
    // so a parser reading past the end could go unnoticed without this change.
    ASSERT_EQ(pbcParsePlayList(&list, At(4)), 0);
    for (u32 i = 2; i < kPlayListItems; ++i) EXPECT_EQ(list.items[i], kNoLink) << i;
}

TEST_F(PbcTest, ASelectionListIsReadAndItsCountHeldToTheTable) {
    // The fixed part of a selection list is 20 bytes, so with three offsets the PSD ends at byte
    // 26, although the count claims 250. Entries from ofs[3] on therefore have no bytes behind
    // them and read as kNoLink.
    Put(0, SelectListDesc{.lid = 3,
                          .bsn = 2,
                          .prev = 1,
                          .next = 2,
                          .ret = 3,
                          .def = 4,
                          .timeout = 5,
                          .wait = 2,
                          .loop = 0x82,
                          .item = 1001,
                          .ofs = {10, 11, 12},
                          .nos = 250});
    SELECT_LIST list{};
    ASSERT_EQ(pbcParseSelectList(&list, At(0)), 0);
    EXPECT_EQ(list.nos, kSelections);
    EXPECT_EQ(list.bsn, 2);
    EXPECT_EQ(list.lid, 3);
    EXPECT_EQ((std::vector<u16>{list.prev, list.next, list.ret, list.def, list.timeout}),
              (std::vector<u16>{1, 2, 3, 4, 5}));
    EXPECT_EQ(list.wait, 2);
    EXPECT_EQ(list.loop, 0x82);
    EXPECT_EQ(list.item, 1001);
    EXPECT_EQ((std::vector<u16>{list.ofs[0], list.ofs[1], list.ofs[2], list.ofs[3], list.ofs[98]}),
              (std::vector<u16>{10, 11, 12, kNoLink, kNoLink}));
}

TEST_F(PbcTest, ADescriptorWhoseFixedPartLiesOutsideThePsdIsNotParsed) {
    Put(0, PlayListDesc{.items = {2}});
    // The list is 16 bytes long: end - 13 is byte 3, one byte short of the 14 a play list needs,
    // and also short of the 20 a selection list needs.
    const u32 end = g_psd_read;
    struct Case {
        const char* name;
        const u8* at;
    };
    const Case cases[] = {
        {"13 of 14 fixed bytes", g_psd_addr + end - 13},
        {"at the end", g_psd_addr + end},
        {"before the buffer", g_psd_addr - 1},
        {"beyond the buffer", g_psd_addr + kPsdBytes},
        {"null", nullptr},
    };
    for (const Case& c : cases) {
        PLAY_LIST play{};
        // 77 is a marker. A parser that filled the record before checking the length would
        // overwrite it.
        play.lid = 77;
        SELECT_LIST select{};
        select.lid = 77;
        EXPECT_EQ(pbcParsePlayList(&play, c.at), 0xFF) << c.name;
        EXPECT_EQ(pbcParseSelectList(&select, c.at), 0xFF) << c.name;
        EXPECT_EQ(play.lid, 77) << c.name << ": the record is left as it was";
        EXPECT_EQ(select.lid, 77) << c.name;
    }
    EXPECT_EQ(psd_bytes_left(g_psd_addr + end - 13), 13u);
    // The fixed part alone suffices; the table reads as empty.
    PLAY_LIST play{};
    // The parser does not check the type byte itself: at byte 2 it meets 0x00, the high byte of
    // lid 2, and still returns 0. Telling the types apart is left to the callers.
    EXPECT_EQ(pbcParsePlayList(&play, g_psd_addr + end - 14), 0);
    // A PSD said to be larger than the buffer is read only as far as the buffer.
    g_psd_read = kPsdBytes + 100;
    // The last byte of the buffer leaves 1 byte. Counting from g_psd_read alone would give 101.
    EXPECT_EQ(psd_bytes_left(g_psd_addr + kPsdBytes - 1), 1u);
}

TEST_F(PbcTest, AListOutsideThePsdEndsPlaybackLikeAnUnknownType) {
    Put(0, PlayListDesc{.items = {2}});
    Put(4, PlayListDesc{.items = {2}});
    // The second list ends at byte 32 + 16 = 48, so byte 38 has 10 bytes left of the 14 needed. It
    // gets a valid type below, so that only the length can refuse it.
    const u32 straddling = g_psd_read - 10;
    std::memset(g_psd_addr + g_psd_read, 0x10, 64);  // old bytes beyond the PSD look like a list
    g_psd_addr[straddling] = kPlayListType;
    struct Case {
        const char* name;
        u32 byte_offset;
        bool logged;
    };
    // The first case lands in the old bytes that look like a list, so only the bounds check stops
    // it. The second is the largest link times the largest one-byte multiplier. The last points at
    // byte 33, the item count 1 of list 4, which is neither list type.
    const Case cases[] = {
        {"beyond the PSD", g_psd_read + 8, true},
        {"beyond the buffer", 0xFFFF * 255u, true},
        {"fixed part cut by the end", straddling, true},
        {"unknown type", 4 * kMultiplier + 1, false},
    };
    for (const Case& c : cases) {
        LogCapture log;
        // List, mode, scene and timer are all set away from their stopped values, so each reset
        // checked below has to be made by the call.
        g_current_psd = At(4);
        pbc_mode = MODE_PLAYING;
        g_scene = 9;
        (void)OS_TimerSetMsec(apause_timer, 5000);
        navcd::Clear();
        EXPECT_EQ(pbc_list_play(c.byte_offset), 0u) << c.name;
        // The order is part of the check: the logo comes up first, then the reader stops, and the
        // event goes out last.
        EXPECT_EQ(navcd::Lines(),
                  (Lines{"GetState", "splash 3", "PlaneVisible 1 1", "DRStop", "event 3 2 0"}))
            << c.name;
        EXPECT_EQ(pbc_mode, MODE_STOPPED) << c.name;
        EXPECT_EQ(g_scene, 1) << c.name;
        EXPECT_EQ(g_current_psd, g_psd_addr) << c.name;
        EXPECT_EQ(TimerMsec(), 0u) << c.name;
        // Either wording counts as the bounds message. An unknown type ends playback in the same
        // way but logs neither.
        EXPECT_EQ(log.contains("beyond the PSD") || log.contains("outside the PSD"), c.logged) << c.name;
    }
}

TEST_F(PbcTest, LinksComeFromTheCurrentListOfEitherType) {
    Put(0, PlayListDesc{.prev = 1, .next = 2, .ret = 3, .items = {2}});
    Put(8, SelectListDesc{.prev = 4, .next = 5, .ret = 6, .def = 7, .loop = 0x81, .ofs = {9}});
    Put(16, PlayListDesc{.items = {2}});
    // Type 0x20 is neither kind of list, so every link reads as absent and the jump timing as 0.
    g_psd_addr[16 * kMultiplier] = 0x20;
    struct Case {
        u16 offset;
        std::vector<u16> links;  // next, prev, return, default, jump timing
    };
    // A play list has no default link and no jump timing, hence kNoLink and 0. In the selection
    // list, bit 7 of loop 0x81 gives 0xFF.
    const Case cases[] = {
        {0, {2, 1, 3, kNoLink, 0}},
        {8, {5, 4, 6, 7, 0xFF}},
        {16, {kNoLink, kNoLink, kNoLink, kNoLink, 0}},
    };
    for (const Case& c : cases) {
        g_current_psd = At(c.offset);
        EXPECT_EQ((std::vector<u16>{pbc_next_check(), pbc_prev_check(), pbc_ret_check(), pbc_default_check(),
                                    pbc_loop_jump_chk()}),
                  c.links)
            << c.offset;
    }
    g_current_psd = g_psd_addr + g_psd_read;
    EXPECT_EQ(pbc_next_check(), kNoLink);
}

// ENTRIES: track 2 at 00:04:00, 00:10:00, 00:20:00; track 3 at 00:30:00.
void WriteEntries() {
    const u8 records[][4] = {{0x02, 0x00, 0x04, 0x00},
                             {0x02, 0x00, 0x10, 0x00},
                             {0x02, 0x00, 0x20, 0x00},
                             {0x03, 0x00, 0x30, 0x00}};
    // The count is stored in host order, while the records are BCD bytes: track, minute, second,
    // frame.
    const u16 count = 4;
    std::memcpy(g_entry_vcd + ENTRIES_COUNT, &count, 2);
    std::memcpy(g_entry_vcd + ENTRIES_FIRST, records, sizeof records);
}

TEST_F(PbcTest, TheDefaultByEntryPointTakesTheSelectionOfThePlayingEntry) {
    WriteEntries();
    Put(0, SelectListDesc{.def = 0xFFFD, .ofs = {20, 21, 22}});
    Put(20, SelectListDesc{.def = 0xFFFE, .ofs = {30, 31}});
    struct Case {
        u16 list;
        u32 play_time;
        u16 selection_no;
        u16 link;
    };
    // Play times pack track, minute, second and frame as BCD, one byte each. The selection is the
    // last entry of the playing track at or before that time, counted from 0 within the track:
    // 00:09:59 is still entry 0, 00:10:00 is entry 1, and track 3 starts again at 0. Track 4 has
    // no entry, so the number is 0xFFFF.
    const Case cases[] = {
        {0, 0x02000400, 0, 20},           {0, 0x02000959, 0, 20}, {0, 0x02001000, 1, 21},
        {0, 0x02003000, 2, 22},           {0, 0x03003500, 0, 20}, {20, 0x02002000, 2, kNoLink},
        {0, 0x04000000, 0xFFFF, kNoLink},
    };
    for (const Case& c : cases) {
        // List 20 has two offsets, so selection number 2 finds none and the link is kNoLink,
        // though the number itself is valid.
        g_current_psd = At(c.list);
        pbc_play_time = c.play_time;
        EXPECT_EQ(pbc_get_selection_no(), c.selection_no) << std::hex << c.play_time;
        EXPECT_EQ(pbc_default_check(), c.link) << std::hex << c.play_time;
    }
    // The records stay in the image, so only the count of 0 can make the lookup fail.
    const u16 none = 0;
    std::memcpy(g_entry_vcd + ENTRIES_COUNT, &none, 2);
    pbc_play_time = 0x02000400;
    EXPECT_EQ(pbc_get_selection_no(), 0xFFFF);
}

}  // namespace
}  // namespace vcd_pbc_test
