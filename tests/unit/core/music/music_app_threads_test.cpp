// The music navigator's tasks on the real clock: host queries from several
// threads at once against the task while commands come in, the engine's and
// the reader's callbacks from other threads, and stop with queries in
// flight, each ending with no task, queue or semaphore left.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "core/music/music_app.h"
#include "os/os.h"
#include "pe/pe_app/pe_events.h"
#include "recorders/os_leak_check.h"
#include "runtime/attached_thread.h"
#include "usrapi/usrapi.h"

namespace {

constexpr int kThreads = 4;

class MusicAppThreads : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(UsrInitialize(), 0); }
    void TearDown() override { (void)UsrUninitialize(); }

    static StreamingPlaylist* ThreeItems(std::unique_ptr<StreamingPlaylist>& holder) {
        holder = std::make_unique<StreamingPlaylist>();
        for (const char* name : {"a.mp3", "b.mp3", "c.wma"})
            holder->addItem(std::string("file:///mnt/removable/usba/") + name, STREAMING_MEDIA_MP3);
        return holder.get();
    }
};

TEST_F(MusicAppThreads, QueriesFromSeveralThreadsWhileCommandsComeIn) {
    OsLeakCheck leaks;
    {
        std::unique_ptr<StreamingPlaylist> list;
        MusicApp app(nullptr, nullptr, nullptr, nullptr, ThreeItems(list));
        ASSERT_EQ(app.start(), 0);
        std::atomic<int> wrong{0}, answered{0};
        {
            std::vector<std::unique_ptr<AttachedThread>> askers;
            for (int t = 0; t < kThreads; ++t)
                askers.push_back(std::make_unique<AttachedThread>("asker", [&] {
                    for (int i = 0; i < 200; ++i) {
                        u32 items = 0, state = 0;
                        std::string uri = "x";
                        // A query the full queue refuses (1) writes its default.
                        const int a = app.getNumOfPlayItems(&items);
                        if (a == 0) ++answered;
                        if ((a == 0 && items != 3) || (a == 1 && items != 0) || a == 2) ++wrong;
                        const int b = app.getState(&state);
                        if ((b == 0 && state != USR_EVENT_STOPPED) || b == 2) ++wrong;
                        const int c = app.getCurrentURI(&uri);
                        if ((c == 0 && !uri.empty()) || c == 2) ++wrong;
                    }
                }));
            for (int i = 0; i < 200; ++i) {
                // Commands that change nothing while idle; a full queue may refuse some.
                (void)app.command(ZEBU_COMMAND_PAUSE_ON, 0);
                (void)app.command(static_cast<ZEBU_COMMAND>(100), 0);
            }
        }
        EXPECT_EQ(wrong.load(), 0);
        EXPECT_GT(answered.load(), 0);
        ASSERT_EQ(app.stop(), 0);
    }
    leaks.expectNothingLeft();
}

TEST_F(MusicAppThreads, CallbacksFromOtherThreadsOnlyPostAndCopy) {
    OsLeakCheck leaks;
    {
        std::unique_ptr<StreamingPlaylist> list;
        MusicApp app(nullptr, nullptr, nullptr, nullptr, ThreeItems(list));
        ASSERT_EQ(app.start(), 0);
        {
            AttachedThread engine("engine events", [&] {
                _tagPE_ICONFIGURE_MEDIA_STREAM_INFO header{};
                header.duration = 1234;
                for (int i = 0; i < 100; ++i) {
                    u8 empty[8] = {};
                    (void)MusicApp_peEventCb(&app, PE_EVENT_DECODE_DONE, empty);
                    (void)MusicApp_peEventCb(&app, PE_EVENT_MEDIA_HEADER, &header);
                    EXPECT_EQ(MusicApp_peEventCb(&app, PE_EVENT_DECODE_DONE | PE_EVENT_PRES_START, empty),
                              0x80000001u);
                }
            });
            AttachedThread reader("reader events", [&] {
                for (u32 code = 0; code < 200; ++code)
                    EXPECT_EQ(DREventCallback(&app, static_cast<_tagDR_EVENT_CODE>(code % 8), nullptr),
                              code % 8 < 6 ? 0u : 0xFFFFFFFFu);
            });
            AttachedThread asker("asker", [&] {
                for (int i = 0; i < 100; ++i) {
                    u32 seconds = 7;
                    EXPECT_EQ(app.getPlayTime(5, &seconds), 0);
                    EXPECT_EQ(seconds, 0u);  // nothing loaded: no time, whatever the header says
                }
            });
        }
        ASSERT_EQ(app.stop(), 0);
    }
    leaks.expectNothingLeft();
}

// Each asker goes on until its query finds the task gone; none is left waiting.
TEST_F(MusicAppThreads, StopWithQueriesInFlight) {
    OsLeakCheck leaks;
    {
        std::unique_ptr<StreamingPlaylist> list;
        auto app = std::make_unique<MusicApp>(nullptr, nullptr, nullptr, nullptr, ThreeItems(list));
        ASSERT_EQ(app->start(), 0);
        std::atomic<int> answered{0}, wrong{0};
        {
            std::vector<std::unique_ptr<AttachedThread>> askers;
            for (int t = 0; t < kThreads; ++t)
                askers.push_back(std::make_unique<AttachedThread>("asker", [&] {
                    for (;;) {
                        u32 items = 77;
                        const int r = app->getNumOfPlayItems(&items);
                        if (r == 2) {
                            if (items != 77) ++wrong;  // a query that did not run leaves its output
                            return;
                        }
                        if (r == 0) ++answered;
                        if (r == 0 && items != 3) ++wrong;
                    }
                }));
            // Asking too, rather than sleeping: on the virtual clock a sleep
            // would wait for a moment that the busy askers never let come.
            while (answered.load() < 50) {
                u32 items = 0;
                (void)app->getNumOfPlayItems(&items);
            }
            ASSERT_EQ(app->stop(), 0);
        }
        EXPECT_EQ(wrong.load(), 0);
        app.reset();
    }
    leaks.expectNothingLeft();
}

}  // namespace
