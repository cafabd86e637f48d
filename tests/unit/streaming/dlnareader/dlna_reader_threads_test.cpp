// The reader's threads meeting: stack reports arriving while "StopDlna"
// runs, and the host's and a player's synchronous requests while server
// browsing goes on and off. Nothing may hang, race or be left behind.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "dlna_rig.h"
#include "recorders/os_leak_check.h"
#include "runtime/attached_thread.h"

using namespace dlna_rig;

namespace {

constexpr int kRounds = 6;
constexpr int kServers = 5;

sd::Device Named(int round, int n) {
    const std::string udn = "uuid:" + std::to_string(round) + "-" + std::to_string(n);
    return Server(udn,
                  {Folder("1", "0", "Music", "1"),
                   Item("1$1", "1", "Song", kSong, {{"http://h/s.mp3", "http-get:*:audio/mpeg:*", "10"}})});
}

TEST(DlnaReaderThreads, ReportsDuringAStopNeitherHangNorRunOnAGoneReader) {
    OsLeakCheck leaks;
    {
        Rig rig;
        for (int round = 0; round < kRounds; ++round) {
            rig.Start();
            // Reports spread over the stop: some before it, some queued behind
            // it, some arriving while it takes the stack down.
            for (int n = 0; n < kServers; ++n) sd::AddDevice(Named(round, n), static_cast<unsigned>(n * 3));
            if (round % 2) sd::ReportRemoved("uuid:" + std::to_string(round) + "-0", 4);
            (void)OS_TaskDelayMsec(static_cast<u32>(round * 2));
            rig.Stop();
            EXPECT_EQ(sd::ReportsRunning(), 0);
            EXPECT_EQ(sd::OpenHandles(), 0);
            EXPECT_FALSE(rig.Facade().serverBrowsingOn());
            // Every announced server was announced gone as well.
            int balance = 0;
            for (const std::string& line : rig.heard.get()) balance += line.rfind("added ", 0) == 0 ? 1 : -1;
            EXPECT_EQ(balance, 0) << "round " << round;
            sd::Reset();
        }
    }
    leaks.expectNothingLeft();
}

TEST(DlnaReaderThreads, SynchronousRequestsWhileBrowsingGoesOnAndOff) {
    OsLeakCheck leaks;
    {
        Rig rig;
        sd::AddDevice(Named(0, 0));
        const std::string item = cds::Object::ComposeUri("dlna", "uuid:0-0", "1", "1$1");
        std::atomic<bool> done{false};
        std::atomic<int> played{0};
        std::atomic<int> listed{0};
        std::atomic<int> asked{0};
        cds::DataReader& facade = rig.Facade();
        auto host = std::make_unique<AttachedThread>("DlnaTestHost", [&] {
            while (!done) {
                listed += static_cast<int>(facade.getServers(cds::OBJECT_NONE).size());
                std::string url;
                if (facade.fetchAssetUrl(item, cds::OBJECT_MUSIC, url)) {
                    EXPECT_EQ(url, "http://h/s.mp3");
                    ++asked;
                }
                (void)OS_TaskDelayMsec(1);
            }
        });
        auto player = std::make_unique<AttachedThread>("DlnaTestPlayer", [&] {
            const u32 semaphore = OS_SemBCreate(0, 0);
            while (!done) {
                if (facade.sendPlaybackInfoAction(item, cds::OBJECT_MUSIC, semaphore) == 1) {
                    EXPECT_EQ(OS_SemTakeMsec(semaphore, 60000), 0);
                    cds::PlaybackInfo info;
                    facade.fetchPlaybackInfo(info);
                    if (info.valid) ++played;
                }
                // Lets OS time pass on the virtual clock.
                (void)OS_TaskDelayMsec(1);
            }
            (void)OS_SemDelete(semaphore);
        });
        for (int round = 0; round < kRounds * 3; ++round) {
            facade.startDLNA();
            (void)OS_TaskDelayMsec(3);
            facade.stopDLNA();
        }
        // The rounds' posts may still wait in the facade's queue, and some
        // were refused while it was full: the last start comes once they ran.
        const u32 drained = OS_SemBCreate(0, 0);
        EXPECT_TRUE(WaitUntil(
            [&] {
                auto action = std::make_unique<OnTaskAction>([] {}, drained);
                if (!facade.queueAction(action.get())) return false;
                action.release();
                return true;
            },
            30000));
        EXPECT_EQ(OS_SemTakeMsec(drained, 60000), 0);
        (void)OS_SemDelete(drained);
        rig.Start();
        EXPECT_TRUE(WaitUntil([&] { return played > 0 && asked > 0 && listed > 0; }, 30000));
        done = true;
        host.reset();
        player.reset();
        rig.Down();
        EXPECT_EQ(sd::ReportsRunning(), 0);
        EXPECT_EQ(sd::OpenHandles(), 0);
    }
    leaks.expectNothingLeft();
}

}  // namespace
