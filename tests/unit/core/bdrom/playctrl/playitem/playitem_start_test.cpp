// Play-item start over a written playlist: the stream registers and their
// events, the read range with its end-of-item rules, the main ring of
// contexts, and what reaches the reader.
#include <gtest/gtest.h>

#include <algorithm>

#include "playitem_fixture.h"

namespace {

using pifix::PlaylistTest;

class PlayItemStart : public PlaylistTest {
protected:
    void SetUp() override {
        PlaylistTest::SetUp();
        Load(pifix::ThreeItems());
    }
    // Looks for the first event of the kind and hands out its value; when none is found, value
    // keeps what the caller put in.
    static bool Raised(PLAYCTRL_EVENT event, u32* value = nullptr) {
        for (const auto& e : rec().events)
            if (e.event == event) {
                if (value) *value = e.value;
                return true;
            }
        return false;
    }
};

TEST_F(PlayItemStart, AudioRegisterAndEventFollowTheSelection) {
    struct Case {
        u32 psr1;
        u32 expected;
        bool event;
    };
    // Stream 2 is playable and kept; none or a number beyond the table takes
    // the first; the bits above the stream number stay.
    for (const Case& c : {Case{0xAB000002, 0xAB000002, false}, Case{0xAB0000FF, 0xAB000001, true},
                          Case{0x00000007, 0x00000001, true}}) {
        SCOPED_TRACE(c.psr1);
        pidoubles::Reset();
        ASSERT_EQ(PbcRegSetPSR(1, c.psr1), 0);
        ASSERT_EQ(Start(0, 100000), 0);
        EXPECT_EQ(Psr(1), c.expected);
        u32 value = 0;
        EXPECT_EQ(Raised(PLAYCTRL_EVENT_AUDIO_CHANGE, &value), c.event);
        if (c.event) {
            // The event carries the stream number alone: for 0xAB0000FF the register becomes
            // 0xAB000001 and the event says 1.
            EXPECT_EQ(value, c.expected & 0xFF);
        }
        ASSERT_EQ(PlaysOn(0).size(), 1u);
        // The pointer itself is compared: the reader must get the ring slot that ringIndex names
        // after the start, not a copy of it.
        EXPECT_EQ(PlaysOn(0)[0].context, &handle_->streamContexts[0][handle_->ringIndex[0]]);
    }
}

TEST_F(PlayItemStart, ASecondStartWithTheSameStreamsRaisesNoStreamEvent) {
    ASSERT_EQ(Start(0, 100000), 0);
    const u32 psr0 = Psr(0), psr1 = Psr(1), psr2 = Psr(2), psr14 = Psr(14);
    // Drops what the first start recorded but leaves the registers alone, so the record below
    // shows just what a start does when they already hold the selection.
    pidoubles::Reset();
    ASSERT_EQ(Start(0, 100000), 0);
    EXPECT_TRUE(rec().events.empty());
    EXPECT_EQ(Psr(0), psr0);
    EXPECT_EQ(Psr(1), psr1);
    EXPECT_EQ(Psr(2), psr2);
    EXPECT_EQ(Psr(14), psr14);
}

TEST_F(PlayItemStart, SubtitleAndSecondaryRegistersKeepTheirFlags) {
    // Display flags (PSR 2 bits 31, 30, PSR 14 bit 31) and the reserved
    // nibbles belong to others; the stream fields take the selection.
    ASSERT_EQ(PbcRegSetPSR(2, 0xC0000002 | 0x1000 | 1u << 16), 0);
    ASSERT_EQ(PbcRegSetPSR(14, 0x80AB0000 | 1u << 8 | 0xFF), 0);
    ASSERT_EQ(Start(0, 100000), 0);
    // PSR 2 was set to 0xC0011002. The mask picks the top nibble of each half, 0xC000 and 0x1000;
    // the two 12-bit stream fields below them are checked separately.
    EXPECT_EQ(Psr(2) & 0xF000F000, 0xC0001000u);
    EXPECT_EQ(Psr(2) & 0xFFF, 2u);
    EXPECT_EQ(Psr(2) >> 16 & 0xFFF, 1u);
    EXPECT_EQ(Psr(14) & 0xFFFF0000, 0x80AB0000u);
    EXPECT_EQ(Psr(14) >> 8 & 0xFF, 1u);
    const auto& c = handle_->streamContexts[0][handle_->ringIndex[0]];
    EXPECT_EQ(c.subtitleStream, 2u);
    EXPECT_EQ(c.pipSubtitleStream, 1u);
    EXPECT_EQ(c.secondaryVideoStream, 1u);
    EXPECT_EQ(c.audioStream, Psr(1) & 0xFF);
    EXPECT_EQ(c.igStream, Psr(0) & 0xFF);
}

TEST_F(PlayItemStart, TheAngleChoosesTheClip) {
    struct Case {
        u32 psr3;
        u32 configure;
        const char* clip;
        u8 stc;
        u32 psr3After;
        bool event;
    };
    // Item 0 has two angles; angle 2 reads the angle entry, an angle beyond
    // the count reads angle 1 and, when the registers are written, says so.
    for (const Case& c : {Case{2, 1, "00005", 4, 2, false}, Case{3, 1, "00001", 2, 1, true},
                          Case{5, 1, "00001", 2, 1, true}, Case{1, 1, "00001", 2, 1, false},
                          Case{5, 0, "00001", 2, 5, false}, Case{0x302, 1, "00005", 4, 0x302, false}}) {
        SCOPED_TRACE(c.psr3);
        pidoubles::Reset();
        ASSERT_EQ(PbcRegSetPSR(3, c.psr3), 0);
        ASSERT_EQ(Start(0, 100000, c.configure), 0);
        const auto main = PlaysOn(0);
        ASSERT_EQ(main.size(), 1u);
        EXPECT_EQ(main[0].clip, c.clip);
        EXPECT_EQ(main[0].params.stcId, c.stc);
        // Only the low byte is the angle: 0x302 picks angle 2 and keeps its upper bits. Without
        // configuration, 5 reads the clip of angle 1 but stays 5 in the register.
        EXPECT_EQ(Psr(3), c.psr3After);
        u32 value = 0;
        EXPECT_EQ(Raised(PLAYCTRL_EVENT_ANGLE_CHANGE, &value), c.event);
        if (c.event) {
            EXPECT_EQ(value, 1u);
        }
    }
}

TEST_F(PlayItemStart, WithoutConfigurationOnlyTheReaderIsCalled) {
    // 0xFF names no audio stream of the item, so a register write by the start would show as a
    // change.
    ASSERT_EQ(PbcRegSetPSR(1, 0xFF), 0);
    ASSERT_EQ(Start(1, 0, 0), 0);
    EXPECT_EQ(Psr(1), 0xFFu);
    EXPECT_TRUE(rec().events.empty());
    EXPECT_TRUE(rec().prefills.empty());
    EXPECT_TRUE(rec().enabledQueues.empty());
    ASSERT_EQ(rec().plays.size(), 1u);
    EXPECT_EQ(rec().plays[0].clip, "00002");
    // The context still names the streams the item will present.
    EXPECT_EQ(handle_->streamContexts[0][handle_->ringIndex[0]].audioStream, 1u);
}

TEST_F(PlayItemStart, TheMainInputIsPrefilledWithoutWaiting) {
    ASSERT_EQ(Start(0, 100000), 0);
    ASSERT_FALSE(rec().prefills.empty());
    EXPECT_EQ(rec().prefills[0].input, 0u);
    EXPECT_EQ(rec().prefills[0].wait, 0u);
    // Marked before the call: the completion may come first.
    EXPECT_EQ(rec().prefills[0].pendingDuring, 1u);
    EXPECT_EQ(handle_->prefillPending[0].load(), 1u);

    pidoubles::Reset();
    handle_->prefillPending[0] = 0;
    pidoubles::script().prefill = -1;
    // A refused prefill isn't reported to the caller: the start returns 0, but it plays nothing
    // and leaves no pending mark.
    EXPECT_EQ(Start(0, 100000), 0);
    EXPECT_TRUE(log_.contains("PbcPLCtrlPlayPlayitem: Failed to prefill pe main input!"));
    EXPECT_TRUE(rec().plays.empty());
    EXPECT_EQ(handle_->prefillPending[0].load(), 0u);
}

TEST_F(PlayItemStart, TheReadRangeAndTheEndOfAnItem) {
    struct Case {
        const char* name;
        u32 time;
        u32 backward;
        u16 next;
        u16 item;  // 65535: nothing played
        u32 in, out, playedBackward, rate;
    };
    // Item 0 runs 90000-180000, item 1 0-45000.
    const Case cases[] = {
        {"forward from a time", 100000, 0, 65535, 0, 100000, 180000, 0, 1000},
        {"backward to a time", 150000, 1, 65535, 0, 90000, 150000, 1, 1000},
        {"forward from the OUT time", 180000, 0, 1, 1, 0, 45000, 0, 1000},
        {"forward from the OUT time of the last", 180000, 0, 65535, 65535, 0, 0, 0, 0},
        {"backward to the IN time", 90000, 1, 1, 1, 0, 45000, 1, 1000},
        {"backward to the IN time of the first", 90000, 1, 65535, 0, 90000, 180000, 0, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pidoubles::Reset();
        pidoubles::script().next = c.next;
        log_.clear();
        // Called directly because the Start helper plays forward only. Time 180000 forward is the
        // OUT time and leaves nothing of item 0, so the start moves on to item 1 and plays 0 to
        // 45000; time 90000 backward empties the range at the other end.
        ASSERT_EQ(PbcPLCtrlPlayPlayitem(&*handle_, 65535, 0, c.time, c.backward, 1000, 255, 1, 1, 0, 1, 0),
                  0);
        // With no item to move to, the playlist is completed once with reason 0, and the start
        // still returns 0.
        if (c.item == kPbcNoPlayItem) {
            EXPECT_TRUE(PlaysOn(0).empty());
            EXPECT_EQ(rec().completions, std::vector<u32>{0});
            EXPECT_TRUE(log_.contains("Hit end of playlist! follow navigation"));
            continue;
        }
        EXPECT_TRUE(rec().completions.empty());
        const auto main = PlaysOn(0);
        ASSERT_EQ(main.size(), 1u);
        const auto& p = main[0].params;
        EXPECT_EQ(p.playItem, c.item);
        EXPECT_EQ(p.inTime, c.in);
        EXPECT_EQ(p.outTime, c.out);
        EXPECT_EQ(p.backward, c.playedBackward);
        ASSERT_FALSE(rec().rates.empty());
        // The last rate request has to match the play. Going backward from the IN time of the
        // first item ends in forward play of the whole item, so the direction requested is 0
        // although the call passed 1.
        EXPECT_EQ(rec().rates.back(), std::make_pair(c.rate, c.playedBackward));
        const auto& ctx = *static_cast<tagPBC_STREAM_CONTEXT*>(main[0].context);
        EXPECT_EQ(ctx.playItem, c.item);
        EXPECT_EQ(ctx.startTime, c.in);
        EXPECT_EQ(ctx.endTime, c.out);
    }
}

TEST_F(PlayItemStart, TheItemAfterAnEmptyRangeTakesTheAngleByItsOwnCount) {
    using namespace mplsfix;
    File f;
    f.items.assign(2, PlayItem{});
    f.items[0].multiAngle = true;
    // The count includes the item's own clip, so item 0 has three angles and item 1 has two.
    f.items[0].angles = {Angle{"00011"}, Angle{"00012"}};
    f.items[1].clip = "00020";
    f.items[1].multiAngle = true;
    f.items[1].angles = {Angle{"00021"}};
    for (auto& i : f.items) i.stn.pv = {video(0x1011, 6, 1)};
    // The set-up has already loaded a playlist, so the database is deleted and created again
    // before the other one goes in; tear-down then deletes this new one.
    ASSERT_EQ(MPLSDelete(), 0);
    ASSERT_EQ(MPLSCreate(), 0);
    Load(f);
    struct Case {
        u32 angle;
        const char* clip;
    };
    for (const Case& c : {Case{2, "00021"}, Case{3, "00020"}}) {
        SCOPED_TRACE(c.angle);
        pidoubles::Reset();
        pidoubles::script().next = 1;
        ASSERT_EQ(PbcRegSetPSR(3, c.angle), 0);
        // Starting at item 0's OUT time leads to item 1. Angle 3 exists in item 0 but is beyond
        // item 1's two, so it falls back to item 1's own clip 00020; angle 2 reads 00021.
        ASSERT_EQ(Start(0, f.items[0].out), 0);
        ASSERT_EQ(rec().plays.size(), 1u);
        EXPECT_EQ(rec().plays[0].clip, c.clip);
    }
}

TEST_F(PlayItemStart, TheContextAndTheReaderParameters) {
    // Slot 1 is the one the first start takes. Without these marks, the zeros checked below could
    // be just the slot's initial state.
    handle_->streamContexts[0][1].nextQueued = 1;  // left from the slot's last use
    handle_->streamContexts[0][1].skipped = 1;
    ASSERT_EQ(PbcPLCtrlPlayPlayitem(&*handle_, 65535, 0, 100000, 0, 4000, 3, 1, 1, 9, 0, 1), 0);
    ASSERT_EQ(rec().plays.size(), 1u);
    const auto& play = rec().plays[0];
    ASSERT_EQ(play.context, &handle_->streamContexts[0][1]);
    const auto& c = handle_->streamContexts[0][1];
    EXPECT_EQ(c.notifySuppressed, 1u);
    EXPECT_EQ(c.outOfSequence, 0u);
    EXPECT_EQ(c.skipped.load(), 0u);
    EXPECT_EQ(c.nextQueued, 0u);
    EXPECT_EQ(c.subPath, 0u);
    EXPECT_EQ(c.playlist, pifix::kPlaylist);
    EXPECT_EQ(c.connection, 5u);  // 9: the item's own connection condition
    EXPECT_EQ(c.shuffleIndex, 3);
    EXPECT_EQ(c.next, nullptr);
    const auto block = pidoubles::RateBlock(4000, 0);
    EXPECT_EQ(c.playRateParams.trickFlag, block.trickFlag);
    EXPECT_EQ(c.playRateParams.skipCount, block.skipCount);
    EXPECT_EQ(c.playRateParams.rate, 4000u);

    const auto& p = play.params;
    EXPECT_EQ(p.stream, 0u);
    EXPECT_EQ(p.connection, 5u);
    EXPECT_EQ(p.playlist, pifix::kPlaylist);
    EXPECT_EQ(p.title, pifix::kTitle);
    // Rate 4000 has a skipCount of 3, so the step is 4; at 1000 there is no trick play and the
    // step is 0, not 1.
    EXPECT_EQ(p.skipStep, block.skipCount + 1);
    EXPECT_EQ(p.stereoscopic, 0);
    EXPECT_EQ(p.dependentClipName, nullptr);
    EXPECT_EQ(p.dependentPid, -1);

    pidoubles::Reset();
    ASSERT_EQ(PbcPLCtrlPlayPlayitem(&*handle_, 65535, 0, 100000, 0, 1000, 255, 1, 1, 1, 0, 0), 0);
    EXPECT_EQ(rec().plays[0].params.skipStep, 0);
    EXPECT_EQ(rec().plays[0].params.connection, 1u);
}

TEST_F(PlayItemStart, SevenStartsComeRoundToTheFirstSlot) {
    std::vector<tagPBC_STREAM_CONTEXT*> used;
    for (int k = 0; k < 7; ++k) {
        ASSERT_EQ(Start(static_cast<u16>(k % 2), k % 2 ? 0 : 100000, 0), 0);
        used.push_back(static_cast<tagPBC_STREAM_CONTEXT*>(rec().plays.back().context));
    }
    EXPECT_EQ(used[6], used[0]);
    // The first six starts must all use different slots, which together with used[6] being used[0]
    // fixes the ring at six. The link check below leaves out used[0], because that slot is already
    // the newest again and has no successor.
    for (int k = 0; k < 6; ++k)
        for (int j = k + 1; j < 6; ++j) EXPECT_NE(used[k], used[j]);
    // The first slot was filled again for the seventh, and its link cleared.
    for (int k = 1; k < 6; ++k) EXPECT_EQ(used[k]->next, used[k + 1]);
    EXPECT_EQ(used[6]->next, nullptr);  // the newest

    // A restart in place keeps the slot.
    ASSERT_EQ(PbcPLCtrlPlayPlayitem(&*handle_, 0, 0, 120000, 0, 1000, 255, 0, 0, 0, 0, 0), 0);
    // Previous and new item are both 0 and force is 0, so no new slot is taken; the same one gets
    // the new start time.
    EXPECT_EQ(rec().plays.back().context, used[6]);
    EXPECT_EQ(used[6]->startTime, 120000u);
}

TEST_F(PlayItemStart, ReaderRefusalAndUnreadableItemsFail) {
    pidoubles::script().drPlay = -4;
    EXPECT_EQ(Start(0, 100000), -1);
    EXPECT_TRUE(log_.contains("PbcPLCtrlPlayPlayitem: DRPlay() FAILED!"));
    // This also puts drPlay back to 0, so the next failure comes from the missing item 3 and not
    // from the reader.
    pidoubles::Reset();
    EXPECT_EQ(Start(3, 0), -1);
    EXPECT_TRUE(log_.contains("PbcPLCtrlPlayPlayitem: Failed to get playitem!"));
    EXPECT_TRUE(rec().plays.empty());
    // The item has to be looked up before anything is prefilled or played.
    EXPECT_TRUE(rec().prefills.empty());
}

TEST_F(PlayItemStart, AFailedSelectionKeepsThePreviousStreams) {
    ASSERT_EQ(PbcRegSetPSR(31, 0), 0);  // a profile without secondary streams
    ASSERT_EQ(PbcRegSetPSR(1, 0xFF), 0);
    // The start returns 0 even though the selection failed, so the log, the kept register and the
    // empty record are what show that nothing was begun.
    EXPECT_EQ(Start(0, 100000), 0);
    EXPECT_TRUE(log_.contains("PbcPLCtrlPlayPlayitem: Failed to Select"));
    EXPECT_EQ(Psr(1), 0xFFu);
    EXPECT_TRUE(rec().plays.empty());
    EXPECT_TRUE(rec().events.empty());
}

TEST_F(PlayItemStart, ReloadRequestsAreConsumedByTheStart) {
    for (u32 configure : {0u, 1u}) {
        SCOPED_TRACE(configure);
        handle_->igReloadPending = 1;
        handle_->textSubtitleReloadPending = 1;
        ASSERT_EQ(Start(1, 0, configure, 0, 0), 0);
        EXPECT_EQ(handle_->igReloadPending, 0u);
        EXPECT_EQ(handle_->textSubtitleReloadPending, 0u);
    }
    handle_->igReloadPending = 1;
    handle_->textSubtitleReloadPending = 1;
    // A start that fails on a missing item consumes the requests too, so clearing them can't be
    // left to the path that succeeds.
    EXPECT_EQ(Start(3, 0), -1);
    EXPECT_EQ(handle_->igReloadPending, 0u);
    EXPECT_EQ(handle_->textSubtitleReloadPending, 0u);
}

}  // namespace
