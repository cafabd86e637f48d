// The two members that read the playlist database: the PiP PG/TextST change,
// which picks a reference out of the shown secondary video's entry, and the
// repeat, which asks first whether the covered play item allows random access.
#include "uoctrl_fixture.h"

namespace {

using Commands = std::vector<std::string>;

// Keeps the play items as members so that Answer() can hand them to the freshly reset doubles
// before each case of a table.
class UOCtrlPlayItems : public UOCtrlTest {
protected:
    // The items are copied into the map, but their secondary_video pointers lead to video_, which
    // therefore must live as long as the fixture. video_[0] keeps a reference count of 0, the case
    // of a secondary video without PiP streams.
    UOCtrlPlayItems() {
        // Play item 2: secondary video 1 lists no PiP stream, 2 lists 4, 7 and 0.
        video_[1].number_of_PiP_PG_textST_ref_entries = 3;
        video_[1].PiP_PG_textST_stream_id_ref[0] = 4;
        video_[1].PiP_PG_textST_stream_id_ref[1] = 7;
        video_[1].PiP_PG_textST_stream_id_ref[2] = 0;
        tagPLAYITEM_db open{};
        open.STN_table.number_of_secondary_video_stream_entries = 2;
        open.STN_table.secondary_video = video_;
        tagPLAYITEM_db closed{};
        closed.PlayItem_random_access_flag = 1;
        playItems_ = {{2, open}, {5, closed}};
    }

    // Resetting first drops the calls recorded by the previous case, so this has to run before
    // each call whose record is compared. It also wipes the answers, which is why play items,
    // registers and marks are all filled in again.
    void Answer(u32 psr5, u32 psr7, u32 psr14) {
        uodoubles::Reset();
        uodoubles::Player& p = uodoubles::Answers();
        p.playItems = playItems_;
        p.psr = {{5, psr5}, {7, psr7}, {14, psr14}};
        // Entry mark 0 is in play item 2, entry mark 1 in play item 5.
        p.marks[0].ref_to_PlayItem_id = 2;
        p.marks[1].ref_to_PlayItem_id = 5;
    }

    tagSEC_VIDEO_ENTRY_db video_[2]{};
    std::map<u16, tagPLAYITEM_db> playItems_;
};

// The entry counts from 1 and the call carries the stored reference plus 1. With secondary video 2
// shown, entry 1 finds 4 and sends 5, entry 2 finds 7 and sends 8, and entry 3 finds 0 and sends
// 1, so stream 0 is a valid reference and not an empty slot.
TEST_F(UOCtrlPlayItems, PipSubtitleChangeTakesTheNthReferenceOfTheShownSecondaryVideo) {
    const struct {
        const char* what;
        u32 psr7, psr14, entry;
        i32 result;
        const char* call;  // null: none
    } cases[] = {
        {"first reference", 2, 2u << 8, 1, 0, "PIPSubtitleChange 5"},
        {"last reference, stream 0", 2, 2u << 8, 3, 0, "PIPSubtitleChange 1"},
        // PSR 7's high bits and PSR 14's other bits are not the play item or the stream.
        {"other register bits ignored", 0xABCD0002u, 0xFF0002FFu, 2, 0, "PIPSubtitleChange 8"},
        {"entry 0", 2, 2u << 8, 0, -1, nullptr},
        {"past the references", 2, 2u << 8, 4, -1, nullptr},
        {"secondary video without references", 2, 1u << 8, 1, -1, nullptr},
        {"no secondary video shown", 2, 0, 1, -1, nullptr},
        {"secondary video past the table", 2, 3u << 8, 1, -1, nullptr},
        {"play item without secondary video", 5, 1u << 8, 1, -1, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Answer(0, c.psr7, c.psr14);
        log_.clear();
        EXPECT_EQ(UOCtrlPIPPGandSTChange(c.entry), c.result);
        Commands expected{"take"};
        // A failing case leaves a bare take and give: the semaphore is taken, nothing is sent, and
        // it is released again.
        if (c.call) expected.push_back(std::string("sem:") + c.call);
        expected.push_back("give");
        EXPECT_EQ(uodoubles::Commands(), expected);
        // A stream the play item does not list is a quiet failure.
        EXPECT_FALSE(log_.contains("UOCtrlPIPPGandSTChange")) << log_.text();
    }
}

// Play items 2 and 5 exist, so PSR 7 naming 9 makes the database query itself fail. Unlike an
// unlisted stream, this leaves a log line.
TEST_F(UOCtrlPlayItems, PipSubtitleChangeWithoutItsPlayItemFails) {
    Answer(0, 9, 1u << 8);  // no play item 9
    EXPECT_EQ(UOCtrlPIPPGandSTChange(1), -1);
    EXPECT_EQ(uodoubles::Commands(), (Commands{"take", "give"}));
    EXPECT_EQ(log_.count("UOCtrlPIPPGandSTChange: failed to get playitem info!"), 1u);
}

// Compares Calls() instead of Commands(), because the point is the order: the database queries
// come before "take" and carry no "sem:" prefix. Chapter n is looked up as entry mark n - 1, so
// PSR 5 holding 1 asks for mark 0. A play item that forbids random access ends with 1, without the
// semaphore and without a notice.
TEST_F(UOCtrlPlayItems, RepeatAsksTheCoveredPlayItemBeforeTheSemaphore) {
    const struct {
        const char* what;
        u32 value, psr5, psr7;
        i32 result;
        Commands calls;
    } cases[] = {
        {"chapter 1 is in play item 2",
         4,
         1,
         5,
         0,
         {"GetPSR 5", "GetMarkInfo 0 1", "GetPlayItem 2", "take", "sem:SetRepeat 4", "give"}},
        {"chapter 2 is in play item 5, which forbids random access",
         4,
         2,
         2,
         1,
         {"GetPSR 5", "GetMarkInfo 1 1", "GetPlayItem 5"}},
        {"chapter number from PSR 5's low bits",
         0x104,
         0x30001,
         5,
         0,
         {"GetPSR 5", "GetMarkInfo 0 1", "GetPlayItem 2", "take", "sem:SetRepeat 4", "give"}},
        {"A-B from the current play item",
         5,
         2,
         2,
         0,
         {"GetPSR 7", "GetPlayItem 2", "take", "sem:SetRepeat 5", "give"}},
        {"A-B in a play item that forbids random access", 5, 1, 0x10005, 1, {"GetPSR 7", "GetPlayItem 5"}},
        {"title repeat covers no play item", 2, 2, 5, 0, {"take", "sem:SetRepeat 2", "give"}},
        {"off", 0, 2, 5, 0, {"take", "sem:SetRepeat 0", "give"}},
        {"A-B set with both points", 6, 2, 5, 0, {"take", "sem:SetRepeat 6", "give"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Answer(c.psr5, c.psr7, 0);
        EXPECT_EQ(UOCtrlRepeat(c.value), c.result);
        EXPECT_EQ(uodoubles::Calls(), c.calls);
    }
    // The log is not cleared between the cases, so this one check covers them all, including the
    // refusals.
    EXPECT_FALSE(log_.contains("UOCtrlRepeat")) << log_.text();
}

// In the chapter cases PSR 7 names play item 2, which exists and allows random access, so only the
// missing mark can make them fail.
TEST_F(UOCtrlPlayItems, RepeatWithoutTheCoveredPlayItemFails) {
    const struct {
        const char* what;
        u32 value, psr5, psr7;
        const char* line;
    } cases[] = {
        {"chapter 0 has no mark", 4, 0, 2, "UOCtrlRepeat: Failed to get chapter mark info!"},
        {"chapter past the marks", 4, 3, 2, "UOCtrlRepeat: Failed to get chapter mark info!"},
        {"A-B in a play item the playlist lacks", 5, 1, 8, "UOCtrlRepeat: Failed to get playitem info!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Answer(c.psr5, c.psr7, 0);
        log_.clear();
        EXPECT_EQ(UOCtrlRepeat(c.value), -1);
        // Not even "take" is recorded, since the failure comes before the semaphore is asked for.
        EXPECT_EQ(uodoubles::Commands(), Commands{});
        EXPECT_EQ(log_.count(c.line), 1u) << log_.text();
    }
}

}  // namespace
