// The reader's and the engine's callbacks: their answers, what they post to
// the navigation queue (the engine's records carried in p1 and p2), the NAV
// pack taken into nvpck and nv_pck_buf, and silence once the task is asked
// to end.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/dvd/ifo/dvd_pgci.h"
#include "core/dvd/streams/hw_init.h"
#include "core/dvd/navpack/parstask.h"
#include "core/dvd/pgc/pgc_play.h"
#include "core/dvd/trickmode/trickmode.h"
#include "dvd_app_rig.h"
#include "pe/pe_app/pe_events.h"
#include "pe/pe_consumer/cPEConsumer.h"
#include "fixtures/dvd_pack_writer.h"

namespace {

using dvdapp_test::Event;

// The pack holds two packets back to back. The second starts at byte 986, and in both the data
// begins 7 bytes in: byte 7 for the first and 986 + 7 = 993 for the second. Each carries its own
// copy of the block number, so PackAt writes `lbn` twice.
constexpr std::size_t kDsiAt = 986;
constexpr std::size_t kDsiData = kDsiAt + 7;

// A NAV pack at `lbn` whose forward search pointers (entries 1 to 19: 240,
// 120, 60, 20, 15 ... 1 VOBUs ahead) are their own distance, except 60 ahead
// which has none.
std::vector<u8> PackAt(u32 lbn, u32 endPtm, u32 vobEndPtm) {
    std::vector<u8> pack = dvdpack::NavPack({.endPtm = endPtm});
    dvdpack::PutBe32(pack, 7, lbn);
    dvdpack::PutBe32(pack, kDsiData + 4, lbn);
    dvdpack::PutBe32(pack, kDsiData + 0x30, vobEndPtm);
    const u32 ahead[19] = {240, 120, 60, 20, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1};
    // Slot 0 of the pointer table is left alone, so entry i of `ahead` goes to slot i + 1. Bit 31
    // marks a pointer that exists: 240 ahead is stored as 0x800000F0, while 60 ahead gets the
    // pattern for no pointer.
    for (u32 i = 0; i < 19; ++i)
        dvdpack::PutBe32(pack, kDsiData + 0xEA + 4 * (i + 1),
                         ahead[i] == 60 ? 0xBFFFFFFF : 0x80000000 | ahead[i]);
    return pack;
}

class DvdAppCallbacks : public ::testing::Test {
protected:
    // The callbacks work on process-wide globals, so each test starts from cleared ones.
    // Sub-picture stream 0 is the selected one, which is the stream whose sync offset the
    // look-ahead test writes.
    void SetUp() override {
        skip_expire = kDeadlineDisarmed;
        nav_pack_abort = 0;
        last_vobu_mode = 0;
        clear_search = 0;
        disc_error_count = 0;
        valid_lbn_for_rsm = 0;
        gSPUSubStreamID = 0;
        next_cell = 0;
        pgc_gi = {};
        std::memset(c_pbi, 0, sizeof c_pbi);
        std::memset(nv_pck_buf, 0, sizeof nv_pck_buf);
    }
    // The flag silences both callbacks, so leaving it set would make every later test in this
    // program see no posts.
    void TearDown() override { fKillNavTasks = 0; }

    // Builds the engine's record by hand, with the second packet's address first and the start of
    // the pack after it, and returns the callback's answer. The record only points into `pack`,
    // which has to outlive the call.
    u32 NavPackEvent(std::vector<u8>& pack) {
        tagPE_CONSUMER_EVENT_NAV_PACK record{pack.data() + kDsiAt, pack.data(), 0, 0};
        return dvdPEEventCallback(nullptr, PE_EVENT_NAV_PACK, &record);
    }

    dvdapp_test::StatusRecorder status_;
    dvdapp_test::QueueOnly queue_;
};

TEST_F(DvdAppCallbacks, EngineEventsPostTheirRecordsWordsAndAnswer) {
    int context = 0;
    tagPE_CONSUMER_EVENT_STREAM end{&context, 1};
    tagPE_CONSUMER_EVENT_DECODE_DONE done{0x1234, 2};
    // The address of `end` serves here only as a recognisable pointer value. The test looks for it
    // again in p1 of the third message.
    tagPE_CONSUMER_EVENT_STREAM hold{&end, 0};
    EXPECT_EQ(dvdPEEventCallback(nullptr, PE_EVENT_END_OF_STREAM, &end), 0u);
    EXPECT_EQ(dvdPEEventCallback(nullptr, PE_EVENT_DECODE_DONE, &done), 0u);
    EXPECT_EQ(dvdPEEventCallback(nullptr, PE_EVENT_BOS_HOLD, &hold), 0u);
    // The begin of stream is answered with 4 and posts nothing, which is why four calls leave
    // three messages.
    EXPECT_EQ(dvdPEEventCallback(nullptr, PE_EVENT_BEG_OF_STREAM, nullptr), 4u);
    const auto posted = queue_.drain();
    ASSERT_EQ(posted.size(), 3u);
    EXPECT_EQ(posted[0].id, uintptr_t{NAV_MSG_LAST_DATA});
    EXPECT_EQ(posted[0].p1, reinterpret_cast<uintptr_t>(&context));
    EXPECT_EQ(posted[0].p2, 1u);
    EXPECT_EQ(posted[1].id, uintptr_t{NAV_MSG_DECODE_DONE});
    EXPECT_EQ(posted[1].p1, 0x1234u);
    EXPECT_EQ(posted[1].p2, 2u);
    EXPECT_EQ(posted[2].id, uintptr_t{NAV_MSG_DECODER_IDLE_END});
    EXPECT_EQ(posted[2].p1, reinterpret_cast<uintptr_t>(&end));
}

TEST_F(DvdAppCallbacks, BadOrUnknownEventWordsAndMissingRecordsPostNothing) {
    LogCapture log;
    // Event words are 64 bits wide. Cut to 32 bits, this one would read 0x20 with a single bit
    // set, so the refusal depends on the upper half being looked at too.
    EXPECT_EQ(dvdPEEventCallback(nullptr, 0x100000020ULL, nullptr), 0x80000001u);
    EXPECT_EQ(dvdPEEventCallback(nullptr, 0x80000001ULL, nullptr), 0x80000001u);
    EXPECT_TRUE(log.contains("PE_EVENT_INVALID"));
    // A well-formed event that the callback has no case for is logged but answered with 0, unlike
    // the malformed words above.
    EXPECT_EQ(dvdPEEventCallback(nullptr, PE_EVENT_RATE_RESET, nullptr), 0u);
    EXPECT_TRUE(log.contains("Unknown PE event = 64"));
    for (u64 event : {u64{PE_EVENT_END_OF_STREAM}, u64{PE_EVENT_DECODE_DONE}, u64{PE_EVENT_BOS_HOLD},
                      u64{PE_EVENT_NAV_PACK}})
        EXPECT_EQ(dvdPEEventCallback(nullptr, event, nullptr), 0u);
    EXPECT_TRUE(log.contains("FAILED -- NULL POINTER"));
    // The reader's callback draws the same distinction: a code outside its range gives 0xFFFFFFFF,
    // while a valid code without a case (PLAY, 4) gives 0.
    EXPECT_EQ(dvdDREventCallback(nullptr, static_cast<_tagDR_EVENT_CODE>(6), nullptr), 0xFFFFFFFFu);
    EXPECT_TRUE(log.contains("DR_EVENT_CODE_INVALID"));
    EXPECT_EQ(dvdDREventCallback(nullptr, DR_EVENT_PLAY, nullptr), 0u);
    EXPECT_TRUE(log.contains("Unknown DR event = 4"));
    // One check at the end covers all nine calls above, since nothing drained the queue in
    // between.
    EXPECT_TRUE(queue_.drain().empty());
    EXPECT_TRUE(status_.events().empty());
}

TEST_F(DvdAppCallbacks, AReadErrorPostsMessage95AndReportsIt) {
    EXPECT_EQ(dvdDREventCallback(nullptr, DR_EVENT_ERROR, nullptr), 0u);
    const auto posted = queue_.drain();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].id, uintptr_t{NAV_MSG_READ_ERROR});
    // The same 19 travels in the message's p1 and as the second value of the status event, so the
    // task and the listener learn of the same error.
    EXPECT_EQ(posted[0].p1, 19u);
    EXPECT_EQ(status_.events(), (std::vector<Event>{{54, 19, 0}}));
}

TEST_F(DvdAppCallbacks, OnceTheTaskIsToEndNoEventPostsOrReports) {
    fKillNavTasks = 1;
    std::vector<u8> pack = PackAt(5000, 135000, 0);
    // The record is present and the pack is well formed, so the silence below can come only from
    // the flag and not from the null or block number checks.
    tagPE_CONSUMER_EVENT_STREAM end{nullptr, 0};
    EXPECT_EQ(dvdDREventCallback(nullptr, DR_EVENT_ERROR, nullptr), 0u);
    EXPECT_EQ(dvdPEEventCallback(nullptr, PE_EVENT_END_OF_STREAM, &end), 0u);
    EXPECT_EQ(NavPackEvent(pack), 0u);
    EXPECT_TRUE(queue_.drain().empty());
    EXPECT_TRUE(status_.events().empty());
    EXPECT_EQ(nv_pck_buf[0], 0u);
}

TEST_F(DvdAppCallbacks, ANavPackFillsTheLookAheadAndResumeAddressesAndPosts94) {
    // The error count and the first look-ahead entry start with stale values, so the test sees
    // them replaced rather than merely left at zero.
    disc_error_count = 3;
    nv_pck_buf[0] = 4000;
    std::vector<u8> pack = PackAt(5000, 135000, 0);
    dvdpack::PutBe32(pack, kDsiData + 0x192 + 16, 0x80000007);  // sub-picture 0 began 7 sectors back
    EXPECT_EQ(NavPackEvent(pack), 0u);
    // The first four entries are 5000 plus the pointers 2, 6, 10 and 20 ahead. The fifth is the
    // pack's own address with no distance added.
    const u32 expected[kNvPckBufEntries] = {5002, 5006, 5010, 5020, 5000};
    for (u32 i = 0; i < kNvPckBufEntries; ++i) EXPECT_EQ(nv_pck_buf[i], expected[i]) << i;
    // Resuming has to start where the selected sub-picture began: 5000 - 7 = 4993. In the second
    // pack 3 - 7 would fall below zero, so the address stays 3.
    EXPECT_EQ(valid_lbn_for_rsm.load(), 4993u);
    EXPECT_EQ(disc_error_count.load(), 0u);
    const auto posted = queue_.drain();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].id, uintptr_t{NAV_MSG_NAV_PACK});

    // A sync offset beyond the pack's own address keeps the address.
    std::vector<u8> early = PackAt(3, 135000, 0);
    dvdpack::PutBe32(early, kDsiData + 0x192 + 16, 0x80000007);
    EXPECT_EQ(NavPackEvent(early), 0u);
    EXPECT_EQ(valid_lbn_for_rsm.load(), 3u);
}

TEST_F(DvdAppCallbacks, APackWhoseBlockNumbersDisagreeIsDropped) {
    std::vector<u8> pack = PackAt(5000, 135000, 0);
    // Only the first packet's copy of the block number changes, so the two read 4999 and 5000.
    dvdpack::PutBe32(pack, 7, 4999);
    EXPECT_EQ(NavPackEvent(pack), 0u);
    EXPECT_TRUE(queue_.drain().empty());
    EXPECT_EQ(nv_pck_buf[0], 0u);
}

TEST_F(DvdAppCallbacks, A16AnswersOnlyTheLastVobuBeforeASeamlessCellWithAnStcBreak) {
    struct Case {
        const char* what;
        u16 nextCell;
        u8 cells;
        u8 nextCategory;
        u8 stillTime;
        u32 vobEnd;
        u32 answer;
    };
    // `nextCell` counts from 1, so 1 means c_pbi[0] is playing and c_pbi[1] follows. The pack ends
    // at 135000: an equal `vobEnd` makes it the last VOBU of its VOB, and 200000 leaves more to
    // come. The categories 0x0A and 0x08 differ only in bit 0x02, the STC break. Each row after
    // the first changes one condition of the first, and that alone turns 16 into 0.
    const Case cases[] = {
        {"seamless with an STC break", 1, 2, 0x0A, 0, 135000, 16},
        {"seamless without a break", 1, 2, 0x08, 0, 135000, 0},
        {"a VOBU inside its VOB", 1, 2, 0x0A, 0, 200000, 0},
        {"a cell with a still time", 1, 2, 0x0A, 5, 135000, 0},
        {"the last cell", 2, 2, 0x0A, 0, 135000, 0},
        {"no current cell", 0, 2, 0x0A, 0, 135000, 0},
        {"a cell beyond the PGC", 9, 2, 0x0A, 0, 135000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pgc_gi.number_of_cells = c.cells;
        next_cell = c.nextCell;
        c_pbi[0].still_time = c.stillTime;
        c_pbi[1].category[0] = c.nextCategory;
        // The entry after the second cell gets the same category, so in the last-cell row it is
        // the cell count of 2, not an empty category, that leads to the answer 0.
        c_pbi[2].category[0] = c.nextCategory;
        std::vector<u8> pack = PackAt(5000, 135000, c.vobEnd);
        EXPECT_EQ(NavPackEvent(pack), c.answer);
    }
    queue_.drain();
}

TEST_F(DvdAppCallbacks, AClearedSearchReportsTheChapterEventOnce) {
    // This is a one-shot flag: the first pack reports and clears it, and the second finds it 0.
    // `prev_ptt_count` starts at 4 so that its reset is visible.
    clear_search = 1;
    prev_ptt_count = 4;
    playback_mode = 1;
    std::vector<u8> pack = PackAt(5000, 135000, 0);
    NavPackEvent(pack);
    NavPackEvent(pack);
    // SetUp does not reset the playback mode, so the test puts it back itself.
    playback_mode = 0;
    EXPECT_EQ(status_.events(), (std::vector<Event>{{18, 1, 0}}));
    EXPECT_EQ(prev_ptt_count.load(), 0u);
    EXPECT_EQ(clear_search.load(), 0);
    queue_.drain();
}

}  // namespace
