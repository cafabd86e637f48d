// Starting lists and play items: wait codes, the item number ranges, an
// empty play list, a refused item and the list of a list ID.
#include "pbc_rig.h"

namespace vcd_pbc_test {
namespace {

using namespace vcd;

TEST(PbcWaitTime, CodesDecodeToSeconds) {
    // Codes up to 60 are seconds as they stand, and from 61 on each step adds ten: 61 gives 60 + 1
    // * 10 = 70, 100 gives 60 + 40 * 10 = 460 and 254 gives 60 + 194 * 10 = 2000. Code 255 leaves
    // this formula and means a wait without end.
    const std::pair<u8, u32> cases[] = {{0, 0},     {1, 1},      {60, 60},           {61, 70},
                                        {100, 460}, {254, 2000}, {255, kWaitForever}};
    for (const auto& [code, seconds] : cases) EXPECT_EQ(pbc_get_waite_time(code), seconds) << int(code);
}

TEST_F(PbcTest, PlayItemNumbersEndTheListPlayATrackOrAreRefused) {
    struct Case {
        u16 item;
        u16 result;
        u8 track;  // g_track afterwards (5 before)
        bool ends;
    };
    const Case cases[] = {
        {0, 0, 5, true},          {1, 0, 5, true},
        {2, 0xFFFF, 2, false},    {99, 0xFFFF, 99, false},
        {600, 0xFFFF, 5, false},  {999, 0xFFFF, 5, false},
        {2980, 0xFFFF, 5, false}, {0xFFFF, 0xFFFF, 5, false},
    };
    for (const Case& c : cases) {
        // The globals start at values a wrong result would show: track 5 must survive a refusal,
        // cdda_track must fall from 1 to 0, and the mode must move to MODE_PLAYING only for items
        // 0 and 1.
        g_track = 5;
        pbc_end_flag = 0;
        pbc_mode = MODE_LIST_END;
        cdda_track = 1;
        navcd::Clear();
        const u16 result = pbc_play_item(c.item, 30);
        // The queue is not drained on this path, so a message left by item 2 or 99 would turn up
        // in the case of item 600, which expects none.
        if (c.item >= 2 && c.item <= 99) {
            // The track request is the play requests' own: only its choice is checked here.
            EXPECT_EQ(g_track, c.track) << c.item;
            continue;
        }
        EXPECT_EQ(result, c.result) << c.item;
        EXPECT_EQ(g_track, c.track) << c.item;
        EXPECT_EQ(cdda_track, 0) << c.item;
        // Message 8 is the end of play, handled later by pbc_play_end. Queued() also empties the
        // queue, so the next case starts clean.
        EXPECT_EQ(Queued(), c.ends ? Lines{"8 0 0"} : Lines{}) << c.item;
        EXPECT_EQ(pbc_end_flag, c.ends ? 1 : 0) << c.item;
        EXPECT_EQ(pbc_mode, c.ends ? MODE_PLAYING : MODE_LIST_END) << c.item;
        EXPECT_TRUE(navcd::Lines().empty()) << c.item;
    }
    // An end already on its way is not posted twice.
    pbc_end_flag = 1;
    // pbc_end_flag marks an end message still to be handled. Item 0 still returns 0 then, but
    // posts nothing.
    EXPECT_EQ(pbc_play_item(0, 0), 0);
    EXPECT_TRUE(Queued().empty());
}

TEST_F(PbcTest, AnEmptyFirstPlayListPostsTheKeyOfItsFirstLink) {
    struct Case {
        u16 prev, next, ret;
        tagNAV_COMMAND key;
    };
    // The first link present wins, in the order next, previous, return. With none of them the key
    // is KEY_STOP.
    const Case cases[] = {
        {1, 2, 3, KEY_NEXT},
        {1, kNoLink, 3, KEY_PREVIOUS},
        {kNoLink, kNoLink, 3, KEY_RETURN},
        {kNoLink, kNoLink, kNoLink, KEY_STOP},
    };
    for (const Case& c : cases) {
        Put(4, PlayListDesc{.lid = 2, .prev = c.prev, .next = c.next, .ret = c.ret});
        // Scene 1 selects this branch. The same empty list met at scene 7, in a later test, posts
        // an end of play instead of a key.
        g_scene = 1;
        g_current_psd = At(0);
        EXPECT_EQ(pbc_list_play(4 * kMultiplier), 0u);
        EXPECT_EQ(pbc_mode, MODE_LIST_END);
        EXPECT_EQ(Queued(), Lines{"1 " + std::to_string(c.key) + " 0"}) << c.key;
        EXPECT_EQ(g_current_psd, At(4)) << "the key takes the empty list's own link";
        EXPECT_EQ(g_scene, 1);
    }
}

// List ID 1 played leaves the scene at 1: an empty list it leads to must
// hand on through its own next link, not back through list 1's to itself.
TEST_F(PbcTest, AnEmptyListAfterListOneHandsOnThroughItsOwnLink) {
    // Offset 4 is byte 4 * 8 = 32, and a play list with one item takes 14 + 2 = 16 bytes, so these
    // lists do not overlap.
    Put(0, PlayListDesc{.lid = 1, .next = 4, .items = {0}});
    Put(4, PlayListDesc{.lid = 2, .next = 8});
    Put(8, PlayListDesc{.lid = 3, .items = {0}});
    ASSERT_EQ(pbc_list_play(0), 0u);
    ASSERT_EQ(g_scene, 1);
    (void)Queued();
    ASSERT_EQ(pbc_list_play(4 * kMultiplier), 0u);
    EXPECT_EQ(Queued(), Lines{"1 " + std::to_string(KEY_NEXT) + " 0"});
    EXPECT_EQ(pbc_next_check(), 8u) << "list 3, not list 2 again";
}

TEST_F(PbcTest, AnEmptyPlayListMetLaterEndsAtOnceAndItsNextLinkApplies) {
    Put(4, PlayListDesc{.lid = 2, .next = 8});
    Put(8, PlayListDesc{.lid = 3, .items = {0}});
    g_scene = 7;
    ASSERT_EQ(pbc_list_play(4 * kMultiplier), 0u);
    EXPECT_EQ(g_scene, 2);
    EXPECT_EQ(g_current_psd, At(4));
    EXPECT_EQ(Queued(), Lines{"8 0 0"});
    // The end message was taken out above, so its handler is called by hand. It follows link 8 to
    // list 3, whose item 0 ends at once too; that second message can be posted only because the
    // end flag was cleared in between.
    g_play_kind = KIND_NORMAL;
    pbc_play_end();
    EXPECT_EQ(g_scene, 3);
    EXPECT_EQ(g_current_psd, At(8));
    EXPECT_EQ(Queued(), Lines{"8 0 0"});
}

TEST_F(PbcTest, ARefusedItemLeavesThePreviousListCurrent) {
    Put(0, PlayListDesc{.lid = 1, .items = {0}});
    Put(4, PlayListDesc{.lid = 2, .items = {600}});
    Put(8, SelectListDesc{.lid = 3, .item = 2980});
    // pbc_list_play returns 0 for a refused item as well, so g_current_psd is what shows the
    // refusal here.
    for (u16 offset : {4, 8}) {
        g_current_psd = At(0);
        EXPECT_EQ(pbc_list_play(offset * kMultiplier), 0u);
        EXPECT_EQ(g_current_psd, At(0)) << offset;
        EXPECT_TRUE(Queued().empty());
    }
}

TEST_F(PbcTest, ListStartsSetTheirWaitsLoopsAndScene) {
    Put(4, PlayListDesc{.lid = 2, .autoWait = 3, .items = {0, 2}});
    g_scene = 5;
    ASSERT_EQ(pbc_list_play(4 * kMultiplier), 0u);
    EXPECT_EQ(pbc_apause_tim, 3u);
    EXPECT_EQ(g_list_item, 0);
    EXPECT_EQ(g_scene, 2);

    // The low seven bits of loop are the count, so 0x83 gives 3. Bit 7 is the jump timing that
    // pbc_loop_jump_chk reports.
    Put(8, SelectListDesc{.lid = 3, .loop = 0x83, .item = 0});
    g_pending_key = KEY_NEXT;
    // Item 0 of the list before has set the end flag, so it is reset before the next list starts.
    pbc_end_flag = 0;
    ASSERT_EQ(pbc_list_play(8 * kMultiplier), 0u);
    EXPECT_EQ(g_loop_count, 3);
    EXPECT_EQ(g_pending_key, 0);
    EXPECT_EQ(pbc_apause_tim, 0u);
    EXPECT_EQ(g_scene, 3);
    EXPECT_EQ(g_previous_psd, At(4));
    EXPECT_EQ(g_current_psd, At(8));
}

TEST_F(PbcTest, AListIdPlaysThroughTheLot) {
    Put(0, PlayListDesc{.lid = 1, .items = {0}});
    Put(4, PlayListDesc{.lid = 2, .items = {0}});
    Lot(1, 0);
    Lot(2, 4);
    Lot(3, kNoLink);
    struct Case {
        u16 scene;
        u8* played;  // null: nothing
    };
    // Lot() raises the maximum list ID to 3. List 3 is within it but has no offset, 4 lies beyond
    // it and 0 is no list ID; all three play nothing, yet the call still returns 0.
    const Case cases[] = {{1, At(0)}, {2, At(4)}, {3, nullptr}, {4, nullptr}, {0, nullptr}};
    for (const Case& c : cases) {
        g_scene = c.scene;
        g_current_psd = nullptr;
        pbc_end_flag = 0;
        EXPECT_EQ(pbc_scene_play(), 0) << c.scene;
        EXPECT_EQ(g_current_psd, c.played) << c.scene;
        EXPECT_EQ(Queued(), c.played ? Lines{"8 0 0"} : Lines{}) << c.scene;
    }
}

}  // namespace
}  // namespace vcd_pbc_test
