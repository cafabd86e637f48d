// The music navigator's object and tasks without an engine (null handles):
// the queries before the start, while idle and after the stop, the host
// commands that act only while a file is loaded, and the queue's limit.
#include "core/music/music_app.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "os/os.h"
#include "recorders/log_capture.h"
#include "recorders/os_leak_check.h"
#include "runtime/wait_until.h"
#include "music_status_recorder.h"

namespace {

class MusicAppIdle : public ::testing::Test {
protected:
    MusicStatusRecorder events_;
    // Every message before this one has been handled once it returns.
    static void Settle(MusicApp& app) {
        // This works because getState waits in the same queue behind the earlier commands until
        // the task answers. It needs a running task and a free place in the queue. A failed ASSERT
        // leaves only this helper, not the calling test.
        u32 state = 0;
        ASSERT_EQ(app.getState(&state), 0);
    }
};

// A result of 2 means that no task is there to answer, as against 1 for a query the queue refused.
// The outputs start with odd values such as 77 and "kept", so a write to one of them would be
// noticed.
TEST_F(MusicAppIdle, QueriesWithoutATaskAnswerTwoAndLeaveTheirOutput) {
    OsLeakCheck leaks;
    {
        StreamingPlaylist list;
        MusicApp app(nullptr, nullptr, nullptr, nullptr, &list);
        auto check = [&](const char* when) {
            SCOPED_TRACE(when);
            u32 word = 77;
            int rate = 77;
            tagZEBU_AUDIO_ATTR attributes{7, 7, 7, 7};
            std::string uri = "kept";
            EXPECT_EQ(app.getState(&word), 2);
            EXPECT_EQ(app.getPlayRate(&rate), 2);
            EXPECT_EQ(app.getPlayTime(0, &word), 2);
            EXPECT_EQ(app.getNumOfPlayItems(&word), 2);
            EXPECT_EQ(app.getCurrPlayItem(&word), 2);
            EXPECT_EQ(app.getAudioAttributes(&attributes), 2);
            EXPECT_EQ(app.getRepeatMode(&word), 2);
            EXPECT_EQ(app.getRandomPlaybackOn(&word), 2);
            EXPECT_EQ(app.getCurrentURI(&uri), 2);
            EXPECT_EQ(word, 77u);
            EXPECT_EQ(rate, 77);
            EXPECT_EQ(attributes.coding, 7u);
            EXPECT_EQ(uri, "kept");
        };
        check("before the start");
        ASSERT_EQ(app.start(), 0);
        ASSERT_EQ(app.stop(), 0);
        check("after the stop");
    }
    leaks.expectNothingLeft();
}

// The current item is the item handed out last, counted from 1, and none
// once the end of the list has moved the playlist past its last item.
TEST_F(MusicAppIdle, TheCurrentItemCountsFromOneAndNoneAfterTheEnd) {
    StreamingPlaylist list;
    for (const char* name : {"a.mp3", "b.mp3", "c.mp3"})
        list.addItem(std::string("file:///mnt/removable/usba/") + name, STREAMING_MEDIA_MP3);
    MusicApp app(nullptr, nullptr, nullptr, nullptr, &list);
    ASSERT_EQ(app.start(), 0);
    std::string uri;
    StreamingMediaType type{};
    // The preset 77 shows whether the query wrote its output at all.
    const auto current = [&] {
        u32 word = 77;
        EXPECT_EQ(app.getCurrPlayItem(&word), 0);
        return word;
    };
    // The test walks the list itself and the app only reports the list's current index plus one:
    // index 0 after a.mp3 is reported as item 1.
    for (u32 item = 1; item <= 3; ++item) {
        ASSERT_EQ(list.getNextItem(&uri, &type), 0);
        EXPECT_EQ(current(), item) << uri;
    }
    // After the third item the next index is 3. The jump passes that to the current index, which
    // then equals the item count and so names no item, and 0 is reported.
    list.jumpToItem(0);  // what the end of the last item does
    EXPECT_EQ(current(), 0u) << "index " << list.currItem() << " of 3";
    ASSERT_EQ(app.stop(), 0);
}

TEST_F(MusicAppIdle, IdleAnswers) {
    OsLeakCheck leaks;
    {
        StreamingPlaylist list;
        for (const char* name : {"a.mp3", "b.mp3", "c.wma"})
            list.addItem(std::string("file:///mnt/removable/usba/") + name, STREAMING_MEDIA_MP3);
        MusicApp app(nullptr, nullptr, nullptr, nullptr, &list);
        ASSERT_EQ(app.start(), 0);
        u32 word = 77;
        int rate = 0;
        EXPECT_EQ(app.getState(&word), 0);
        EXPECT_EQ(word, u32{USR_EVENT_STOPPED});
        EXPECT_EQ(app.getPlayRate(&rate), 0);
        // A refused getPlayRate writes 1000 as well, so only the return value tells this answer
        // from a refusal.
        EXPECT_EQ(rate, 1000);
        for (u32 kind : {0u, 1u, 4u, 5u}) {
            word = 77;
            EXPECT_EQ(app.getPlayTime(kind, &word), 0);
            EXPECT_EQ(word, 0u) << kind;  // nothing loaded
        }
        EXPECT_EQ(app.getNumOfPlayItems(&word), 0);
        EXPECT_EQ(word, 3u);
        EXPECT_EQ(app.getCurrPlayItem(&word), 0);
        // The list holds three items, but none has been handed out yet, so there is no current
        // item.
        EXPECT_EQ(word, 0u);
        struct Modes {
            bool loop, itemLoop;
            u32 repeat;
        };
        // Repeat mode is 0 with no loop, 1 for the list loop and 4 for item loop, which wins when
        // both are on.
        for (const Modes m : {Modes{false, false, 0}, {true, false, 1}, {false, true, 4}, {true, true, 4}}) {
            // The playlist offers only toggles, so the present state is compared first; an
            // unconditional toggle would undo a mode already set by the previous row.
            if (list.getLoop() != m.loop) list.toggleLoopPlayMode();
            if (list.getItemLoop() != m.itemLoop) list.toggleItemLoop();
            EXPECT_EQ(app.getRepeatMode(&word), 0);
            EXPECT_EQ(word, m.repeat) << m.loop << m.itemLoop;
        }
        list.toggleRandomPlayMode();
        EXPECT_EQ(app.getRandomPlaybackOn(&word), 0);
        EXPECT_EQ(word, 1u);
        tagZEBU_AUDIO_ATTR attributes{};
        EXPECT_EQ(app.getAudioAttributes(&attributes), 0);
        // The structure was zeroed above, so the 99 can only have been written by the answer.
        EXPECT_EQ(attributes.reserved, 99u);
        std::string uri = "kept";
        EXPECT_EQ(app.getCurrentURI(&uri), 0);
        // With a task running, the query succeeds and clears the caller's string when nothing is
        // loaded. Without a task the string is left as it was.
        EXPECT_EQ(uri, "");
        ASSERT_EQ(app.stop(), 0);
    }
    leaks.expectNothingLeft();
}

TEST_F(MusicAppIdle, CommandsWhileNothingIsLoaded) {
    OsLeakCheck leaks;
    {
        StreamingPlaylist list;
        MusicApp app(nullptr, nullptr, nullptr, nullptr, &list);
        ASSERT_EQ(app.start(), 0);
        struct Case {
            ZEBU_COMMAND command;
            u32 parameter;
            std::vector<std::vector<uintptr_t>> events;
        };
        // An empty event list means that the command is taken and raises no event. STOP and PLAY
        // both report USR_EVENT_STOPPED but differ in the second word, 2 against 0. GOTO_CHAPTER
        // counts from 1, so 0 is prohibited, and so is 1 while the list is empty.
        const Case cases[] = {
            {ZEBU_COMMAND_PAUSE_ON, 0, {}},
            {ZEBU_COMMAND_PAUSE_OFF, 0, {}},
            {ZEBU_COMMAND_NEXT_CHAPTER, 0, {}},
            {ZEBU_COMMAND_PREV_CHAPTER, 0, {}},
            {ZEBU_COMMAND_RESTART_CHAPTER, 0, {}},
            {ZEBU_COMMAND_FWD_PLAY, 2000, {}},
            {ZEBU_COMMAND_BWD_PLAY, 2000, {}},
            {ZEBU_COMMAND_REPEAT, 4, {}},
            {ZEBU_COMMAND_GOTO_TIME, 5, {}},
            {ZEBU_COMMAND_RANDOM, 0, {}},
            {ZEBU_COMMAND_STOP, 0, {{USR_EVENT_STOPPED, 2, 0}}},
            {ZEBU_COMMAND_PLAY, 0, {{USR_EVENT_STOPPED, 0, 0}}},  // the list is empty
            {ZEBU_COMMAND_GOTO_CHAPTER, 0, {{USR_EVENT_PROHIBITED, 0, 0}}},
            {ZEBU_COMMAND_GOTO_CHAPTER, 1, {{USR_EVENT_PROHIBITED, 0, 0}}},  // past the count of 0
            {static_cast<ZEBU_COMMAND>(100), 0, {}},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(static_cast<int>(c.command));
            // The recorder keeps what it has seen from one command to the next, so it is emptied
            // for each case.
            MusicStatusRecorder::Seen().clear();
            LogCapture log;
            ASSERT_EQ(app.command(c.command, c.parameter), 0);
            // A 0 from command means only that the message was queued. Its events can be compared
            // once the task has handled it, which this call waits for.
            Settle(app);
            EXPECT_EQ(MusicStatusRecorder::Triples(), c.events);
            if (c.command == 100) {
                // The command number is not checked when it is queued; the task finds it unknown
                // and logs it.
                EXPECT_EQ(log.count("MusicApp::musicTask: UNSUPPORT command=100"), 1u);
            }
        }
        ASSERT_EQ(app.stop(), 0);
    }
    leaks.expectNothingLeft();
}

// The task holds one message and waits; sixteen more fill the queue, which
// then refuses commands and queries at once.
TEST_F(MusicAppIdle, AFullQueueRefusesTheCommandAtOnce) {
    OsLeakCheck leaks;
    {
        // The playlist can be null as well, since the task handles only a state query and unknown
        // commands here, and neither needs it.
        MusicApp app(nullptr, nullptr, nullptr, nullptr, nullptr);
        ASSERT_EQ(app.start(), 0);
        // Makes sure that the task is running and has finished its work before the semaphore is
        // taken away from it.
        Settle(app);
        ASSERT_EQ(OS_SemTakeTrack(app.musicSem, OS_WAIT_FOREVER, __FILE__, __LINE__), 0);
        const auto unknown = static_cast<ZEBU_COMMAND>(100);
        ASSERT_EQ(app.command(unknown, 0), 0);
        // The task must have taken the first command out before the queue is filled. If it were
        // still queued, it would use one of the sixteen places and the last command of the loop
        // would be refused.
        ASSERT_TRUE(WaitUntil([&] { return OS_MsgQNumMsgs(app.queueId.load()) == 0; }));
        for (int i = 0; i < 16; ++i) ASSERT_EQ(app.command(unknown, 0), 0) << i;
        LogCapture log;
        // A refused command returns -1, while the refused queries below return 1.
        EXPECT_EQ(app.command(unknown, 0), -1);
        EXPECT_EQ(log.count("MusicApp::command -- OS_MsgQSend FAILED"), 1u);
        // Queries are refused the same way and write their defaults; the
        // state and the URI keep what the caller had.
        u32 word = 77;
        int rate = 77;
        tagZEBU_AUDIO_ATTR attributes{7, 7, 7, 7};
        std::string uri = "kept";
        EXPECT_EQ(app.getPlayRate(&rate), 1);
        EXPECT_EQ(rate, 1000);
        EXPECT_EQ(app.getAudioAttributes(&attributes), 1);
        EXPECT_EQ(attributes.coding + attributes.channelMode + attributes.samplingFrequency + attributes.reserved, 0u);
        EXPECT_EQ(app.getCurrentURI(&uri), 1);
        EXPECT_EQ(uri, "kept");
        EXPECT_EQ(app.getState(&word), 1);
        EXPECT_EQ(word, 77u);
        using Getter = int (MusicApp::*)(u32*);
        for (Getter get : {&MusicApp::getNumOfPlayItems, &MusicApp::getCurrPlayItem, &MusicApp::getRepeatMode,
                           &MusicApp::getRandomPlaybackOn}) {
            // Reset for each getter, so that the 0 is seen to come from this call and not from the
            // one before.
            word = 77;
            EXPECT_EQ((app.*get)(&word), 1);
            EXPECT_EQ(word, 0u);
        }
        word = 77;
        EXPECT_EQ(app.getPlayTime(0, &word), 1);
        EXPECT_EQ(word, 0u);
        // The refused command makes one line, the four queries after it four, the getters in the
        // loop four and getPlayTime one, which adds up to 10.
        EXPECT_EQ(log.count("OS_MsgQSend FAILED"), 10u);
        (void)OS_SemGive(app.musicSem);
        // The semaphore has to be given back before this point: the task is blocked on it, with
        // one command in hand and sixteen queued, and cannot reach its end until it gets it.
        ASSERT_EQ(app.stop(), 0);
    }
    leaks.expectNothingLeft();
}

}  // namespace
