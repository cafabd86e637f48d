// The engine names the play whose clip each of its events concerns: decode
// done (the clip decoded), presentation start and the vsync record carry the
// context of the DRPlay that read the clip, from cell to cell of a program
// (the two play contexts taking turns) and across the flush of a new play.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vrm_nav_rig.h"

namespace {

using vrmnav::EngineEvent;
using vrmnav::Play;

// One picture of slack at either end of a play's times (90 kHz).
constexpr u64 kSlack = 3003;

class EventContext : public vrmnav::VrmNavRig {
protected:
    static bool Timed(const EngineEvent& e) { return e.pts != 0 && e.pts != 0xFFFFFFFFu; }
    static bool Within(const EngineEvent& e, const Play& p) {
        const u64 t = u64{e.pts} * 2;
        return t + kSlack >= p.startTime && t <= p.endTime + kSlack;
    }
    // The contexts of one kind of event on the main input, in order.
    std::vector<uintptr_t> ContextsOf(u64 event) const {
        std::vector<uintptr_t> out;
        for (const EngineEvent& e : EngineEvents(event))
            if (event == PE_EVENT_PTS || e.input == 0) out.push_back(reinterpret_cast<uintptr_t>(e.context));
        return out;
    }
};

TEST_F(EventContext, FromCellToCellEachEventNamesThePlayOfItsClip) {
    Send(VRM_MSG_PG_PLAY, 1);
    ASSERT_TRUE(WaitForState(VRM_SMM_STATE_STOP, 300000));
    const std::vector<Play> plays = Plays();
    ASSERT_EQ(plays.size(), 3u);
    std::vector<uintptr_t> each;
    for (const Play& p : plays) each.push_back(p.context);
    // One begin and end of stream, decode done and presentation start per
    // play, in play order.
    EXPECT_EQ(ContextsOf(PE_EVENT_BEG_OF_STREAM), each);
    EXPECT_EQ(ContextsOf(PE_EVENT_END_OF_STREAM), each);
    EXPECT_EQ(ContextsOf(PE_EVENT_DECODE_DONE), each);
    EXPECT_EQ(ContextsOf(PE_EVENT_PRES_START), each);

    // The vsync records follow the plays in order, each timed inside the
    // play it names.
    size_t play = 0;
    size_t timed = 0;
    for (const EngineEvent& e : EngineEvents(PE_EVENT_PTS)) {
        if (!Timed(e)) continue;
        const auto context = reinterpret_cast<uintptr_t>(e.context);
        if (context != plays[play].context) {
            ASSERT_LT(play + 1, plays.size()) << "a record after the last play names another";
            ++play;
            ASSERT_EQ(context, plays[play].context) << "record " << timed << " skips a play";
        }
        EXPECT_TRUE(Within(e, plays[play]))
            << "record " << timed << " at " << u64{e.pts} * 2 << " names play " << play + 1;
        ++timed;
    }
    EXPECT_EQ(play, plays.size() - 1) << "the last play's pictures have their records";
    EXPECT_GT(timed, 300u);
}

TEST_F(EventContext, AfterTheFlushOfANewPlayEveryEventNamesTheNewPlay) {
    // Program 1's first cell (VOB 1, 0-6 s) plays for 2 s, then entry point
    // 6 of program 1 (in VOB 2, from 9 s) flushes it.
    Send(VRM_MSG_PG_PLAY, 1);
    ASSERT_TRUE(WaitFor([&] {
        for (const EngineEvent& e : EngineEvents(PE_EVENT_PTS))
            if (Timed(e) && u64{e.pts} * 2 >= 48003 + 2 * 90000) return true;
        return false;
    }));
    const size_t plays = Plays().size();
    Send(VRM_MSG_PG_EP_PLAY, 1, 6);
    ASSERT_TRUE(WaitFor([&] { return Plays().size() > plays; }));
    const Play target = Plays(plays).front();
    ASSERT_GE(target.startTime, 858003u);
    ASSERT_TRUE(WaitForState(VRM_SMM_STATE_STOP, 300000));

    // The new play is the last, and its presentation start the last: from
    // there on every event names it and every picture is its own, none of
    // the flushed cells (cell 1 playing, cell 2 read ahead for the other
    // context) coming back. Its decode done comes once its clip is decoded.
    const std::vector<EngineEvent> all = EngineEvents();
    size_t at = all.size();
    for (size_t i = 0; i < all.size(); ++i)
        if (all[i].event == PE_EVENT_PRES_START && all[i].input == 0) at = i;
    ASSERT_LT(at, all.size());
    EXPECT_EQ(reinterpret_cast<uintptr_t>(all[at].context), target.context);
    size_t timed = 0, decoded = 0;
    for (size_t i = at; i < all.size(); ++i) {
        const EngineEvent& e = all[i];
        if (e.event == PE_EVENT_DECODE_DONE && e.input == 0) {
            EXPECT_EQ(reinterpret_cast<uintptr_t>(e.context), target.context) << "decode done " << i;
            ++decoded;
        }
        if (e.event != PE_EVENT_PTS || !Timed(e)) continue;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(e.context), target.context) << "record " << i;
        EXPECT_TRUE(Within(e, target)) << "record " << i << " at " << u64{e.pts} * 2;
        ++timed;
    }
    EXPECT_EQ(decoded, 1u);
    EXPECT_GT(timed, 50u) << "the new play's 3 s of pictures";
    // Entry point 6 lies in the program's last cell: nothing was read after.
    EXPECT_EQ(Plays().size(), plays + 1);
}

}  // namespace
