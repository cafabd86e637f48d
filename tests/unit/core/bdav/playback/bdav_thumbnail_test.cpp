// The BDAV thumbnail requests over the engine doubles, on the writer's rec
// tree: what a stored-picture decode and a frame capture ask of the engine,
// and one table over every way a request ends, each request answered once.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "bdav_manager_fixture.h"
#include "core/bdav/playback/bdav_thumbnail.h"
#include "os/os.h"
#include "pe/pe_app/pe_events.h"
#include "pe/pe_consumer/cPEConsumer.h"
#include "runtime/wait_until.h"
#include "unit/core/bdav/database/bdav_tree_expect.h"

namespace {

using bdavcalls::Call;
using bdavmgrtest::ThumbnailAnswer;

// 160 by 90 makes 14400 pixels of four bytes each, so the buffer a request fills is 57600 bytes.
constexpr u16 kWidth = 160, kHeight = 90;
constexpr tag_ZEBU_THUMBNAIL_TYPE kDirectory = ZEBU_THUMBNAIL_DIRECTORY, kPlaylist = ZEBU_THUMBNAIL_PLAYLIST,
                                  kMark = ZEBU_THUMBNAIL_MARK;
// Contexts above 32 bits: the host's pointer comes back whole.
constexpr uintptr_t kFirst = uintptr_t{0x7F0000001000}, kSecond = uintptr_t{0x7F0000002000},
                    kThird = uintptr_t{0x7F0000003000};
// In a mark's time_stamp this means the mark carries no time, and the capture falls back to the IN
// time of the mark's play item.
constexpr u32 kNoTimeStamp = 0xFFFFFFFF;
// With the top bit set the value is negative as an i32. The cast keeps the bit pattern, which a
// test compares unsigned where Notify returns it.
constexpr i32 kRefused = static_cast<i32>(0x80000001u);

// Starts true, so a HoldingCommand passes straight through unless a test lowers the flag first.
// Atomic because the test's thread writes it while the messenger task polls it.
std::atomic<bool> released{true};

// Holds the messenger task until released, so that commands queue behind it.
class HoldingCommand : public BDAVCommand {
public:
    void operator()() override {
        MarkExecuted();
        while (!released.load()) OS_TaskDelayMsec(1);
    }
};

// Runs nothing: a synchronous one returns once everything before it ran.
class DrainCommand : public BDAVCommand {
public:
    void operator()() override { MarkExecuted(); }
};

// The commands get raw pointers into this fixture's picture, header and pixel buffer. gtest runs
// TearDown before it destroys the members, so the buffers still exist while the base class shuts
// the manager down.
class BdavThumbnail : public bdavmgrtest::ManagerTest {
protected:
    void TearDown() override {
        // Comes before the base TearDown: after an ASSERT that left a test early, a HoldingCommand
        // could still be spinning on the flag and keep the messenger task busy.
        released = true;
        ManagerTest::TearDown();
    }

    tag_ZEBU_THUMBNAIL_INFO Description(tag_ZEBU_THUMBNAIL_TYPE kind) {
        // The size is in bytes, not pixels: 14400 elements times 4 gives 57600.
        return {kind, pixels_.data(), static_cast<u32>(pixels_.size() * 4), kWidth, 0, kHeight, 0, {}};
    }
    // The caller owns the new command until it passes it to Request or Post. One that is deleted
    // instead still answers its context as failed, which the NeverPosted row relies on.
    BDAVPlayThumbnailCommand* Stored(uintptr_t context, tag_ZEBU_THUMBNAIL_TYPE kind, int index) {
        return new BDAVPlayThumbnailCommand(context, picture_, &header_, Description(kind), kind, index);
    }
    // Returns null after a noted failure when the lookup fails. A fatal ASSERT can't be used here
    // because the function returns a value.
    const tagBDAV_PLS_PLAYLIST* Record(const std::string& name) {
        tagBDAV_PLS_PLAYLIST* record = nullptr;
        EXPECT_EQ(BDAVPlaylistDBGetPlaylist(Playlist(0, name), &record), 0) << name;
        return record;
    }
    // The mark alone decides the kind: with one the request is a mark thumbnail, without one a
    // playlist thumbnail. The mark is passed on by pointer, so it has to outlive the request.
    BDAVPlayThumbnailCommand* Capture(uintptr_t context, const std::string& playlist,
                                      const tagBDAV_PLS_PLAYLIST_MARK* mark = nullptr, int index = 0) {
        return new BDAVPlayThumbnailCommand(context, Record(playlist), 0, mark, Description(mark ? kMark : kPlaylist),
                                            mark ? kMark : kPlaylist, index);
    }
    // Run before the call returns: a capture's stop would drop whatever is
    // queued behind it. A request that fails at once answers -6.
    void Request(BDAVPlayThumbnailCommand* command) { (void)Process(command); }
    // Process waits for the command by default, and that wait is what makes this a barrier. A
    // fatal failure here leaves only this helper, not the test that called it.
    void Drain() { ASSERT_EQ(Process(new DrainCommand), 0); }
    void Cancel() { ASSERT_EQ(Process(new BDAVCancelThumbnailCommand), 0); }

    // The engine's answer naming a request's clip.
    u32 Answer(u64 event, const void* clip) {
        // The clip pointer is the key by which an answer finds its request. Tests read Answers()
        // right after this returns, so they also check that the listener is told within the call
        // and not by a later task.
        tagPE_CONSUMER_EVENT_THUMBNAIL record{const_cast<void*>(clip), 0};
        return manager_->GetEventManager()->NotifyPEEvent(event, &record);
    }
    // The clip handed to the engine by the last decode or capture.
    static const void* LastDecodeClip() {
        // The double records the arguments as picture, size, pixels, width, height and clip, so
        // index 5 is the clip. Null until a decode has been asked for.
        const std::vector<Call> decodes = bdavhost::Named("DecodeImage");
        return decodes.empty() ? nullptr : reinterpret_cast<const void*>(decodes.back().args.at(5));
    }
    // A capture goes through the player, so its clip travels as the context of the recorded play.
    // Null until one is recorded, which lets a test poll this for the capture's start.
    static const void* LastCaptureClip() {
        const std::vector<bdavcalls::Play> plays = bdavcalls::Plays();
        return plays.empty() ? nullptr : plays.back().context;
    }

    std::vector<ThumbnailAnswer> Answers() { return listener_.Thumbnails(); }

    bdavtree::TreeInDrive disc_{"rec"};
    // Spelled out in full because a default member initializer can't use parentheses, and braces
    // around the product would make a vector holding the single element 14400.
    std::vector<u32> pixels_ = std::vector<u32>(kWidth * kHeight);
    unsigned char picture_[64] = {0xFF, 0xD8};
    // The first field is the picture's length, 64 here, and comes back as the second argument of
    // the decode call.
    tagBDAV_THUMB_HEADER header_{sizeof picture_, 0, 0, 1};
};

TEST_F(BdavThumbnail, AStoredPictureIsHandedToTheDecoderWithoutStoppingPlayback) {
    ASSERT_TRUE(disc_.inserted());
    Request(Stored(kFirst, kMark, 7));
    const std::vector<Call> decodes = bdavhost::Named("DecodeImage");
    ASSERT_EQ(decodes.size(), 1u);
    const void* clip = LastDecodeClip();
    // Comparing the whole list catches a missing, extra or swapped argument. The clip's address
    // can't be known beforehand, so it is read back from the call itself.
    EXPECT_EQ(decodes[0].args, (std::vector<u64>{reinterpret_cast<uintptr_t>(picture_), sizeof picture_,
                                                 reinterpret_cast<uintptr_t>(pixels_.data()), kWidth, kHeight,
                                                 reinterpret_cast<uintptr_t>(clip)}));
    EXPECT_TRUE(bdavhost::Named("DRStopStream").empty()) << "a stored picture stops nothing";
    EXPECT_TRUE(bdavcalls::Plays().empty());
    // The request counts as pending from the hand-over until the engine's answer, and that answer
    // brings the count back to 0 below.
    EXPECT_EQ(State().GetThumbnailCount(), 1u);
    EXPECT_TRUE(Answers().empty()) << "answered only when the engine is done";

    EXPECT_EQ(Answer(PE_EVENT_THUMBNAIL_DONE, clip), 0u);
    EXPECT_EQ(Answers(), (std::vector<ThumbnailAnswer>{{kBDAVThumbnailDone, kMark, 7, kFirst}}));
    EXPECT_EQ(State().GetThumbnailCount(), 0u);
}

// Where the capture is taken: a mark's time in its own play item, or the
// play item's IN time when the mark has no time or there is no mark.
TEST_F(BdavThumbnail, ACaptureOpensTheVideoCaptureAndPlaysAFifteenthOfASecondAtItsPoint) {
    ASSERT_TRUE(disc_.inserted());
    const tagBDAV_PLS_PLAYLIST* vpls = Record("00002.vpls");
    tagBDAV_PLS_PLAYLIST_MARK table{};
    table.play_item = 1;
    // Lies 45000 ticks past the item's IN time, so a capture that ignored the mark's time and used
    // the IN time would fail the case.
    table.time_stamp = vpls->play_items[1].IN_time + 45000;
    tagBDAV_PLS_PLAYLIST_MARK untimed = table;
    untimed.time_stamp = kNoTimeStamp;
    struct Case {
        const char* name;
        const tagBDAV_PLS_PLAYLIST_MARK* mark;
        std::string clip;
        u32 point;
    };
    // The expected clip follows the play item: item 0 plays 01001 and item 1 plays 01002. The last
    // two rows share item 1 and differ only in the time, which separates choosing the item from
    // choosing the point.
    const std::vector<Case> cases{
        {"no mark: the first item's IN time", nullptr, "01001", vpls->play_items[0].IN_time},
        {"a mark of the second item", &table, "01002", table.time_stamp},
        {"a mark without time: its item's IN time", &untimed, "01002", vpls->play_items[1].IN_time},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Empties the recorded calls, so the counts of one play and one opened capture below
        // belong to this case alone.
        ClearEvents();
        // Built directly instead of through Capture, which would pick the playlist kind for the
        // row without a mark. With the mark kind in each row, the capture point is shown to depend
        // on the mark pointer and not on the kind.
        ASSERT_EQ(Process(new BDAVPlayThumbnailCommand(kFirst, vpls, 0, c.mark, Description(kMark), kMark, 2)), 0);
        const std::vector<bdavcalls::Play> plays = bdavcalls::Plays();
        ASSERT_EQ(plays.size(), 1u);
        EXPECT_EQ(plays[0].clip, c.clip);
        EXPECT_EQ(plays[0].in, c.point);
        EXPECT_EQ(plays[0].out, c.point + kBDAVCaptureTicks);
        EXPECT_EQ(plays[0].reverse, 0u);
        EXPECT_EQ(plays[0].trickLevel, 0u);
        const std::vector<Call> opened = bdavhost::Named("OpenCapture");
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_EQ(opened[0].args.at(1), 0u) << "the main input";
        // From index 3 on come the target buffer, its size in bytes, and the width and height. The
        // arguments at 0 and 2 are left unchecked.
        EXPECT_EQ(std::vector<u64>(opened[0].args.begin() + 3, opened[0].args.end()),
                  (std::vector<u64>{reinterpret_cast<uintptr_t>(pixels_.data()), pixels_.size() * 4, kWidth,
                                    kHeight}));
        const std::vector<std::string> names = bdavhost::Names();
        // The engine may start only after the capture is open and the play is set up, so Run has
        // to be the last call recorded.
        EXPECT_EQ(names.back(), "Run");
        EXPECT_FALSE(bdavhost::Named("DRStopStream").empty()) << "playback is stopped first";
        EXPECT_EQ(State().GetThumbnailCount(), 1u);
        // Ends the request that is still pending. Otherwise the next round's capture would first
        // remove it as stale instead of starting with nothing pending.
        Cancel();
    }
}

// How a request can end, and what the listener hears: each request exactly
// once, with its kind, index and context, and nothing else.
struct Ending {
    const char* name;
    // The word class declares BdavThumbnailEnds in the enclosing namespace, as the fixture is
    // defined only further down and itself needs Ending as its parameter type.
    std::function<void(class BdavThumbnailEnds&)> run;
    // Compared as a whole vector, so the order of the answers matters as well as their number.
    std::vector<ThumbnailAnswer> heard;
    // Text the log has to contain. The test reads its first character, so it must not be null, and
    // a row without text skips the check.
    const char* logged;
};

// gtest finds this by argument lookup, so it must sit in the namespace of Ending. Without it a
// failing row would be printed as raw bytes.
void PrintTo(const Ending& e, std::ostream* out) { *out << e.name; }

// The row lambdas are not members of the fixture and could not call its protected helpers. The
// using declarations make those helpers public here.
class BdavThumbnailEnds : public BdavThumbnail, public ::testing::WithParamInterface<Ending> {
public:
    using BdavThumbnail::Answer;
    using BdavThumbnail::Cancel;
    using BdavThumbnail::Capture;
    using BdavThumbnail::Drain;
    using BdavThumbnail::LastCaptureClip;
    using BdavThumbnail::LastDecodeClip;
    using BdavThumbnail::Request;
    using BdavThumbnail::Stored;
    using BdavThumbnail::manager_;
    // Queues the command and returns without waiting for it, so several can pile up behind a
    // HoldingCommand. A result of 0 means it was queued.
    int Post(MediaCommand* command) { return Process(command, false); }
};

TEST_P(BdavThumbnailEnds, EachRequestIsAnsweredOnce) {
    ASSERT_TRUE(disc_.inserted());
    // An ASSERT inside a row's lambda only leaves the lambda. This wrapper stops the test as well,
    // so the checks below don't run on a half-done scenario.
    ASSERT_NO_FATAL_FAILURE(GetParam().run(*this));
    Drain();
    EXPECT_EQ(Answers(), GetParam().heard);
    EXPECT_EQ(State().GetThumbnailCount(), 0u) << "nothing left pending";
    if (GetParam().logged[0] != '\0') {
        EXPECT_TRUE(log_.contains(GetParam().logged)) << log_.text();
    }
    // Whatever comes later finds nothing to answer again.
    Cancel();
    // A request answered twice, or one still pending when the cancel ran, would make the list
    // longer than the row expects.
    EXPECT_EQ(Answers(), GetParam().heard);
}

constexpr u64 kDone = kBDAVThumbnailDone, kFailed = kBDAVThumbnailFailed;

// Leaves the mark without a time, so only the play item number is left to be accepted or refused.
tagBDAV_PLS_PLAYLIST_MARK MarkOfItem(u16 item) {
    tagBDAV_PLS_PLAYLIST_MARK mark{};
    mark.play_item = item;
    mark.time_stamp = kNoTimeStamp;
    return mark;
}

// The lambda at the end turns each row's name into a test name, so names must be unique and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Endings, BdavThumbnailEnds,
    ::testing::Values(
        Ending{"Decoded",
               [](BdavThumbnailEnds& t) {
                   // Request returns only after the command ran, so the decode is already recorded
                   // when the next line asks for its clip.
                   t.Request(t.Stored(kFirst, kDirectory, 0));
                   EXPECT_EQ(t.Answer(PE_EVENT_THUMBNAIL_DONE, t.LastDecodeClip()), 0u);
               },
               {{kDone, kDirectory, 0, kFirst}},
               ""},
        Ending{"DecodeFailedByTheEngine",
               [](BdavThumbnailEnds& t) {
                   t.Request(t.Stored(kFirst, kMark, 3));
                   // The 0 says that the event was taken, not that the picture was made: a
                   // reported failure returns the same as a completion.
                   EXPECT_EQ(t.Answer(PE_EVENT_THUMBNAIL_FAILED, t.LastDecodeClip()), 0u);
               },
               {{kFailed, kMark, 3, kFirst}},
               ""},
        Ending{"Captured",
               [](BdavThumbnailEnds& t) {
                   t.Request(t.Capture(kFirst, "00001.rpls", nullptr, 0));
                   EXPECT_EQ(t.Answer(PE_EVENT_THUMBNAIL_DONE, t.LastCaptureClip()), 0u);
               },
               {{kDone, kPlaylist, 0, kFirst}},
               ""},
        Ending{"FailedAtOnceOnAnAudioOnlyRecording",
               [](BdavThumbnailEnds& t) { t.Request(t.Capture(kFirst, "00004.rpls", nullptr, 3)); },
               {{kFailed, kPlaylist, 3, kFirst}},
               "Audio only playlist, cannot create thumbnail"},
        Ending{"FailedAtOnceOnAMarkOfAPlayItemThePlaylistLacks",
               [](BdavThumbnailEnds& t) {
                   // Static, so the mark outlives the lambda that hands out its address. Item
                   // numbers start at 0, so 1 is the first number beyond a playlist of one item.
                   static const tagBDAV_PLS_PLAYLIST_MARK beyond = MarkOfItem(1);  // 00001.rpls has one item
                   t.Request(t.Capture(kFirst, "00001.rpls", &beyond, 5));
                   EXPECT_TRUE(bdavcalls::Plays().empty());
               },
               {{kFailed, kMark, 5, kFirst}},
               "Thumbnail mark names a play item the playlist lacks"},
        Ending{"FailedAtOnceWithNeitherPictureNorPlaylist",
               [](BdavThumbnailEnds& t) {
                   // Six arguments select the stored-picture constructor, here with both the
                   // picture and its header null.
                   t.Request(new BDAVPlayThumbnailCommand(kFirst, nullptr, nullptr, {}, kMark, 8));
                   EXPECT_TRUE(bdavhost::Named("DRStopStream").empty()) << "nothing to capture, nothing stopped";
               },
               {{kFailed, kMark, 8, kFirst}},
               "Thumbnail request without a picture or a playlist"},
        Ending{"StaleBehindACapture",
               [](BdavThumbnailEnds& t) {
                   t.Request(t.Stored(kFirst, kMark, 1));
                   // The capture clears what is still pending before it starts. The first request
                   // is therefore heard as failed before the capture's own completion.
                   t.Request(t.Capture(kSecond, "00001.rpls", nullptr, 0));
                   EXPECT_EQ(t.Answer(PE_EVENT_THUMBNAIL_DONE, t.LastCaptureClip()), 0u);
               },
               {{kFailed, kMark, 1, kFirst}, {kDone, kPlaylist, 0, kSecond}},
               "***** Removing a stale thumbnail *****"},
        Ending{"DroppedByACapturesStop",
               [](BdavThumbnailEnds& t) {
                   // Must be lowered before the holder is posted, or the holder could run through
                   // at once and the two requests would not be queued together.
                   released = false;
                   ASSERT_EQ(t.Post(new HoldingCommand), 0);
                   ASSERT_EQ(t.Post(t.Capture(kFirst, "00001.rpls", nullptr, 0)), 0);
                   ASSERT_EQ(t.Post(t.Stored(kSecond, kMark, 4)), 0);
                   released = true;
                   // Waits up to five seconds for the capture to reach the player. A DrainCommand
                   // posted earlier could be queued behind the capture and be dropped by its stop
                   // like the stored request.
                   ASSERT_TRUE(WaitUntil([&] { return t.LastCaptureClip() != nullptr; }, 5000));
                   t.Drain();
                   EXPECT_TRUE(bdavhost::Named("DecodeImage").empty()) << "the request behind never ran";
                   // Only now does the capture end. The request behind it was already answered
                   // when it was dropped, so its failure comes first in the expected list.
                   EXPECT_EQ(t.Answer(PE_EVENT_THUMBNAIL_DONE, t.LastCaptureClip()), 0u);
               },
               {{kFailed, kMark, 4, kSecond}, {kDone, kPlaylist, 0, kFirst}},
               ""},
        Ending{"NeverPosted", [](BdavThumbnailEnds& t) { delete t.Stored(kFirst, kDirectory, 2); },
               {{kFailed, kDirectory, 2, kFirst}},
               ""},
        Ending{"CancelledWithThreePending",
               [](BdavThumbnailEnds& t) {
                   t.Request(t.Stored(kFirst, kMark, 0));
                   t.Request(t.Stored(kSecond, kMark, 1));
                   t.Request(t.Stored(kThird, kPlaylist, 2));
                   t.Cancel();
                   // One cancel ends all three requests but closes the capture a single time, not
                   // once for each request.
                   EXPECT_EQ(bdavhost::Named("CloseCapture").size(), 1u);
               },
               {{kFailed, kMark, 0, kFirst}, {kFailed, kMark, 1, kSecond}, {kFailed, kPlaylist, 2, kThird}},
               ""},
        Ending{"ARefusedDecode",
               [](BdavThumbnailEnds& t) {
                   // Sets the result of the decoder double, and so has to come before the request.
                   // The request then fails without any event from the engine.
                   bdavhost::Answer("DecodeImage", kRefused);
                   t.Request(t.Stored(kFirst, kMark, 6));
               },
               {{kFailed, kMark, 6, kFirst}},
               "Failed to decode thumbnail image"},
        Ending{"ACompletionForALaterRequest",
               [](BdavThumbnailEnds& t) {
                   t.Request(t.Stored(kFirst, kMark, 0));
                   const void* first = t.LastDecodeClip();
                   t.Request(t.Stored(kSecond, kMark, 1));
                   // Answers the newer request first. Matching by queue order would complete
                   // kFirst here, while matching by clip completes kSecond and leaves the older
                   // one pending.
                   EXPECT_EQ(t.Answer(PE_EVENT_THUMBNAIL_DONE, t.LastDecodeClip()), 0u);
                   EXPECT_EQ(t.Answer(PE_EVENT_THUMBNAIL_FAILED, first), 0u);
               },
               {{kDone, kMark, 1, kSecond}, {kFailed, kMark, 0, kFirst}},
               ""},
        Ending{"AnAnswerWithNothingPending",
               [](BdavThumbnailEnds& t) { EXPECT_EQ(t.Answer(PE_EVENT_THUMBNAIL_DONE, nullptr), 0u); },
               {},
               "ERROR: context is null"},
        Ending{"AnAnswerNamingNoPendingRequest",
               [](BdavThumbnailEnds& t) {
                   t.Request(t.Stored(kFirst, kMark, 0));
                   const void* clip = t.LastDecodeClip();
                   EXPECT_EQ(t.Answer(PE_EVENT_THUMBNAIL_DONE, clip), 0u);
                   // The clip no longer belongs to a pending request, so the event is dropped with
                   // a log line and still returns 0.
                   EXPECT_EQ(t.Answer(PE_EVENT_THUMBNAIL_DONE, clip), 0u) << "a second answer for it";
               },
               {{kDone, kMark, 0, kFirst}},
               "***** Dropping Thumbnail complete message *****"}),
    [](const ::testing::TestParamInfo<Ending>& info) { return std::string(info.param.name); });

// The shutdown's cancel can be dropped by a capture queued before it: the
// requests still pending are answered when the interfaces go.
TEST_F(BdavThumbnail, RequestsStillPendingAtShutdownAreAnswered) {
    Request(Stored(kFirst, kMark, 0));
    Request(Stored(kSecond, kDirectory, 1));
    // No engine answer and no cancel came before this, so the failures heard below can only come
    // from the teardown, in the order of the requests.
    manager_->DeleteInterfaces();
    EXPECT_EQ(Answers(), (std::vector<ThumbnailAnswer>{{kBDAVThumbnailFailed, kMark, 0, kFirst},
                                                       {kBDAVThumbnailFailed, kDirectory, 1, kSecond}}));
}

TEST_F(BdavThumbnail, AnAnswerWithoutEventDataOrStateManagerIsRefused) {
    EXPECT_EQ(manager_->GetEventManager()->NotifyPEEvent(PE_EVENT_THUMBNAIL_DONE, nullptr), 0u);
    EXPECT_TRUE(log_.contains("NULL event data"));
    // Built while the interfaces exist but notified after they are gone, so that Notify itself
    // meets the absent state manager and returns the error code.
    BDAVEventThumbnail orphan(nullptr, 0, kBDAVThumbnailDone);
    manager_->DeleteInterfaces();
    EXPECT_EQ(orphan.Notify(), 0x80000001u);
    EXPECT_TRUE(log_.contains("Failed to get state manager"));
    EXPECT_TRUE(Answers().empty());
}

}  // namespace
