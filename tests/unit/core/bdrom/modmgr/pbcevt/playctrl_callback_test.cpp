// ModMgrPlayctrlCallback's table of playback-control events, per title
// type: what reaches the HDMV module, stream control and output
// configuration (pbcevt_doubles.h), what reaches the BD-J module (the
// stand-in's event record) and what the host hears.
#include <cstring>
#include <string>
#include <vector>

#include "os/os.h"
#include "pbcevt_fixture.h"

namespace pbcevt {
namespace {

// Raises playback-control events by number and compares everything recorded with exact expected
// lists. Each test publishes a module-manager handle of some title type, which also empties the
// records, then calls Raise and reads the doubles' calls, the BD-J events, the host's status
// events and the log. The table crossed with the title contexts covers plain dispatch; the later
// tests take parameter conversion, the environment switch, failing calls, a missing handle and the
// message queue. Floats travel as raw words, so 0.5f goes into the u32 data by its bytes, not its
// value.
u32 Bits(float f) {
    u32 word;
    std::memcpy(&word, &f, sizeof word);
    return word;
}

// The title contexts every row is raised in.
struct Context {
    const char* name;
    u32 titleType;
    u32 bdjEnabled;
};
constexpr Context kHdmvMovie{"HDMV movie", MODMGR_TITLE_HDMV_MOVIE, 1};
constexpr Context kHdmvInteractive{"HDMV interactive", MODMGR_TITLE_HDMV_INTERACTIVE, 1};
constexpr Context kBdjMovie{"BD-J movie", MODMGR_TITLE_BDJ_MOVIE, 1};
constexpr Context kBdjInteractive{"BD-J interactive", MODMGR_TITLE_BDJ_INTERACTIVE, 1};
// A BD-J title type with the enable flag off tells rows that test the flag from those that do not.
constexpr Context kBdjDisabled{"BD-J title, BD-J disabled", MODMGR_TITLE_BDJ_MOVIE, 0};
constexpr Context kNoTitle{"no title", MODMGR_TITLE_NONE, 1};
const Context kContexts[] = {kHdmvMovie,      kHdmvInteractive, kBdjMovie,
                             kBdjInteractive, kBdjDisabled,     kNoTitle};

// Calls are compared in order, so the plane has to be hidden before the stream is stopped.
const std::vector<std::string> kHidePlaneAndStop = {"PEiConfigureSetVideoPlaneVisible(pe, 1, 0)",
                                                    "PEiStreamCtrlStop(pe, 0)"};

struct Row {
    u32 event = 0;
    std::vector<u32> data = {};              // the words the event's data points to; none: null data
    // Left empty, the row expects no BD-J event in any context, as for events 23 and 37.
    std::optional<Event> bdj = {};           // the BD-J system event in a BD-J title
    bool noEnableTest = false;               // sent also with BD-J disabled
    // Expected with BD-J disabled too; the enable flag only holds back the event.
    std::vector<std::string> bdjCalls = {};  // calls in a BD-J title
    std::vector<std::string> hdmvCalls = {};
    std::string noTitleLine = {};  // logged with no title
};

// Events 16 and 33 are left out because they need more than a row: 16 is checked against a title
// index in title_kind_test.cpp, and 33 posts to a queue, tested below. In the row of event 18 the
// words 2 and 0.5 become hundredths packed in two halves: 200 is 0xC8 on top and 50 is 0x32 below,
// giving 0x00C80032.
const std::vector<Row> kRows = {
    {0,
     {},
     System(12, 0),
     false,
     kHidePlaneAndStop,
     {"HdmvModPlaybackComplete()"},
     "Playlist Complete: no title active!"},
    {4,
     {},
     System(12, 0),
     false,
     kHidePlaneAndStop,
     {"HdmvModPlaybackComplete()"},
     "Playlist Complete: no title active!"},
    {1, {}, System(39, 0), false, kHidePlaneAndStop},
    {3, {}, {}, false, {}, {"HdmvModNavTimerExpire()"}, "NVTimerExpire: no title active!"},
    {5, {90000}, System(35, 90000)},
    {6, {45000}, System(5, 45000)},
    {7, {12345}, System(32, 12345)},
    {8, {2}, System(4, 2)},
    {9, {3}, System(3, 3)},
    {10, {1}, System(6, 1)},
    {11, {0x55667788, 0x11223344}, System(8, 0x55667788)},  // the mask's first word in memory
    {12, {4}, System(2, 4)},
    {13, {2}, System(7, 2)},
    {14, {5}, System(22, 5)},
    {15, {6}, System(30, 6)},
    {17, {7}, System(9, 7)},
    {18, {2, Bits(0.5f)}, System(10, 0x00C80032)},
    {19, {Bits(0.25f), Bits(1.5f)}, System(11, 0x00190096)},
    {20, {8, 3}, System(14, 3)},
    {21, {8, 4}, System(15, 4)},
    {22, {6}, System(23, 720, 576)},
    {23, {1}},
    {24, {}, System(16, 0)},
    {25, {}, System(17, 0)},
    {26, {2000}, System(28, 2000)},
    {27, {}, System(25, 1)},
    {28, {}, System(25, 0)},
    {29, {}, System(31, 1)},
    {30, {}, System(31, 0)},
    {31, {450000}, System(29, 450000), false, {"PEiStreamCtrlStop(pe, 0)"}},
    {32, {}, System(36, 0)},
    {34, {2}, System(40, 2), true},
    {35, {9}, System(41, 9), true},
    {36, {0}, System(42, 0), true},
    {37, {1}},
    {38, {0}, System(38, 0)},
    {39, {3}, System(43, 3)},
};

TEST_F(PlayctrlEvents, EachEventReachesWhatTheTitleTypeNeeds) {
    for (const Row& row : kRows) {
        for (const Context& context : kContexts) {
            SCOPED_TRACE("event " + std::to_string(row.event) + " in " + context.name);
            Publish(context.titleType, context.bdjEnabled);
            // A mutable copy, since Raise takes a plain void pointer and the row is const.
            std::vector<u32> data = row.data;
            Raise(row.event, data.empty() ? nullptr : data.data());

            // Relies on the numbering of the title types: both BD-J types at or above
            // MODMGR_TITLE_BDJ_MOVIE, the HDMV types and none below it.
            const bool bdjTitle = context.titleType >= MODMGR_TITLE_BDJ_MOVIE;
            const bool hdmvTitle = context.titleType == MODMGR_TITLE_HDMV_MOVIE ||
                                   context.titleType == MODMGR_TITLE_HDMV_INTERACTIVE;
            std::vector<Event> events;
            // With BD-J disabled, event 34 is still expected as System(40, 2), while event 5 is
            // expected to send nothing.
            if (bdjTitle && row.bdj && (context.bdjEnabled || row.noEnableTest)) events.push_back(*row.bdj);
            EXPECT_EQ(standin::bdj::Events(), events);
            // An HDMV or BD-J title must make exactly its own column's calls, and no title must
            // make none at all.
            EXPECT_EQ(Calls(), bdjTitle    ? row.bdjCalls
                               : hdmvTitle ? row.hdmvCalls
                                           : std::vector<std::string>{});
            if (context.titleType == MODMGR_TITLE_NONE && !row.noTitleLine.empty()) {
                EXPECT_TRUE(log_.contains("ModMgrPlayctrlCallback: " + row.noTitleLine)) << log_.text();
            } else {
                // Also covers rows without a noTitleLine raised with no title: they must be
                // ignored silently.
                EXPECT_FALSE(log_.contains("ModMgrPlayctrlCallback")) << log_.text();
            }
            // Event 36 reports to the host in every context and has its own test,
            // OutputModeTellsTheHostInEveryTitle.
            if (row.event != 36) {
                EXPECT_TRUE(status_.empty());
            }
        }
    }
}

TEST_F(PlayctrlEvents, NumericParametersOfTheBDJEvents) {
    struct Case {
        u32 event;
        std::vector<u32> data;
        Event expected;
    };
    // Events 18 and 19 scale to hundredths and keep 16 bits for each half. For {-0.5, 0.5} the
    // halves are -50, which is 0xFFCE, and 50, which is 0x0032; -1.0 in the low half gives 0xFF9C
    // without disturbing the 0x0032 above it. Event 22 turns a format code into a width and
    // height.
    const Case cases[] = {
        {18, {2, Bits(0.5f)}, System(10, 0x00C80032)},
        {18, {0, Bits(1.0f)}, System(10, 100)},
        // A pan to the left wraps within its own 16 bits; NaN reads 0.
        {19, {Bits(-0.5f), Bits(0.5f)}, System(11, 0xFFCE0032)},
        {19, {Bits(0.5f), Bits(-1.0f)}, System(11, 0x0032FF9C)},
        {19, {Bits(__builtin_nanf("")), Bits(2.0f)}, System(11, 200)},
        {22, {0}, System(23, 720, 480)},
        {22, {3}, System(23, 720, 480)},
        {22, {2}, System(23, 720, 576)},
        {22, {6}, System(23, 720, 576)},
        {22, {7}, System(23, 1920, 1080)},
        {22, {9}, System(23, 1280, 720)},
        {22, {12}, System(23, 1280, 720)},
        {22, {13}, System(23, 1920, 1080)},
        {22, {1}, System(23, 1920, 1080)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("event " + std::to_string(c.event) + " word " + std::to_string(c.data[0]));
        Publish(MODMGR_TITLE_BDJ_MOVIE);
        std::vector<u32> data = c.data;
        Raise(c.event, data.data());
        EXPECT_EQ(standin::bdj::Events(), (std::vector<Event>{c.expected}));
    }
}

TEST_F(PlayctrlEvents, OutputModeTellsTheHostInEveryTitle) {
    for (const Context& context : kContexts) {
        // Mode 2 shows that only exactly 1 gives status 79; other non-zero values give 80 just as
        // 0 does.
        for (u32 mode : {1u, 0u, 2u}) {
            SCOPED_TRACE(std::string(context.name) + ", mode " + std::to_string(mode));
            Publish(context.titleType, context.bdjEnabled);
            u32 data = mode;
            Raise(36, &data);
            EXPECT_EQ(status_, (std::vector<Status>{{mode == 1 ? 79u : 80u, 0, 0, 0}}));
        }
    }
}

// The variable changes three times under one published handle, so a value cached at creation or at
// the first call would fail here.
TEST_F(PlayctrlEvents, MemoryMode256MBSilencesTheStereoscopicBDJEventsAtEveryCall) {
    Publish(MODMGR_TITLE_BDJ_MOVIE);
    u32 data = 1;
    ASSERT_EQ(EnvSet("MemoryMode256MB", "y"), 0);
    for (u32 event : {34u, 35u, 36u}) Raise(event, &data);
    EXPECT_TRUE(standin::bdj::Events().empty());
    EXPECT_EQ(status_, (std::vector<Status>{{79, 0, 0, 0}})) << "the host still hears of the output mode";
    Raise(38, &data);
    EXPECT_EQ(standin::bdj::Events(), (std::vector<Event>{System(38, 1)})) << "other events go on";

    ASSERT_EQ(EnvSet("MemoryMode256MB", "yes"), 0);  // only exactly "y" counts
    // Drops the System(38, 1) from above, so the last comparison holds only the two events raised
    // after this.
    standin::bdj::ClearEvents();
    Raise(34, &data);
    // An absent variable must let the events through just as the value "yes" does.
    ASSERT_EQ(EnvUnset("MemoryMode256MB"), 0);
    Raise(35, &data);
    EXPECT_EQ(standin::bdj::Events(), (std::vector<Event>{System(40, 1), System(41, 1)}));
}

TEST_F(PlayctrlEvents, FailuresAreLoggedAndTheEventStillHandled) {
    Publish(MODMGR_TITLE_HDMV_MOVIE);
    // Set after Publish, though a later Publish would keep them: it passes the current answers
    // back to Reset.
    Current().playbackComplete = -1;
    Current().navTimerExpire = -1;
    Raise(0);
    Raise(3);
    EXPECT_TRUE(log_.contains("ModMgrPlayctrlCallback: HdmvModPlaybackComplete FAILED!"));
    EXPECT_TRUE(log_.contains("ModMgrPlayctrlCallback: HdmvModNavTimerExpire FAILED!"));

    // These are the events that stop the stream in a BD-J title; event 31 also reads the data
    // word.
    for (u32 event : {0u, 1u, 31u}) {
        SCOPED_TRACE("event " + std::to_string(event));
        Publish(MODMGR_TITLE_BDJ_INTERACTIVE);
        Current().streamStop = -1;
        u32 data = 7;
        Raise(event, &data);
        // Publish empties the log on each pass, so the count of one belongs to this event alone.
        EXPECT_EQ(log_.count("ModMgrPlayctrlCallback: Failed to stop the PE"), 1u);
        EXPECT_EQ(standin::bdj::Events().size(), 1u) << "the BD-J module still hears of it";
    }
}

TEST_F(PlayctrlEvents, UnsupportedEventsAndNoModuleManager) {
    Publish(MODMGR_TITLE_BDJ_MOVIE);
    u32 data = 1;
    // One past the table's last event, then the largest u32: each must log a line of its own.
    Raise(40, &data);
    Raise(0xFFFFFFFF, &data);
    EXPECT_EQ(log_.count("ModMgrPlayctrlCallback: unsupported playback control event!"), 2u);
    EXPECT_TRUE(standin::bdj::Events().empty());

    handle_.reset();
    // Called directly because Publish would create a new handle; it clears the two lines logged
    // above, so the empty-log check below is meaningful.
    Forget();
    // Picks events that otherwise leave a trace, such as 36, which tells the host in every title,
    // and 40, which is logged as unsupported.
    for (u32 event : {0u, 3u, 16u, 33u, 36u, 40u}) Raise(event, &data);
    EXPECT_TRUE(Calls().empty());
    EXPECT_TRUE(status_.empty());
    EXPECT_EQ(log_.text(), "") << "without a module manager nothing is done, not even logged";
}

// The full stop after a decoder failure is posted to the module manager's
// queue without waiting, in every title; the host hears of the failure
// even when the queue is full.
TEST_F(PlayctrlEvents, DecoderFailurePostsAFullStopAndTellsTheHost) {
    for (const Context& context : kContexts) {
        SCOPED_TRACE(context.name);
        tagMODMGR_HANDLE& h = Publish(context.titleType, context.bdjEnabled);
        // Publish builds a new handle on each pass, so the queue has to be created after it and
        // deleted before the next.
        h.queue = OS_MsgQCreate(kModMgrQueueDepth, sizeof(tagMODMGR_MSG), 0);
        ASSERT_NE(h.queue, 0u);
        Raise(33);
        tagMODMGR_MSG msg{};
        // Without waiting, the message must already be queued when Raise returns, and a missing
        // one fails the test instead of hanging it.
        ASSERT_EQ(OS_MsgQReceive(h.queue, &msg, sizeof msg, OS_NO_WAIT), 0);
        EXPECT_EQ(msg.type, MODMGR_MSGTYPE_USER);
        EXPECT_EQ(msg.code, MODMGR_STOP);
        EXPECT_EQ(msg.param, 2u) << "full stop";
        EXPECT_EQ(msg.semaphore, 0u) << "nobody waits";
        EXPECT_NE(OS_MsgQReceive(h.queue, &msg, sizeof msg, OS_NO_WAIT), 0) << "one message";
        EXPECT_EQ(status_, (std::vector<Status>{{94, 0, 0, 0}}));
        EXPECT_TRUE(standin::bdj::Events().empty());
        EXPECT_EQ(OS_MsgQDelete(h.queue), 0);
    }

    tagMODMGR_HANDLE& h = Publish(MODMGR_TITLE_HDMV_MOVIE);
    h.queue = OS_MsgQCreate(kModMgrQueueDepth, sizeof(tagMODMGR_MSG), 0);
    // PLAY rather than STOP, so that a full stop slipping into the queue would show when it is
    // drained.
    tagMODMGR_MSG pending{MODMGR_MSGTYPE_USER, MODMGR_PLAY, 0, 0};
    // Fills the queue to its depth, leaving no room for the stop message.
    for (u32 i = 0; i < kModMgrQueueDepth; ++i)
        ASSERT_EQ(OS_MsgQSend(h.queue, &pending, sizeof pending, OS_NO_WAIT, OS_MSG_PRI_NORMAL), 0);
    Raise(33);
    EXPECT_TRUE(log_.contains("ModMgrPlayctrlCallback: Failure sending message!"));
    EXPECT_EQ(status_, (std::vector<Status>{{94, 0, 0, 0}}));
    u32 left = 0;
    tagMODMGR_MSG msg{};
    while (OS_MsgQReceive(h.queue, &msg, sizeof msg, OS_NO_WAIT) == 0) {
        EXPECT_EQ(msg.code, MODMGR_PLAY) << "what was queued stays as it was";
        ++left;
    }
    // With the code check in the loop, this proves that the failed send neither replaced nor added
    // a message.
    EXPECT_EQ(left, kModMgrQueueDepth);
    EXPECT_EQ(OS_MsgQDelete(h.queue), 0);
}

}  // namespace
}  // namespace pbcevt
