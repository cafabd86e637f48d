// Begin and end of stream: the flag set each input is answered, which of
// them reach the engine task as stream messages, where the play location
// moves at an item boundary, and how sub-path items wait for the main path.
#include "pecb_fixture.h"

namespace pecb {
namespace {

using Strings = std::vector<std::string>;

// The part of an engine message that matters for streams: its type, the context's address from
// code, and the input from p1. The remaining fields are not compared.
struct Post {
    uintptr_t type;
    const void* context;
    u32 input;
};

std::vector<Post> Of(const std::vector<tagPBCENGINE_MSG>& posted) {
    std::vector<Post> out;
    for (const tagPBCENGINE_MSG& m : posted)
        out.push_back({m.type, reinterpret_cast<const void*>(m.code), static_cast<u32>(m.p1)});
    return out;
}

// Lives in the same namespace as Post so that comparing two vectors of them, as EXPECT_EQ does,
// can find it.
bool operator==(const Post& a, const Post& b) {
    return a.type == b.type && a.context == b.context && a.input == b.input;
}

// The begin-of-stream message expected, or none.
std::vector<Post> Begun(bool posted, const void* context, u32 input) {
    // An empty list is an expectation too: the queue must hold nothing at all.
    if (!posted) return {};
    return {{PBCENGINE_MSGTYPE_BEG_STREAM, context, input}};
}

using StreamEvents = PeCallbackTest;

// In the answer 0x4 asks for a hold and 0x8 for a break, so 0xC is both. The rows share one rule:
// a begin is posted to the engine task exactly when the hold bit is clear.
TEST_F(StreamEvents, MainPathBeginIsAnsweredByItsConnection) {
    struct Case {
        u32 connection;
        // The trick flag in the event's record and the one in the context. When they differ the
        // answer is 0xC whatever the connection, as the rows with connections 0 and 7 show.
        u32 recordTrick, contextTrick;
        u32 flags;
        bool posted;
    };
    const Case cases[] = {
        {1, 0, 0, 0xC, false},                                               // non-seamless: hold and break
        {5, 0, 0, 0x8, true},  {6, 0, 0, 0x8, true}, {0, 0, 0, 0x4, false},  // the first item waits in a hold
        {0, 1, 0, 0xC, false},  // trick play changed: hold and break
        {7, 0, 0, 0x0, true},   // seamless angle change
        {7, 0, 1, 0xC, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "connection " << c.connection << " trick " << c.recordTrick << "/" << c.contextTrick);
        tagPBC_STREAM_CONTEXT& item = Item(1, c.connection);
        item.playRateParams.trickFlag = c.contextTrick;
        EXPECT_EQ(Begin(item, 0, c.recordTrick), c.flags);
        EXPECT_EQ(Of(Posted()), Begun(c.posted, &item, 0));
        // The current item moves to the new one even when the begin is held and not posted.
        EXPECT_EQ(handle_->currentPlayItem, 1);
    }
}

TEST_F(StreamEvents, BeginRemembersTheBoundaryOfTheItemBefore) {
    // Tells the callback which item is being left; its boundary is looked up in the playlist
    // before the current item is replaced.
    handle_->currentPlayItem = 0;
    EXPECT_EQ(Begin(Item(1, 5), 0), 0x8u);
    EXPECT_EQ(handle_->previousItemBoundaryTime, 94096u);  // item 0's OUT time
    handle_->playBackward = 1;
    // Leaving item 1 backward crosses its start, so its IN time is the boundary here, where
    // forward play takes the OUT time.
    tagPBC_STREAM_CONTEXT& back = Item(0, 5);
    back.playRateParams.direction = 1;
    EXPECT_EQ(Begin(back, 0), 0x8u);
    EXPECT_EQ(handle_->previousItemBoundaryTime, 94096u);  // item 1's IN time
    EXPECT_EQ(handle_->currentPlayItem, 0);
    EXPECT_EQ(handle_->currentItemBackward, 1u);
    // The failed lookup gives a boundary of 0 rather than the old 94096, and the begin itself is
    // still answered as usual.
    handle_->currentPlayItem = 40;  // no such item
    EXPECT_EQ(Begin(Item(2, 1), 0), 0xCu);
    EXPECT_EQ(handle_->previousItemBoundaryTime, 0u);
}

TEST_F(StreamEvents, BeginOfAnotherPlaylistIsNeitherHeldNorPosted) {
    // Input 0 tries a main-path item and input 1 a sub-path item. With connection 5 both would be
    // answered with a break and posted if their playlist matched.
    for (u32 input : {0u, 1u}) {
        SCOPED_TRACE(input);
        tagPBC_STREAM_CONTEXT& stale = input == 0 ? Item(1, 5) : SubItem(5, 0, 0, 5);
        stale.playlist = kPlaylist + 1;
        EXPECT_EQ(Begin(stale, input), 0u);
        EXPECT_TRUE(Posted().empty());
        EXPECT_TRUE(log_.contains("- Invalid Playlist!"));
        EXPECT_TRUE(Calls().empty());
    }
}

// The first item (or a jump target) moves the location at once; a joined
// item waits for the decode done of the one before, unless that came first.
TEST_F(StreamEvents, LocationMovesAtTheLaterOfBeginAndDecodeDone) {
    handle_->secondaryVideoPresenting = 1;
    EXPECT_EQ(Begin(Item(0, 0), 0), 0x4u);
    EXPECT_EQ(Calls(), (Strings{"UpdateLocation 4096 0 1"}));
    EXPECT_EQ(handle_->secondaryVideoPresenting, 0u);

    // Only the recorded calls and the script are cleared; itemTransitionFlags stays in the handle,
    // and the steps below rely on its value.
    Reset();
    tagPBC_STREAM_CONTEXT& first = Item(0, 0);
    EXPECT_EQ(Begin(Item(1, 5), 0), 0x8u);
    EXPECT_TRUE(Calls().empty());
    // The value 1 notes that the joined item has begun while the one before is still being
    // decoded. The decode done then moves the location and clears the note.
    EXPECT_EQ(handle_->itemTransitionFlags, 1u);
    EXPECT_EQ(DecodeDone(first, 0), 0u);
    EXPECT_EQ(Calls(), (Strings{"NextPlayitem 0 0", "UpdateLocation 94096 0 1"}));  // item 1's IN time
    EXPECT_EQ(handle_->itemTransitionFlags, 0u);

    Reset();
    tagPBC_STREAM_CONTEXT& second = Item(1, 5);
    EXPECT_EQ(DecodeDone(second, 0), 0u);
    // The opposite order: 4 notes that the decode done came first. The next begin finds it, moves
    // the location at once and clears it, so the location moves once in either order.
    EXPECT_EQ(handle_->itemTransitionFlags, 4u);
    tagPBC_STREAM_CONTEXT& third = Item(2, 1);
    third.playRateParams.direction = 1;  // a backward item starts at its end
    EXPECT_EQ(Begin(third, 0), 0xCu);
    EXPECT_EQ(Calls(), (Strings{"NextPlayitem 1 0", "UpdateLocation 274096 0 1"}));
    EXPECT_EQ(handle_->itemTransitionFlags, 0u);
}

TEST_F(StreamEvents, SubPathBeginIsAnsweredByTypeAndConnection) {
    // The values index the expected array at the end of the loop, so both must keep the same
    // order: nothing deferred, this row's item, or the one deferred earlier.
    enum Deferred { kNone, kThis, kUnchanged };
    struct Case {
        const char* name;
        u8 type;
        u32 connection;
        bool skipped, presenting, asyncPending;
        u32 flags;
        bool posted;
        Deferred deferred;
    };
    // An item is deferred only if secondary video is still presenting and the item either follows
    // a break or is skipped. Connection 1 is answered 0xC both times, but it is kept for later
    // only in the row with presenting set; without it the earlier deferral is dropped. A seamless
    // item that is not skipped is posted even during presentation.
    const Case cases[] = {
        {"in-mux kinds hold", 3, 5, false, false, false, 0x4, false, kUnchanged},
        {"asynchronous PiP pending runs", 6, 0, false, false, true, 0x0, false, kUnchanged},
        {"first item holds", 5, 0, false, true, false, 0x4, false, kNone},
        {"break while PiP presents waits", 5, 1, false, true, false, 0xC, false, kThis},
        {"break alone holds", 5, 1, false, false, false, 0xC, false, kNone},
        {"skipped seamless waits", 5, 5, true, true, false, 0x0, false, kThis},
        {"skipped seamless alone", 5, 5, true, false, false, 0x0, false, kNone},
        {"seamless is begun", 8, 6, false, true, false, 0x8, true, kNone},
        {"angle change is begun", 5, 7, false, false, false, 0x0, true, kUnchanged},
    };
    tagPBC_STREAM_CONTEXT& earlier = SubItem(5, 0, 0, 5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Put back before each row, so that a cleared pointer and one left alone can be told
        // apart.
        handle_->deferredSubPathContext = &earlier;
        handle_->secondaryVideoPresenting = c.presenting ? 1 : 0;
        handle_->asyncPipPending = c.asyncPending ? 1 : 0;
        tagPBC_STREAM_CONTEXT& sub = SubItem(c.type, 0, 0, c.connection);
        sub.skipped = c.skipped ? 1 : 0;
        EXPECT_EQ(Begin(sub, 1), c.flags);
        EXPECT_EQ(Of(Posted()), Begun(c.posted, &sub, 1));
        const tagPBC_STREAM_CONTEXT* expected[] = {nullptr, &sub, &earlier};
        EXPECT_EQ(handle_->deferredSubPathContext, expected[c.deferred]);
    }
    EXPECT_EQ(Begin(SubItem(5, 0, 0, 5), 2), 0u);  // inputs 2 and 3 begin on their own
    EXPECT_TRUE(Posted().empty());
}

// A sub-path item that does not start with the main path's present item,
// or more than a second ahead of it, is noted for a resume at its sync point.
TEST_F(StreamEvents, SubPathItemAwayFromThePresentationIsNotedForResume) {
    struct Case {
        // PSR 7 gives the present play item and PSR 8 the present time, to be compared with the
        // sub-play-item's sync item and IN time.
        u32 psr7, psr8;
        u8 subPlayItem;  // 0 IN 0, 1 IN 90000
        bool noted;
    };
    // Sub item 1 starts at 90000. From 45000 a second ahead reaches 90000, which is in time; from
    // 44999 it reaches 89999, one tick short, so the item is noted. At 0xFFFFFFFF a 32-bit sum
    // would wrap to 44999 and wrongly note the item, so the comparison must not overflow.
    const Case cases[] = {
        {0, 0, 0, false},     {0xABCD0000, 0, 0, false},  // only the low 16 bits name the item
        {1, 0, 0, true},                                  // another play item
        {0, 45000, 1, false},                             // exactly a second ahead: in time
        {0, 44999, 1, true},  {0, 0xFFFFFFFF, 1, false},  // no wrap at the top of the clock
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.psr7 << " " << c.psr8 << " " << int{c.subPlayItem});
        // Neither a sync item nor a start time of this playlist, so a 77 that survives shows that
        // nothing was noted.
        handle_->pendingSubResumeItem = 77;
        handle_->pendingSubResumeTime = 77;
        ASSERT_EQ(PbcRegSetPSR(7, c.psr7), 0);
        ASSERT_EQ(PbcRegSetPSR(8, c.psr8), 0);
        EXPECT_EQ(Begin(SubItem(5, 0, c.subPlayItem, 0), 1), 0x4u);
        EXPECT_EQ(handle_->pendingSubResumeItem, c.noted ? 0 : 77);
        // The time noted is the sub-play-item's own IN time, 0 or 90000, not a time on the main
        // path.
        EXPECT_EQ(handle_->pendingSubResumeTime, c.noted ? (c.subPlayItem ? 90000u : 0u) : 77u);
    }
}

TEST_F(StreamEvents, SubPathReferencesBeyondThePlaylistAreRefused) {
    // No sub path 9: the engine task judges the item.
    tagPBC_STREAM_CONTEXT& unknown = SubItem(5, 9, 0, 0);
    // With connection 0 a known sub path would be held with 0x4. Here the lookup fails, so the
    // answer is 0 and the item is posted instead.
    EXPECT_EQ(Begin(unknown, 1), 0u);
    EXPECT_EQ(Of(Posted()), (std::vector<Post>{{PBCENGINE_MSGTYPE_BEG_STREAM, &unknown, 1}}));
    EXPECT_TRUE(log_.contains("PbcEnginePEiStrmCtrlCallback: MPLSGetSubPath() FAILED!"));
    // Sub path 0 has two items: the third is refused, nothing read past them.
    handle_->pendingSubResumeItem = 77;
    // Play item 1 is not the sync item, so a valid sub-play-item would be noted for a resume. That
    // 77 survives shows the index was checked against the count first, while the hold is still
    // answered.
    ASSERT_EQ(PbcRegSetPSR(7, 1), 0);
    EXPECT_EQ(Begin(SubItem(5, 0, 2, 0), 1), 0x4u);
    EXPECT_EQ(handle_->pendingSubResumeItem, 77);
    EXPECT_TRUE(log_.contains("PbcEnginePEiStrmCtrlCallback: sub-play-item 2 is beyond the 2 of sub path 0"));
}

// Here 0x1 stands for a still and 0x2 for the end of the playlist, and either one brings the break
// 0x8. A last item with a still therefore gives 0x8 + 0x2 + 0x1 = 0xB, and a plain item with a
// successor gives 0.
TEST_F(StreamEvents, MainPathEndIsAnsweredByStillAndPlaylistEnd) {
    struct Case {
        const char* name;
        u16 item;
        u8 still;
        bool backward;
        u8 playbackType;
        u8 shuffleIndex;
        u16 next;
        u32 flags;
    };
    const Case cases[] = {
        {"last item", 2, 0, false, 1, 255, kPbcNoPlayItem, 0xA},
        {"last item with a still", 2, 1, false, 1, 255, kPbcNoPlayItem, 0xB},
        {"still before the end", 0, 2, false, 1, 255, 1, 0x9},
        {"plain item", 0, 0, false, 1, 255, 1, 0x0},
        {"backward to the first", 0, 0, true, 1, 255, kPbcNoPlayItem, 0xA},
        {"backward before the first", 1, 0, true, 1, 255, 0, 0x0},
        {"random back to its first draw", 2, 0, true, 2, 0, kPbcNoPlayItem, 0xA},
        {"random back in its history", 0, 0, true, 3, 1, 2, 0x0},
        {"random forward to the count", 1, 0, false, 2, 4, kPbcNoPlayItem, 0xA},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The database outlives the row, so the still modes of the other items are set back as
        // well.
        for (u16 n = 0; n < 3; ++n) PlayItem(n)->still_mode = n == c.item ? c.still : 0;
        AppInfo()->PlayList_playback_type = c.playbackType;
        // The real search for the next item is replaced by the row's answer; kPbcNoPlayItem is
        // what makes an item the last one in its direction.
        SetScript({.nextItem = c.next});
        tagPBC_STREAM_CONTEXT& item = Item(c.item, 0);
        item.playRateParams.direction = c.backward ? 1 : 0;
        item.shuffleIndex = c.shuffleIndex;
        EXPECT_EQ(End(item, 0), c.flags);
        // Unlike a begin, an end is posted in every row, whatever its flags.
        EXPECT_EQ(Of(Posted()), (std::vector<Post>{{PBCENGINE_MSGTYPE_END_STREAM, &item, 0}}));
    }
}

TEST_F(StreamEvents, EndThatBreaksBeforeDecodeDoneIsRemembered) {
    PlayItem(0)->still_mode = 1;
    SetScript({.nextItem = 1});
    EXPECT_EQ(End(Item(0, 0), 0), 0x9u);
    // The value 2 notes that the stream broke off while its decode done is still to come.
    EXPECT_EQ(handle_->itemTransitionFlags, 2u);
    // With the decode done already in, there is nothing left to wait for: the break uses up the 4
    // and does not leave a 2 behind.
    handle_->itemTransitionFlags = 4;  // the decode done came first
    EXPECT_EQ(End(Item(0, 0), 0), 0x9u);
    EXPECT_EQ(handle_->itemTransitionFlags, 0u);
    PlayItem(0)->still_mode = 0;
    // No still and a next item mean no break, so the 4 has to stay for the begin of the next item.
    handle_->itemTransitionFlags = 4;
    EXPECT_EQ(End(Item(0, 0), 0), 0x0u);
    EXPECT_EQ(handle_->itemTransitionFlags, 4u);
}

TEST_F(StreamEvents, EndOfAnotherPlaylistOrAnUnreadableItem) {
    tagPBC_STREAM_CONTEXT& stale = Item(2, 0);
    // An end from another playlist gets no flags but still goes to the engine task, whereas a
    // begin from another playlist is dropped.
    stale.playlist = kPlaylist + 1;
    EXPECT_EQ(End(stale, 0), 0u);  // not even the playlist's end
    EXPECT_EQ(Of(Posted()), (std::vector<Post>{{PBCENGINE_MSGTYPE_END_STREAM, &stale, 0}}));
    tagPBC_STREAM_CONTEXT& missing = Item(0, 0);
    // Changed afterwards because Item itself expects its lookup to succeed. Item 3 is one past the
    // last of the three; its end is answered with 0 and not posted.
    missing.playItem = 3;
    EXPECT_EQ(End(missing, 0), 0u);
    EXPECT_TRUE(Posted().empty());
    tagPE_CONSUMER_EVENT_STREAM empty{nullptr, 0};
    EXPECT_EQ(Raise(PE_EVENT_END_OF_STREAM, &empty), kFailure);
    EXPECT_EQ(Raise(PE_EVENT_BEG_OF_STREAM, nullptr), kFailure);
    EXPECT_TRUE(Posted().empty());
}

// Sub path 0 has two items, so index 0 gives 0 and index 1 gives 0xA; sub path 1 has a single
// item, so its index 0 is already the last. A skipped item and an unknown sub path also count as
// the end, and each row is posted.
TEST_F(StreamEvents, SubPathEndIsTheEndOfItsLastItem) {
    struct Case {
        const char* name;
        u8 subPath, subPlayItem;
        bool skipped;
        u32 flags;
    };
    const Case cases[] = {
        {"first of two", 0, 0, false, 0x0},     {"last of two", 0, 1, false, 0xA},
        {"skipped", 0, 0, true, 0xA},           {"only item", 1, 0, false, 0xA},
        {"no such sub path", 9, 0, false, 0xA},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tagPBC_STREAM_CONTEXT& sub = SubItem(5, c.subPath, c.subPlayItem, 5);
        sub.skipped = c.skipped ? 1 : 0;
        EXPECT_EQ(End(sub, 1), c.flags);
        EXPECT_EQ(Of(Posted()), (std::vector<Post>{{PBCENGINE_MSGTYPE_END_STREAM, &sub, 1}}));
    }
    // Input 2 gets no end flags from the sub path's item count; its end is only passed on to the
    // engine task.
    tagPBC_STREAM_CONTEXT& ig = SubItem(3, 0, 0, 0);
    EXPECT_EQ(End(ig, 2), 0u);
    EXPECT_EQ(Of(Posted()), (std::vector<Post>{{PBCENGINE_MSGTYPE_END_STREAM, &ig, 2}}));
}

TEST_F(StreamEvents, AFullEngineQueueFailsTheAnswer) {
    FillQueue();
    // Connection 5 is used because its begin would be posted; a held one would not need the queue.
    EXPECT_EQ(Begin(Item(1, 5), 0), kFailure);
    EXPECT_EQ(End(Item(1, 0), 0), kFailure);
    EXPECT_TRUE(log_.contains("PbcEnginePEiStrmCtrlCallback: Failure sending message!"));
    // The failed sends displaced nothing: the queue still holds exactly the messages it was filled
    // with.
    EXPECT_EQ(Posted().size(), kPbcEngineQueueDepth);
}

}  // namespace
}  // namespace pecb
